// Tests of the main window on Qt's offscreen platform: settings, drops, overwrite question, folder
// button, layout.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "app/batch.h"
#include "app/main.h"
#include "core/plan.h"
#include "core/routestring.h"
#include "line_text.h"
#include "navdata/sources.h"
#include "platform/dialogs.h"
#include "platform/filenames.h"
#include "platform/system.h"
#include "qt_test_support.h"
#include "skarvel_version.h"

namespace skarvel {
namespace {

using test::OnNextModal;
using test::ReadBytes;
using test::TTempFolder;
using test::WriteBytes;

// Starts the window as the program does, with its settings under a temporary XDG_CONFIG_HOME.
class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", Config.FolderText().c_str(), 1);
    SetProgramTitle("Skarvel");
  }
  void TearDown() override {
    if (Form) Close();
    unsetenv("XDG_CONFIG_HOME");
  }

  // Starts the window; a font size in points stands for a system with a larger font.
  void Start(int points = 0) {
    Form.emplace();
    if (points) {
      QWidget* form = Edit()->window();
      QFont font = form->font();
      font.setPointSize(points);
      form->setFont(font);
    }
    Form->Window.Show();
    Window = Edit()->window();
  }
  // Ends the program's window: the folder is saved and the window deleted.
  void Close() {
    Form.reset();
    Window = nullptr;
  }

  QLineEdit* Edit() const { return Find<QLineEdit>("EditPath"); }
  template <class W>
  static W* Find(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* w = top->findChild<W*>(name)) return w;
    return nullptr;
  }

  // Runs action, answering each dialog it shows in turn; the texts of the dialogs shown are
  // returned.
  std::vector<std::string> Answering(std::vector<Qt::Key> answers,
                                     const std::function<void()>& action) {
    std::vector<std::string> shown;
    answers.push_back(Qt::Key_Return);  // the final message
    std::function<void(std::size_t)> answer = [&](std::size_t i) {
      OnNextModal([&, i](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // What the box shows: its text, marked when the box would render it as markup.
        const bool rich =
            box && (box->textFormat() == Qt::RichText ||
                    (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(box->text())));
        shown.push_back(box ? (rich ? "rich text: " : "") + box->text().toStdString() : "?");
        if (i + 1 < answers.size()) answer(i + 1);
        // Y, N, A and O stand for a mouse click on Yes, No, Yes to All or No to All.
        const std::map<int, QMessageBox::StandardButton> clicks = {
            {Qt::Key_Y, QMessageBox::Yes},
            {Qt::Key_N, QMessageBox::No},
            {Qt::Key_A, QMessageBox::YesToAll},
            {Qt::Key_O, QMessageBox::NoToAll}};
        const auto click = clicks.find(answers[i]);
        if (box && click != clicks.end())
          QTest::mouseClick(box->button(click->second), Qt::LeftButton);
        else
          QTest::keyClick(dialog, answers[i]);
      });
    };
    answer(0);
    action();
    return shown;
  }

  // Drops data on the window, answering each dialog in turn; the texts of the dialogs shown are
  // returned. The events go to the native window, so Qt hands them to whichever widget lies
  // under `at` (window coordinates; default: the folder box).
  std::vector<std::string> DropData(const QMimeData& data, std::vector<Qt::Key> answers = {},
                                    QPoint at = {}) {
    if (at.isNull()) at = Edit()->geometry().center();
    return Answering(std::move(answers), [&] {
      const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
      QWindow* native = Window->windowHandle();
      QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(native, &enter);
      QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(native, &move);
      EXPECT_TRUE(move.isAccepted());
      QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(native, &drop);
      EXPECT_TRUE(drop.isAccepted());
      EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    });
  }

  // Drops files the way a file manager does (or any Qt drag source on X): the URLs, and also as
  // plain text.
  std::vector<std::string> Drop(const std::vector<std::string>& paths,
                                std::vector<Qt::Key> answers = {}, QPoint at = {}) {
    QList<QUrl> urls;
    for (const std::string& p : paths) urls.append(QUrl::fromLocalFile(QString::fromStdString(p)));
    QMimeData data;
    data.setUrls(urls);
    QStringList lines;
    for (const QUrl& url : urls) lines.append(url.toString());
    data.setText(lines.join('\n'));
    return DropData(data, std::move(answers), at);
  }

  std::string SettingsPath() const { return Config.FolderText() + "skarvel/setting.ini"; }

  TTempFolder Config;
  TTempFolder Out;
  std::optional<TFormMain> Form;
  QWidget* Window = nullptr;
  const std::string Plan = std::string(SKARVEL_SAMPLES) + "/EDDM-LOWW.pln";
  const std::string Route = ReadBytes(std::string(SKARVEL_TEST_DATA) + "/EDDM-LOWW.rte");
};

