// Tests of the Linux side of the window: the settings file, dialogs, drops, the error box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "core/errors.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/window.h"
#include "qt_test_support.h"

namespace skarvel {
namespace {

using test::OnNextModal;
using test::ReadBytes;
using test::TTempFolder;
using test::WriteBytes;

// One TIniFile serves the whole test. It is made before the file exists and still sees what is
// written later, so the file is looked at when a value is read, not when the object is
// constructed.
TEST(IniFile, ReadsLikeWindows) {
  TTempFolder temp;
  const std::string file = temp.FolderText() + "setting.ini";
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("main", "path", "/opt/skarvel/"), "/opt/skarvel/") << "no file";

  // The file opens with another section that has its own path, so a search that ignored section
  // names would answer "wrong". The second [main] holds a key the first one lacks, which shows
  // that the two sections are not merged.
  WriteBytes(file,
             "; comment\r\n[other]\r\npath=wrong\r\n[ Main ]\r\n  PATH = /srv/routes/  \r\n"
             "empty=\r\nquoted=\"/a b/\"\r\n[main]\r\nlater=ignored\r\n");
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"main", "path", "/srv/routes/"},  // letter case and blanks around names disregarded
      {"MAIN", "Path", "/srv/routes/"},
      {"main", "empty", ""},         // present but empty: not the default
      {"main", "quoted", "/a b/"},   // one pair of quotation marks dropped
      {"main", "later", "default"},  // only the first section of a name counts
      {"main", "missing", "default"},
      {"nowhere", "path", "default"},
  };
  // The fallback is a word that occurs nowhere in the file. An empty answer can therefore only
  // come from the line "empty=", and "default" only from a failed lookup.
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
}

// The expected bytes show what a write may touch: the matched line is replaced as a whole and
// takes the caller's spelling, so "Path=/old/" becomes "path=/new/". The neighbouring "width = 3"
// keeps its blanks, and the path in [other] is left alone.
TEST(IniFile, WriteKeepsEveryOtherLineByteForByte) {
  TTempFolder temp;
  const std::string file = temp.FolderText() + "setting.ini";
  WriteBytes(file,
             "; kept\r\n[Main]\r\nwidth = 3\r\nPath=/old/\r\n\r\n[other]\r\npath=x\r\nno break");
  TIniFile ini(file);
  ini.WriteString("main", "path", "/new/");
  EXPECT_EQ(ReadBytes(file),
            "; kept\r\n[Main]\r\nwidth = 3\r\npath=/new/\r\n\r\n[other]\r\npath=x\r\nno break");
  // Writing an empty value leaves the line "path=" in place rather than removing the key. The read
  // that follows therefore gives an empty string and not the default.
  ini.WriteString("main", "path", "");
  EXPECT_EQ(ini.ReadString("main", "path", "default"), "");
  ini.WriteString("main", "added", "1");  // after the section's last line, before the blank
  // The file ends in "no break" without a line end, so the write first completes that line with
  // \r\n, then adds a blank line, then the section. Without the first step the new text would run
  // on from the old last line.
  ini.WriteString("third", "k", "v");     // a new section at the end, in the file's line break
  EXPECT_EQ(ReadBytes(file),
            "; kept\r\n[Main]\r\nwidth = 3\r\npath=\r\nadded=1\r\n\r\n[other]\r\npath=x\r\n"
            "no break\r\n\r\n[third]\r\nk=v\r\n");
}

// Where a written key goes, and which line break it takes, in files of every shape.
TEST(IniFile, WritePlacesTheKeyAndTakesTheFilesLineBreak) {
  TTempFolder temp;
  const std::string file = temp.FolderText() + "setting.ini";
  // A key already in the section is replaced where it stands, even below a blank line. A new key
  // goes after the section's last line that is not blank, and a comment line counts as such. With
  // two [main] sections the first gets the key, although the second already has a path. A new
  // section is set off by one blank line, which is not doubled when the file already ends in one.
  // A file without any line break gets \n, and a lone \r is recognised as a break too.
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "[main]\npath=/new/\n"},
      {"[main]", "[main]\npath=/new/\n"},
      {"\xEF\xBB\xBF", "\xEF\xBB\xBF\n[main]\npath=/new/\n"},
      {"[main]\r\nx=1", "[main]\r\nx=1\r\npath=/new/\r\n"},
      {"[main]\r\nx=1\r\n\r\n  \r\n", "[main]\r\nx=1\r\npath=/new/\r\n\r\n  \r\n"},
      {"[main]\r\n; note\r\n", "[main]\r\n; note\r\npath=/new/\r\n"},
      {"[main]\r\na=1\r\n\r\npath=/old/\r\n", "[main]\r\na=1\r\n\r\npath=/new/\r\n"},
      {"[MAIN]\r\n PATH = \"/old/\" \r\nnext=1\r\n", "[MAIN]\r\npath=/new/\r\nnext=1\r\n"},
      {"\xEF\xBB\xBF[main]\npath=/old/", "\xEF\xBB\xBF[main]\npath=/new/"},
      {"[main]\r\na=1\r\n[main]\r\npath=/old/\r\n",
       "[main]\r\na=1\r\npath=/new/\r\n[main]\r\npath=/old/\r\n"},
      {"[other]\nk=v", "[other]\nk=v\n\n[main]\npath=/new/\n"},
      {"[other]\r\nk=v\r\n\r\n", "[other]\r\nk=v\r\n\r\n[main]\r\npath=/new/\r\n"},
      {"[other]\rk=v\r", "[other]\rk=v\r\r[main]\rpath=/new/\r"},
  };
  for (const auto& c : cases) {
    WriteBytes(file, c.before);
    // A new object is made for each case, so nothing remembered from the previous file can
    // influence where the key goes.
    TIniFile(file).WriteString("main", "path", "/new/");
    EXPECT_EQ(ReadBytes(file), c.after) << c.before;
  }
}

// Were the three mark bytes taken as text, the first line would not begin with "[" and the section
// would not be found. The write has to put them back in front, or the file would change its
// encoding signature.
TEST(IniFile, ByteOrderMarkIsSkippedWhenReadAndKeptWhenWritten) {
  TTempFolder temp;
  const std::string file = temp.FolderText() + "setting.ini";
  WriteBytes(file, "\xEF\xBB\xBF[main]\r\npath=/srv/routes/\r\n");
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("main", "path", "default"), "/srv/routes/");
  ini.WriteString("main", "path", "/new/");
  EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF[main]\r\npath=/new/\r\n");
  // Only at the very start is it a byte-order mark.
  WriteBytes(file, "[other]\n\xEF\xBB\xBF[main]\npath=/srv/\n");
  // Here the mark stands on the second line, so that line is no section header. The path below it
  // then belongs to [other], and [main] does not exist.
  EXPECT_EQ(ini.ReadString("main", "path", "default"), "default");
}

// Notepad's "Unicode" saves UTF-16 with a byte-order mark. Such a file holds no 8-bit line we could
// rewrite without damaging it: it reads as missing and a write fails, leaving every byte.
TEST(IniFile, Utf16FileReadsAsMissingAndIsNeverRewritten) {
  TTempFolder temp;
  const std::string file = temp.FolderText() + "setting.ini";
  // Builds UTF-16 by putting a zero byte before or after each character, which is right for ASCII
  // text only. For example "[" becomes 00 5B in big-endian order and 5B 00 in little-endian order.
  // The braces matter: they make a string of two characters, zero byte included.
  const auto utf16 = [](std::string_view text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  for (const bool bigEndian : {false, true}) {
    const std::string bytes = utf16("[main]\r\npath=C:\\Routes\\\r\n", bigEndian);
    WriteBytes(file, bytes);
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("main", "path", "default"), "default") << bigEndian;
    try {
      ini.WriteString("main", "path", "C:\\New\\");
      // ADD_FAILURE records the failure and carries on, where FAIL would leave the test. The byte
      // comparison below and the other byte order are thus still checked.
      ADD_FAILURE() << "no error " << bigEndian;
    } catch (const EError& error) {
      EXPECT_EQ(std::string(error.what()), "Unable to write to " + file);
    }
    EXPECT_EQ(ReadBytes(file), bytes) << bigEndian;
  }
}