// An installed program's folder is no place to write: the first start offers the documents
// folder of the XDG user folders, or the home folder when there is none.
TEST_F(MainWindow, FirstStartShowsDocumentsOrHomeFolderAndSavesIt) {
  TTempFolder home;
  const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", home.FolderText().c_str(), 1);
  mkdir((home.FolderText() + "Flights").c_str(), 0755);
  const struct {
    const char* userDirs;  // $XDG_CONFIG_HOME/user-dirs.dirs, or null for none
    std::string expected;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Flights\"\n", home.FolderText() + "Flights/"},
      {nullptr, home.FolderText()},                               // no Documents folder
      {"XDG_DOCUMENTS_DIR=\"$HOME/gone\"\n", home.FolderText()},  // named but missing
  };
  for (const auto& c : cases) {
    std::remove((Config.FolderText() + "user-dirs.dirs").c_str());
    if (c.userDirs) WriteBytes(Config.FolderText() + "user-dirs.dirs", c.userDirs);
    std::remove(SettingsPath().c_str());
    Start();
    EXPECT_EQ(Edit()->text().toStdString(), c.expected);
    // The folder box is the first control that takes the focus, so it has it once the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    EXPECT_TRUE(Edit()->hasFocus());
    Close();
    EXPECT_EQ(ReadBytes(SettingsPath()), "[main]\npath=" + c.expected + "\n");
  }
  setenv("HOME", oldHome.c_str(), 1);
}

// A folder where the settings file should be: the start is whole, with the default folder and
// the version in the caption; the close says it cannot write.
TEST_F(MainWindow, SettingsFileThatIsAFolderCountsAsMissing) {
  mkdir((Config.FolderText() + "skarvel").c_str(), 0700);
  mkdir(SettingsPath().c_str(), 0700);
  // Whatever box comes, at the start or at the close, is answered and written down.
  std::vector<std::string> boxes;
  const char* phase = "start";
  const auto answer = [&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    boxes.push_back(std::string(phase) + ": " + (box ? box->text().toStdString() : "?"));
    QTest::keyClick(dialog, Qt::Key_Return);
  };
  OnNextModal(answer);
  Start();
  QTest::qWait(100);
  if (!boxes.empty()) OnNextModal(answer);  // the first one answered a box at the start
  EXPECT_EQ(Window->windowTitle(), "Skarvel v" SKARVEL_FILE_VERSION);
  EXPECT_EQ(Edit()->text().toStdString(), DefaultOutputFolder());
  phase = "close";
  Close();
  EXPECT_EQ(boxes, std::vector<std::string>{"close: Unable to write to " + SettingsPath() + "."});
}

// Linux names are bytes: a folder and a plan named in Latin-1 are dropped, converted and
// remembered byte for byte, and shown as the desktop shows them.
TEST_F(MainWindow, NamesThatAreNotUtf8StayByteForByte) {
  const std::string folder = Out.FolderText() + "caf\xE9/";
  mkdir(folder.c_str(), 0755);
  const std::string plan = Out.FolderText() + "caf\xE9.pln";
  WriteBytes(plan, ReadBytes(Plan));
  mkdir((Config.FolderText() + "skarvel").c_str(), 0700);
  WriteBytes(SettingsPath(), "[main]\npath=" + folder + "\n");
  Start();
  EXPECT_EQ(Edit()->text(),
            QString::fromStdString(Out.FolderText()) + QString::fromUtf8("caf\uFFFD/"));

  // As a file manager sends it: the name's bytes percent-encoded one by one.
  QMimeData data;
  data.setUrls(
      {QUrl::fromEncoded("file://" + QByteArray::fromStdString(plan).toPercentEncoding("/"))});
  const QPoint at = Edit()->geometry().center();
  QString shown;
  OnNextModal([&](QWidget* dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) shown = box->text();
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Window->windowHandle(), &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Window->windowHandle(), &drop);
  EXPECT_EQ(shown, "Finished!");
  EXPECT_EQ(ReadBytes(folder + "caf\xE9.rte"), Route);
  Close();
  EXPECT_EQ(ReadBytes(SettingsPath()), "[main]\npath=" + folder + "\n");
}