TEST(IniFile, FolderInPlaceOfTheFileReadsAsMissingAndCannotBeWritten) {
  TTempFolder temp;
  const std::string file = temp.FolderText() + "setting.ini";
  mkdir(file.c_str(), 0755);
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("main", "path", "default"), "default");
  try {
    ini.WriteString("main", "path", "/x/");
    FAIL() << "no error";
  } catch (const EError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + file);
  }
  // The failed write must also leave the folder standing: it may not be removed or replaced by a
  // file to make room for the settings.
  struct stat st {};
  EXPECT_TRUE(stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// A settings file is a file of at most a megabyte. Anything else at its name (a pipe that nobody
// writes, a huge file) is neither read nor rewritten: reading gives the default at once, writing
// fails as for a read-only file, and the file stays exactly as it was. Run in a child that a
// blocked open cannot keep beyond its alarm.
TEST(IniFile, OnlyAFileOfAtMostAMegabyteIsReadOrRewritten) {
  TTempFolder temp;
  const std::string file = temp.FolderText() + "setting.ini";
  // These are 18 bytes: 7 for "[main]" and its break, 11 for the path line. A fill of 1048576 - 18
  // = 1048558 bytes thus makes a file of exactly one megabyte, and one more byte of fill puts it
  // over the limit. "/new/" is as long as "/srv/", so the rewritten file stays at the limit and
  // can be read back.
  const std::string line = "[main]\npath=/srv/\n";
  const struct {
    const char* what;
    std::size_t fill;  // bytes of comment lines before the section; npos: a pipe
    const char* said;
  } cases[] = {
      {"a megabyte", (1 << 20) - 18, "/srv/ /new/"},
      {"a byte more", (1 << 20) - 17, "default Unable"},
      {"a gigabyte", std::size_t{1} << 30, "default Unable"},
      {"a pipe", std::string::npos, "default Unable"},
  };
  for (const auto& c : cases) {
    // The name has to be free before the next case, since mkfifo fails when something already
    // stands there.
    std::remove(file.c_str());
    // The pipe is sorted out first because npos, the largest size_t, would otherwise pass the test
    // for a sparse file below.
    if (c.fill == std::string::npos) {
      ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    } else {
      std::FILE* out = std::fopen(file.c_str(), "wb");
      ASSERT_NE(out, nullptr);
      // The gigabyte is not written out: the file gets the 18 bytes and is then extended by
      // truncate, so it takes next to no disk space. Its settings stand at the very start, so a
      // reader that looked at the beginning without regard to the size would answer "/srv/"
      // instead of the default.
      const bool sparse = c.fill > (2 << 20);  // the line, then a hole up to the size
      const std::string comment(1023, ';');
      // Writes whole comment lines of 1024 bytes, break included, and fills the rest with empty
      // lines. For 1048558 bytes that is 1023 lines, or 1047552 bytes, and then 1006 line breaks.
      for (std::size_t i = 0; !sparse && i + 1024 <= c.fill; i += 1024)
        std::fprintf(out, "%s\n", comment.c_str());
      if (!sparse) std::fputs(std::string(c.fill % 1024, '\n').c_str(), out);
      std::fputs(line.c_str(), out);
      std::fclose(out);
      if (sparse) {
        ASSERT_EQ(truncate(file.c_str(), off_t(c.fill)), 0);
      }
    }
    // stat asks about the name without opening it, so it does not block on the pipe either.
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    // The child hands its outcome back as one text, the value read and then either the value read
    // after the write or the error, and the parent compares it. The error is shortened to "Unable"
    // because the full message contains a temporary path that differs from run to run.
    const std::string said = test::InChild(10, [&] {
      TIniFile ini(file);
      std::string text = ini.ReadString("main", "path", "default");
      try {
        ini.WriteString("main", "path", "/new/");
        text += " " + ini.ReadString("main", "path", "default");
      } catch (const EError& e) {
        text += std::string(" ") + (e.what() == "Unable to write to " + file ? "Unable" : e.what());
      }
      return text;
    });
    EXPECT_EQ(said, c.said) << c.what;
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // An unchanged inode number shows that no new file was put in the old one's place, which size
    // and time alone would not prove.
    if (std::string(c.said) != "/srv/ /new/") {  // untouched
      EXPECT_TRUE(after.st_ino == before.st_ino && after.st_size == before.st_size &&
                  after.st_mtime == before.st_mtime)
          << c.what;
    }
  }
}

// Two folder levels are absent here, config and skarvel, and the write has to create both. With no
// earlier file to take a line break from, it uses \n.
TEST(IniFile, FirstWriteCreatesFolderAndFile) {
  TTempFolder temp;
  const std::string file = temp.FolderText() + "config/skarvel/setting.ini";
  TIniFile ini(file);
  ini.WriteString("main", "path", "/home/pilot/");
  EXPECT_EQ(ReadBytes(file), "[main]\npath=/home/pilot/\n");
}

TEST(IniFile, UnwritableFileThrowsWithItsName) {
  TTempFolder temp;
  // A regular file where the settings folder should be: a real failure even for root.
  WriteBytes(temp.FolderText() + "blocker", "");
  // The path runs through a regular file, so the folders below it cannot be created. The expected
  // message names the settings file itself, not the part of the path that stands in the way.
  const std::string file = temp.FolderText() + "blocker/skarvel/setting.ini";
  TIniFile ini(file);
  try {
    ini.WriteString("main", "path", "/x/");
    FAIL() << "no error";
  } catch (const EError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + file);
  }
}