TEST_F(MainWindow, CaptionCarriesTheExecutablesFileVersion) {
  Start();
  EXPECT_EQ(Window->windowTitle(), "Skarvel v" SKARVEL_FILE_VERSION);
}

TEST_F(MainWindow, SettingsRoundTripKeepsEmptyValuesAndOtherLines) {
  mkdir((Config.FolderText() + "skarvel").c_str(), 0700);
  WriteBytes(SettingsPath(), "# mine\r\n[main]\r\npath=\r\nzoom=2\r\n");
  Start();
  EXPECT_EQ(Edit()->text(), "") << "a present but empty key is not the default";
  Edit()->setText(QString::fromStdString(Out.FolderText()));
  Close();
  EXPECT_EQ(ReadBytes(SettingsPath()),
            "# mine\r\n[main]\r\npath=" + Out.FolderText() + "\r\nzoom=2\r\n");

  Start();
  EXPECT_EQ(Edit()->text().toStdString(), Out.FolderText());
  Edit()->clear();  // emptied by the user: saved empty, back empty
  Close();
  EXPECT_EQ(ReadBytes(SettingsPath()), "# mine\r\n[main]\r\npath=\r\nzoom=2\r\n");
  Start();
  EXPECT_EQ(Edit()->text(), "");
}

TEST_F(MainWindow, UnwritableSettingsShowTheErrorBoxAtTheEnd) {
  // A regular file where the settings folder should be stops even root.
  WriteBytes(Config.FolderText() + "skarvel", "");
  Start();
  QString caption, text;
  OnNextModal([&](QWidget* dialog) {
    caption = dialog->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) text = box->text();
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  Close();
  EXPECT_EQ(caption, "Skarvel");
  EXPECT_EQ(text.toStdString(), "Unable to write to " + SettingsPath() + ".");
}

TEST_F(MainWindow, DropConvertsPlansIntoTheFolderBoxFolder) {
  Start();
  Edit()->setText(QString::fromStdString(Out.FolderText()));
  WriteBytes(Out.FolderText() + "notes.doc", "not a plan");
  const auto shown = Drop({Out.FolderText() + "notes.doc", Plan});
  EXPECT_EQ(shown, std::vector<std::string>{"Finished!"});
  EXPECT_EQ(ReadBytes(Out.FolderText() + "EDDM-LOWW.rte"), Route);
  EXPECT_FALSE(std::ifstream(Out.FolderText() + "notes.rte").good());
}

// An MSFS 2024 plan without navigation data (no Little Navmap databases in the settings folder)
// is named with where Skarvel looked and how to name a source.
TEST_F(MainWindow, DroppedXmlPlansConvertOrAreNamedWithTheirReason) {
  Start();
  Edit()->setText(QString::fromStdString(Out.FolderText()));
  const std::string xml = std::string(SKARVEL_TEST_DATA) + "/xml/";
  WriteBytes(Out.FolderText() + "XML.pln", ReadBytes(xml + "fsx.pln"));
  WriteBytes(Out.FolderText() + "NONE.pln", ReadBytes(xml + "msfs2024-none.pln"));
  const auto shown = Drop({Out.FolderText() + "XML.pln", Out.FolderText() + "NONE.pln"});
  EXPECT_EQ(shown, std::vector<std::string>{
                       "Finished!\n\nNONE.pln: point 1 EKRK (airport) has no coordinates and no "
                       "navigation data was found (none of little_navmap_msfs24.sqlite, "
                       "little_navmap_navigraph.sqlite, little_navmap_msfs.sqlite is in " +
                       Config.FolderText() +
                       "ABarthel/little_navmap_db/); name an X-Plane folder or a Little "
                       "Navmap database with NavData=PATH in [main] of " +
                       SettingsPath()});
  EXPECT_EQ(ReadBytes(Out.FolderText() + "XML.rte"), Route);
  EXPECT_FALSE(std::ifstream(Out.FolderText() + "NONE.rte").good());
}

// Little Navmap's own database, where Little Navmap keeps it (under XDG_CONFIG_HOME), is found by
// the window without any setting, and gives what the same database named gives.
TEST_F(MainWindow, LittleNavmapsDatabaseIsFoundByItself) {
  const std::string folder = Config.FolderText() + "ABarthel/little_navmap_db/";
  std::filesystem::create_directories(folder);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder + "little_navmap_msfs24.sqlite").c_str(), &db), SQLITE_OK);
  const std::string sql = ReadBytes(SKARVEL_TEST_DATA "/navdata/little_navmap.sql");
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const std::string plan = ReadBytes(SKARVEL_TEST_DATA "/navplans/KDPA-KSTL.pln");
  TNavData named = NavDataFor(folder + "little_navmap_msfs24.sqlite", "");
  TLineList expected;
  ConvertPlanBytes(plan, expected, &named);

  Start();
  Edit()->setText(QString::fromStdString(Out.FolderText()));
  WriteBytes(Out.FolderText() + "KDPA-KSTL.pln", plan);
  EXPECT_EQ(Drop({Out.FolderText() + "KDPA-KSTL.pln"}), std::vector<std::string>{"Finished!"});
  EXPECT_EQ(ReadBytes(Out.FolderText() + "KDPA-KSTL.rte"), test::TextOf(expected));
}

// NavData= in the settings file names the navigation data of every drop.
TEST_F(MainWindow, NavDataInTheSettingsFilePlacesMsfs2024Plans) {
  std::filesystem::create_directories(Config.FolderText() + "skarvel");
  WriteBytes(SettingsPath(), "[main]\nNavData=" SKARVEL_TEST_DATA "/xplane/X-Plane 12\n");
  Start();
  Edit()->setText(QString::fromStdString(Out.FolderText()));
  const std::string plans = std::string(SKARVEL_TEST_DATA) + "/navplans/";
  WriteBytes(Out.FolderText() + "KDPA-KSTL.pln", ReadBytes(plans + "KDPA-KSTL.pln"));
  EXPECT_EQ(Drop({Out.FolderText() + "KDPA-KSTL.pln"}), std::vector<std::string>{"Finished!"});
  EXPECT_EQ(ReadBytes(Out.FolderText() + "KDPA-KSTL.rte"), ReadBytes(plans + "KDPA-KSTL.rte"));
}

// Files dropped on any control land on the form, as with the window's drop target on Windows: the
// folder box in particular must not take them as text.
TEST_F(MainWindow, DropOnAnyControlConvertsAndLeavesTheFolderBoxAlone) {
  Start();
  Edit()->setText(QString::fromStdString(Out.FolderText()));
  const std::string target = Out.FolderText() + "EDDM-LOWW.rte";
  for (const char* name : {"Label1", "Label2", "EditPath", "SpeedButton1", ""}) {
    const QWidget* control = *name ? Find<QWidget>(name) : nullptr;
    ASSERT_TRUE(control || !*name) << name;
    // The empty name stands for the form's own background, below the folder box.
    const QPoint at =
        control ? control->geometry().center() : QPoint(Window->width() / 2, Window->height() - 4);
    std::remove(target.c_str());
    EXPECT_EQ(Drop({Plan}, {}, at), std::vector<std::string>{"Finished!"}) << name;
    EXPECT_EQ(ReadBytes(target), Route) << name;
    EXPECT_EQ(Edit()->text().toStdString(), Out.FolderText()) << name;
  }
}

// A route string dragged from a browser, or pasted with Ctrl+V outside the folder box, becomes a
// route file named after its airports in the folder box's folder, placed from the navigation
// data the settings file names, with the question and the final message of a dropped plan.
TEST_F(MainWindow, DroppedOrPastedRouteStringBecomesARouteFile) {
  const std::string xplane = SKARVEL_TEST_DATA "/xplane/X-Plane 12";
  std::filesystem::create_directories(Config.FolderText() + "skarvel");
  WriteBytes(SettingsPath(), "[main]\npath=" + Out.FolderText() + "\nNavData=" + xplane + "\n");
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
  const std::string text = "kdpa/02L DCT JOT\r\n\tOBK MEDAN KSTL\n";
  TLineList expected;
  TNavData data = NavDataFor(xplane, "");
  ConvertRouteString(text, expected, data);
  const std::string route = Out.FolderText() + "KDPAKSTL.rte";

  QMimeData dragged;
  dragged.setText(QString::fromStdString(text));
  EXPECT_EQ(DropData(dragged), std::vector<std::string>{"Finished!"});
  EXPECT_EQ(ReadBytes(route), test::TextOf(expected));
  EXPECT_EQ(Edit()->text().toStdString(), Out.FolderText()) << "the box took no text";

  WriteBytes(route, "old\r\n");
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  // Keys as the system gives them, to the widget with the focus once the window is active again
  // after the dialogs.
  const auto paste = [this] {
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_V, Qt::ControlModifier);
  };
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
  QTest::mouseClick(Window, Qt::LeftButton, {}, QPoint(Window->width() - 2, Window->height() - 2));
  EXPECT_EQ(Answering({Qt::Key_Return}, paste),
            (std::vector<std::string>{"Overwrite exisiting file \"" + route + "\"", "Finished!"}));
  EXPECT_EQ(ReadBytes(route), test::TextOf(expected));

  // A route the data cannot place is named in the final message.
  QGuiApplication::clipboard()->setText("EDDF DCT LOWW");
  const auto shown = Answering({}, paste);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0], "Finished!");
  EXPECT_NE(shown[0].find("EDDF DCT LOWW"), std::string::npos) << shown[0];
  EXPECT_FALSE(std::ifstream(Out.FolderText() + "EDDFLOWW.rte").good());
  EXPECT_EQ(Edit()->text().toStdString(), Out.FolderText());
}