// The rule compares the last character with the full stop, whose code is 46. "!" (33) and "-" (45)
// lie below it and get no stop, "/" (47) and letters lie above it and do. A final "." is not
// greater than itself and so is not doubled, and an empty message stays empty.
TEST(ErrorBox, FullStopOnlyAfterCharactersSortingAfterIt) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Unable to write to /x/setting.ini", "Unable to write to /x/setting.ini."},
      {"ends with a stop.", "ends with a stop."},
      {"exclaims!", "exclaims!"},  // "!" sorts before "."
      {"dash-", "dash-"},          // so does "-"
      {"slash/", "slash/."},       // "/" sorts after it
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown);

  SetProgramTitle("Skarvel");
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The answer has to be arranged before the box is shown, because a modal box keeps its caller
  // waiting until it is closed. The values are copied out of the box here and compared after it is
  // gone.
  OnNextModal([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle(), text = box->text(), icon = box->icon();
    QTest::keyClick(box, Qt::Key_Return);
  });
  ShowErrorBox(std::runtime_error("Unable to write to /x/setting.ini"));
  EXPECT_EQ(caption, "Skarvel");
  EXPECT_EQ(text, "Unable to write to /x/setting.ini.");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(Dialogs, ConfirmDefaultsToYesAndEscapeAnswersNo) {
  const struct {
    Qt::Key key;
    TModalResult answer;
  } cases[] = {{Qt::Key_Return, mrYes}, {Qt::Key_Escape, mrNo}, {Qt::Key_N, mrNo}};
  for (const auto& c : cases) {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    OnNextModal([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle(), text = box->text(), icon = box->icon();
      buttons = box->standardButtons();
      // The cast brings both sides to one pointer type: defaultButton gives a QPushButton, button
      // a QAbstractButton.
      EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Yes));
      EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
      // Key_N does not stand for a key press in this table but for a click on No, which must give
      // the same answer as Escape.
      if (c.key == Qt::Key_N)
        box->button(QMessageBox::No)->click();
      else
        QTest::keyClick(box, c.key);
    });
    EXPECT_EQ(ConfirmDialog("Overwrite exisiting file \"/tmp/a.rte\""), c.answer) << c.key;
    EXPECT_EQ(caption, "Confirm");
    EXPECT_EQ(text, "Overwrite exisiting file \"/tmp/a.rte\"");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
  }
}