TEST_F(MainWindow, OverwriteQuestionAnsweredThroughTheRealDialog) {
  const struct {
    Qt::Key key;
    bool replaced;
  } cases[] = {
      {Qt::Key_Return, true}, {Qt::Key_Y, true}, {Qt::Key_N, false}, {Qt::Key_Escape, false}};
  Start();
  Edit()->setText(QString::fromStdString(Out.FolderText()));
  const std::string target = Out.FolderText() + "EDDM-LOWW.rte";
  for (const auto& c : cases) {
    WriteBytes(target, "old route\r\n");
    const auto shown = Drop({Plan}, {c.key});
    ASSERT_EQ(shown.size(), 2u) << c.key;
    EXPECT_EQ(shown[0], "Overwrite exisiting file \"" + target + "\"");
    EXPECT_EQ(shown[1], "Finished!");
    EXPECT_EQ(ReadBytes(target), c.replaced ? Route : "old route\r\n") << c.key;
  }
}

// A name is shown as it is: markup stays text, control bytes are escaped.
TEST_F(MainWindow, OverwriteQuestionShowsNamesAsPlainText) {
  Start();
  Edit()->setText(QString::fromStdString(Out.FolderText()));
  const struct {
    std::string name, shown;
  } cases[] = {
      {"<font color=#efefef>IMPORTANT<font color=black size=5>scratch",
       "<font color=#efefef>IMPORTANT<font color=black size=5>scratch"},
      {"two\nlines\x1b[31m", "two\\nlines\\x1b[31m"},
  };
  for (const auto& c : cases) {
    const std::string plan = Out.FolderText() + c.name + ".pln";
    WriteBytes(plan, ReadBytes(Plan));
    WriteBytes(Out.FolderText() + c.name + ".rte", "old");
    const auto shown = Drop({plan}, {Qt::Key_N});
    ASSERT_EQ(shown.size(), 2u) << c.shown;
    EXPECT_EQ(shown[0], "Overwrite exisiting file \"" + Out.FolderText() + c.shown + ".rte\"");
  }
}

TEST_F(MainWindow, YesToAllAndNoToAllThroughTheRealDialog) {
  Start();
  Edit()->setText(QString::fromStdString(Out.FolderText()));
  mkdir((Out.FolderText() + "in").c_str(), 0755);
  std::vector<std::string> plans;
  for (const char* name : {"A", "B", "C"}) {
    plans.push_back(Out.FolderText() + "in/" + name + ".pln");
    WriteBytes(plans.back(), ReadBytes(Plan));
  }
  const auto olds = [&] {
    for (const char* name : {"A", "B", "C"}) WriteBytes(Out.FolderText() + name + ".rte", "old");
  };
  const std::string question = "Overwrite exisiting file \"" + Out.FolderText();

  olds();
  EXPECT_EQ(Drop(plans, {Qt::Key_N, Qt::Key_A}),
            (std::vector<std::string>{question + "A.rte\"", question + "B.rte\"", "Finished!"}));
  EXPECT_EQ(ReadBytes(Out.FolderText() + "A.rte"), "old");
  EXPECT_EQ(ReadBytes(Out.FolderText() + "B.rte"), Route);
  EXPECT_EQ(ReadBytes(Out.FolderText() + "C.rte"), Route);

  olds();
  EXPECT_EQ(Drop(plans, {Qt::Key_O}),
            (std::vector<std::string>{question + "A.rte\"", "Finished!"}));
  for (const char* name : {"A", "B", "C"})
    EXPECT_EQ(ReadBytes(Out.FolderText() + name + ".rte"), "old");
}