// Qt finds an escape button by itself only when the choice is clear, and No and No to All both
// have the "no" role. Escape therefore works here only if the dialog names its escape button, and
// it must be the one that answers for a single file.
TEST(Dialogs, ConfirmOfferingAllHasFourButtonsAndEscapeStaysNo) {
  const struct {
    QMessageBox::StandardButton click;  // NoButton: Escape
    TModalResult answer;
  } cases[] = {{QMessageBox::YesToAll, mrYesToAll},
               {QMessageBox::NoToAll, mrNoToAll},
               {QMessageBox::Yes, mrYes},
               {QMessageBox::No, mrNo},
               {QMessageBox::NoButton, mrNo}};
  for (const auto& c : cases) {
    QString text;
    QMessageBox::StandardButtons buttons;
    OnNextModal([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      text = box->text(), buttons = box->standardButtons();
      EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Yes));
      if (c.click == QMessageBox::NoButton)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        box->button(c.click)->click();
    });
    EXPECT_EQ(ConfirmDialog("Overwrite exisiting file \"/tmp/a.rte\"", true), c.answer);
    EXPECT_EQ(text, "Overwrite exisiting file \"/tmp/a.rte\"");
    EXPECT_EQ(buttons,
              QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll);
  }
}

TEST(Dialogs, InformationHasOneOkButton) {
  QString caption, text;
  QMessageBox::StandardButtons buttons;
  OnNextModal([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle(), text = box->text(), buttons = box->standardButtons();
    // With OK as the sole button, Qt lets Escape press it, so the box can be closed from the
    // keyboard either way.
    QTest::keyClick(box, Qt::Key_Escape);
  });
  InformationDialog("Finished!");
  EXPECT_EQ(caption, "Information");
  EXPECT_EQ(text, "Finished!");
  EXPECT_EQ(buttons, QMessageBox::Ok);
}

TEST(Dialogs, FolderBrowserAnswersChosenFolderOrNothing) {
  TTempFolder temp;
  mkdir((temp.FolderText() + "out").c_str(), 0755);
  QString title, start;
  OnNextModal([&](QWidget* dialog) {
    auto* browser = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(browser, nullptr);
    title = browser->windowTitle(), start = browser->directory().absolutePath();
    browser->reject();
  });
  // Cancelling gives an empty result, which the caller can tell from a chosen folder.
  EXPECT_FALSE(BrowseForFolder("Select an output folder", temp.FolderText()));
  EXPECT_EQ(title, "Select an output folder");
  // absolutePath drops the closing separator while FolderText ends in one, hence the added "/".
  // The chosen folder further down likewise comes back without a separator, so a caller that needs
  // one has to add it.
  EXPECT_EQ(start + "/", QString::fromStdString(temp.FolderText()));

  OnNextModal([&](QWidget* dialog) {
    auto* browser = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(browser, nullptr);
    browser->setDirectory(QString::fromStdString(temp.FolderText() + "out"));
    static_cast<QDialog*>(browser)->accept();  // QFileDialog hides it
  });
  EXPECT_EQ(BrowseForFolder("Select an output folder", temp.FolderText()),
            temp.FolderText() + "out");
}

// Sends a drag-enter and a drop carrying data and returns whether the drop was accepted and with
// which action.
bool DropOn(QWidget& widget, const QMimeData& data, Qt::DropActions offered,
            Qt::DropAction* action = nullptr) {
  const QPointF at(20, 30);
  // Shift is held, the key that commonly asks for a move in file managers. The tests that offer
  // both actions still expect a copy, so the key must not decide.
  QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(&widget, &enter);
  // A refused drag-enter ends the attempt, as in a real drag, where no drop follows. False can
  // thus mean a refusal at either event, and after this one the caller's action keeps its old
  // value.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(&widget, &drop);
  if (action) *action = drop.dropAction();
  return drop.isAccepted();
}

// The same with urls, as a file manager drags files.
bool DropOn(QWidget& widget, const QList<QUrl>& urls, Qt::DropActions offered,
            Qt::DropAction* action = nullptr) {
  // The events hold just a pointer to the data. A local object is enough because sendEvent
  // delivers before it returns.
  QMimeData data;
  data.setUrls(urls);
  return DropOn(widget, data, offered, action);
}

// The tests look the widgets up by these names. The controls end at 80 of 100 across and 40 of 50
// down, which leaves bare background in the lower right corner for the paste test to click on.
const TWindowLook kSmallLook{100,
                             50,
                             {{"Hint", 0, 0, 50, 10, "hint"},
                              {"Caption", 0, 10, 50, 10, "caption"},
                              {"Folder", 0, 20, 50, 10, ""},
                              {"Button", 60, 20, 20, 20, ""}},
                             {1, 1, {0xFFFFFF}}};

TEST(Window, TakesDroppedLocalFilesInOrderAsCopiesOnceAccepting) {
  TWindow window(kSmallLook);
  std::vector<std::string> seen;
  int drops = 0;
  window.OnDrop = [&](const std::vector<std::string>& paths) { seen = paths, ++drops; };
  window.SetCaption("drop test");
  window.Show();
  QWidget* widget = test::TopLevel("drop test");
  ASSERT_NE(widget, nullptr);

  // The names are chosen so that sorting would swap them, and the second has a blank, a letter
  // outside ASCII and a suffix in capitals. They must arrive decoded and in the order of the drag.
  const QList<QUrl> urls{QUrl::fromLocalFile("/b/Z.pln"), QUrl::fromLocalFile("/a/ä b.PLN")};
  EXPECT_FALSE(DropOn(*widget, urls, Qt::CopyAction)) << "not accepting yet";

  window.AcceptDrops();
  Qt::DropAction action = Qt::IgnoreAction;
  EXPECT_TRUE(DropOn(*widget, urls, Qt::CopyAction | Qt::MoveAction, &action));
  EXPECT_EQ(action, Qt::CopyAction);
  EXPECT_EQ(seen, (std::vector<std::string>{"/b/Z.pln", "/a/ä b.PLN"}));

  // After a move the source may delete its files, so an offer without a copy has to be turned
  // down.
  EXPECT_FALSE(DropOn(*widget, urls, Qt::MoveAction)) << "a move is never accepted";
  EXPECT_FALSE(DropOn(*widget, {QUrl("https://example.org/a.pln")}, Qt::CopyAction));

  // An error escaping the handler is shown in the error box, and the window goes on.
  SetProgramTitle("Skarvel");
  window.OnDrop = [&](const std::vector<std::string>&) {
    ++drops;
    throw EError("cannot go on");
  };
  QString text;
  OnNextModal([&](QWidget* dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
      text = box->windowTitle() + ": " + box->text();
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  // The drop counts as accepted although the handler throws. The box is shown and answered before
  // DropOn returns, so its text can be compared at once.
  EXPECT_TRUE(DropOn(*widget, urls, Qt::CopyAction));
  EXPECT_EQ(text, "Skarvel: cannot go on.");
  // One drop came from the first handler and one from the throwing one. The three refused attempts
  // did not reach a handler.
  EXPECT_EQ(drops, 2);
}

// Text from a browser or a planner: taken as text when the drag carries no URLs, as files when
// it does, in UTF-8 and whole.
TEST(Window, TakesDroppedTextOnlyFromDragsWithoutFiles) {
  TWindow window(kSmallLook);
  std::vector<std::string> texts, paths;
  window.OnText = [&](const std::string& text) { texts.push_back(text); };
  window.OnDrop = [&](const std::vector<std::string>& dropped) { paths = dropped; };
  window.SetCaption("text drop test");
  // Here drops are accepted before the window is shown, in the test above afterwards: both orders
  // have to work.
  window.AcceptDrops();
  window.Show();
  QWidget* widget = test::TopLevel("text drop test");
  ASSERT_NE(widget, nullptr);

  // The break, the tab and the final line end must survive, as splitting the route is not the
  // window's work. The last letter arrives as the two UTF-8 bytes C3 A4.
  const QString route =
      QString::fromUtf8("EDDF/25C N0460F340 TOBAK UL607 SPESA\r\n\tLOWW \u00e4\n");
  QMimeData text;
  text.setText(route);
  Qt::DropAction action = Qt::IgnoreAction;
  EXPECT_TRUE(DropOn(*widget, text, Qt::CopyAction | Qt::MoveAction, &action));
  EXPECT_EQ(action, Qt::CopyAction);
  EXPECT_EQ(texts,
            std::vector<std::string>{"EDDF/25C N0460F340 TOBAK UL607 SPESA\r\n\tLOWW \xC3\xA4\n"});
  EXPECT_FALSE(DropOn(*widget, text, Qt::MoveAction)) << "a move is never accepted";

  // A file manager's drag offers the files as text too: a drop of files, not of text.
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/a/EDDF.pln")});
  files.setText("file:///a/EDDF.pln");
  EXPECT_TRUE(DropOn(*widget, files, Qt::CopyAction));
  EXPECT_EQ(paths, std::vector<std::string>{"/a/EDDF.pln"});

  QMimeData empty, other;
  empty.setText("");
  // The bytes would read as a route, but the drag does not declare them as text. The declared
  // format decides, not the content.
  other.setData("application/octet-stream", "EDDF LOWW");
  EXPECT_FALSE(DropOn(*widget, empty, Qt::CopyAction)) << "empty text";
  EXPECT_FALSE(DropOn(*widget, other, Qt::CopyAction)) << "neither files nor text";
  EXPECT_EQ(texts.size(), 1u);
}

// Ctrl+V pastes a route into the window only while the folder box does not have the focus; a
// click on the background or a label, or Tab, takes the focus from the box, a click on the
// button does not.
TEST(Window, PastesTextOutsideTheFolderBox) {
  TWindow window(kSmallLook);
  std::vector<std::string> texts;
  window.OnText = [&](const std::string& text) { texts.push_back(text); };
  window.SetCaption("paste test");
  window.SetFolder("/out/");
  window.Show();
  QWidget* widget = test::TopLevel("paste test");
  ASSERT_NE(widget, nullptr);
  // A widget reports the focus only while its window is active, so without this wait the focus
  // checks below could fail by chance.
  ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
  auto* folder = widget->findChild<QLineEdit*>("Folder");
  auto* hint = widget->findChild<QWidget*>("Hint");
  auto* button = widget->findChild<QWidget*>("Button");
  ASSERT_TRUE(folder && hint && button);
  ASSERT_TRUE(folder->hasFocus());
  QGuiApplication::clipboard()->setText("EDDM DCT LOWW\n");
  // Keys as the system gives them: to whichever widget has the focus.
  const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
  };

  // Puts the cursor at the end with nothing selected, so the paste is added after "/out/" instead
  // of replacing it.
  folder->end(false);
  press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(folder->text().startsWith("/out/EDDM DCT LOWW")) << "the box pastes for itself";
  EXPECT_TRUE(texts.empty());
  // Restores the folder, so that the later comparison shows whether pastes outside the box have
  // changed it.
  window.SetFolder("/out/");

  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(folder->hasFocus()) << "the button leaves the focus";
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() - 2, widget->height() - 2));
  EXPECT_TRUE(widget->hasFocus()) << "a click on the background";
  // Ctrl+V and Shift+Insert are both paste keys and deliver one text each, while a plain V
  // delivers none. That makes two equal texts, with the clipboard's line break kept.
  press(Qt::Key_V, Qt::ControlModifier);
  press(Qt::Key_Insert, Qt::ShiftModifier);
  press(Qt::Key_V, Qt::NoModifier);
  EXPECT_EQ(texts, (std::vector<std::string>{"EDDM DCT LOWW\n", "EDDM DCT LOWW\n"}));
  EXPECT_EQ(window.Folder(), "/out/");
  // An empty clipboard must not lead to a call with empty text, so the count stays at two.
  QGuiApplication::clipboard()->clear();
  press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(texts.size(), 2u) << "nothing to paste";

  // Tab goes from the window to the box and from there straight back to the window: the button is
  // not a stop on the way.
  press(Qt::Key_Tab, Qt::NoModifier);
  EXPECT_TRUE(folder->hasFocus()) << "Tab from the window";
  press(Qt::Key_Tab, Qt::NoModifier);
  EXPECT_TRUE(widget->hasFocus()) << "Tab from the box";
  // The window has the focus from the Tab above. It goes back to the box first, since otherwise
  // the click on the label would prove nothing.
  folder->setFocus();
  QTest::mouseClick(hint, Qt::LeftButton);
  EXPECT_TRUE(widget->hasFocus()) << "a click on a label";
}

}  // namespace
}  // namespace skarvel