// 300 failures: the box lists twenty, counts the rest, offers them all as details and fits on
// the screen with its OK button.
TEST_F(MainWindow, LongListOfFailuresStaysOnTheScreen) {
  Start();
  Edit()->setText(QString::fromStdString(Out.FolderText()));
  mkdir((Out.FolderText() + "in").c_str(), 0755);
  std::vector<std::string> plans;
  for (int i = 0; i < 300; ++i) {
    plans.push_back(Out.FolderText() + "in/F" + std::to_string(1000 + i) + ".pln");
    WriteBytes(plans.back(), "waypoint.0=X\r\n");
  }
  QString text, details;
  QRect frame, screen, ok;
  OnNextModal([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    text = box->text(), details = box->detailedText();
    frame = box->frameGeometry();
    screen = box->screen()->availableGeometry();
    ok = QRect(box->button(QMessageBox::Ok)->mapToGlobal(QPoint(0, 0)),
               box->button(QMessageBox::Ok)->size());
    QTest::keyClick(box, Qt::Key_Return);
  });
  Form->DropFileTarget1Drop(plans);
  EXPECT_EQ(text.count('\n'), 2 + 20);
  EXPECT_TRUE(text.startsWith("Finished!\n\nF1000.pln: fewer than two waypoints\n"))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith("\nF1019.pln: fewer than two waypoints\n... and 280 more"))
      << text.toStdString();
  EXPECT_EQ(details.count('\n'), 299);
  EXPECT_TRUE(details.endsWith("F1299.pln: fewer than two waypoints"));
  EXPECT_TRUE(screen.contains(frame)) << frame.height() << " on " << screen.height();
  EXPECT_TRUE(screen.contains(ok));
}

TEST_F(MainWindow, FolderButtonSetsChosenFolderWithSeparatorAndCancelKeepsText) {
  Start();
  auto* button = Find<QToolButton>("SpeedButton1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  // The open folder: white background, outline, front flap and its lower edge.
  const QImage glyph = button->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(glyph.pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(glyph.pixel(2, 2), 0xFF7A5A00u);
  EXPECT_EQ(glyph.pixel(7, 9), 0xFFFFE070u);
  EXPECT_EQ(glyph.pixel(5, 13), 0xFFD8A818u);
  mkdir((Out.FolderText() + "routes").c_str(), 0755);

  Edit()->setText("/no/such/folder");
  OnNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(Edit()->text(), "/no/such/folder");

  Edit()->setText(QString::fromStdString(Out.FolderText()));
  QString start, title;
  OnNextModal([&](QWidget* dialog) {
    auto* browser = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(browser, nullptr);
    title = browser->windowTitle(), start = browser->directory().absolutePath() + "/";
    browser->setDirectory(QString::fromStdString(Out.FolderText() + "routes"));
    static_cast<QDialog*>(browser)->accept();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(title, "Select an output folder");
  EXPECT_EQ(start.toStdString(), Out.FolderText()) << "an existing folder is selected at the start";
  EXPECT_EQ(Edit()->text().toStdString(), Out.FolderText() + "routes/");
}

// The stored layout scaled by one factor: whatever the font, no control clips or overlaps.
TEST_F(MainWindow, LayoutNeitherClipsNorOverlapsAtAnyFontSize) {
  for (int points : {0, 14, 24}) {
    Start(points);
    auto* hint = Find<QLabel>("Label1");
    auto* caption = Find<QLabel>("Label2");
    auto* button = Find<QToolButton>("SpeedButton1");
    ASSERT_TRUE(hint && caption && button);
    EXPECT_EQ(hint->text(), "Drag and drop any .pln files here!");
    EXPECT_EQ(hint->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(caption->text(), "Output folder:");
    const QWidget* controls[] = {hint, caption, Edit(), button};
    for (const QWidget* a : controls) {
      EXPECT_TRUE(Window->rect().contains(a->geometry())) << a->objectName().toStdString();
      EXPECT_GE(a->width(), a->sizeHint().width() * (a == Edit() ? 0 : 1)) << points;
      EXPECT_GE(a->height(), a->minimumSizeHint().height()) << a->objectName().toStdString();
      for (const QWidget* b : controls) {
        if (a == b) continue;
        EXPECT_FALSE(a->geometry().intersects(b->geometry())) << points;
      }
    }
    // Proportions of the stored 426 x 116 client area are kept.
    EXPECT_NEAR(double(Window->width()) / Window->height(), 426.0 / 116, 0.05);
    Close();
  }
}

}  // namespace
}  // namespace skarvel
