// Replacing a file only with a complete one, and telling files from folders.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/linelist.h"
#include "file_helpers.h"
#include "line_text.h"
#include "platform/files.h"
#include "test_files.h"

namespace skarvel {
namespace {

using test::Joined;
using test::LinesOf;
using test::LoadFromFile;
using test::NamesIn;
using test::ReadBytes;
using test::ReplaceFileWithLines;
using test::TTempFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

TLineList Lines(std::initializer_list<const char*> texts) {
  TLineList lines;
  for (const char* text : texts) lines.Add(text);
  return lines;
}

// The message of the EFileError that call throws, or "no error".
template <typename F>
std::string ErrorOf(F call) {
  try {
    call();
  } catch (const EFileError& e) {
    return e.what();
  }
  return "no error";
}

TEST(ReadPlanFile, GivesEveryByteAndNamesTheFileItCannotRead) {
  TTempFolder dir;
  // BOM, lone CR, bytes above 127: a plan's bytes reach the reader untouched.
  const std::string bytes("\xEF\xBB\xBF<a>b\rc\xB0\r\n", 12);
  WriteBytes(dir / "plan.pln", bytes);
  EXPECT_EQ(ReadPlanFile((dir / "plan.pln").string()), bytes);
  WriteBytes(dir / "empty.pln", "");
  EXPECT_EQ(ReadPlanFile((dir / "empty.pln").string()), "");
  const std::string missing = (dir / "missing.pln").string();
  EXPECT_EQ(ErrorOf([&] { ReadPlanFile(missing); }),
            "cannot open " + missing + ": the file does not exist");
  EXPECT_NE(ErrorOf([&] { ReadPlanFile(dir.Path.string()); }), "no error");  // a folder
}

TEST(ReadPlanFile, TextEndsAtTheFirstNulUnlessItIsUtf16) {
  TTempFolder dir;
  const struct {
    std::string bytes, read;
  } cases[] = {
      // The NUL that ends the text is kept, for an XML reader to name.
      {std::string("a=1\r\n\0rest\r\n", 12), std::string("a=1\r\n\0", 6)},
      {std::string(100000, '\0'), std::string(1, '\0')},
      {std::string("\xEF\xBB\xBF<a>\0b", 8), std::string("\xEF\xBB\xBF<a>\0", 7)},  // UTF-8
      {std::string("\xFF\xFE<\0a\0\0\0", 8), std::string("\xFF\xFE<\0a\0\0\0", 8)},
      {std::string("\xFE\xFF\0<\0a", 6), std::string("\xFE\xFF\0<\0a", 6)},
      {std::string("<\0?\0x\0", 6), std::string("<\0?\0x\0", 6)},  // UTF-16 without a mark
      {std::string("\0", 1), std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    WriteBytes(dir / "plan.pln", c.bytes);
    EXPECT_EQ(ReadPlanFile((dir / "plan.pln").string()), c.read) << c.bytes.size();
  }
  // A plan of five bytes followed by a hole of 3 GB: read at once and in little memory.
  const std::string sparse = (dir / "sparse.pln").string();
  WriteBytes(sparse, "a=1\r\n");
  ASSERT_EQ(::truncate(sparse.c_str(), off_t{3} << 30), 0);
  const std::string said = test::InChild(20, [&] {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const std::string text = ReadPlanFile(sparse);
    ::getrusage(RUSAGE_SELF, &after);
    return text + std::to_string((after.ru_maxrss - before.ru_maxrss) / 1024);
  });
  EXPECT_EQ(said.substr(0, 6), std::string("a=1\r\n\0", 6));
  EXPECT_LT(std::stoul("0" + said.substr(6)), 64u) << said << " MB more for a file of 3 GB";
}

// A text of more than 256 MB (UTF-16 holds NULs, so a hole does not end it) fails once that much
// is read, in no more memory than that.
TEST(ReadPlanFile, TextBeyond256MegabytesFails) {
  TTempFolder dir;
  const std::string path = (dir / "huge.pln").string();
  WriteBytes(path, "\xFF\xFE");
  ASSERT_EQ(::truncate(path.c_str(), off_t{3} << 30), 0);
  const std::string said = test::InChild(60, [&] {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const std::string error = ErrorOf([&] { ReadPlanFile(path); });
    ::getrusage(RUSAGE_SELF, &after);
    return error + " " + std::to_string((after.ru_maxrss - before.ru_maxrss) / 1024) + " MB";
  });
  const std::string message =
      "cannot read " + path + ": the plan is larger than 256 MB, more than any flight plan";
  EXPECT_EQ(said.substr(0, message.size()), message) << said;
#if !defined(__SANITIZE_ADDRESS__)  // which keeps freed blocks for a while
  EXPECT_LE(std::stoul("0" + said.substr(std::min(said.size(), message.size() + 1))), 272u) << said;
#endif
}

// Only files are plans: a pipe without a writer, a device (also through a link named .pln) and a
// socket fail at once with their reason. The watchdog fails the test where one would hang.
TEST(ReadPlanFile, WhatIsNoFileFailsAtOnce) {
  TTempFolder dir;
  const std::string fifo = (dir / "f.pln").string(), zero = (dir / "z.pln").string(),
                    random = (dir / "u.pln").string(), socket = (dir / "s.pln").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", zero);
  fs::create_symlink("/dev/urandom", random);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket.size(), sizeof address.sun_path);
  std::copy(socket.begin(), socket.end(), address.sun_path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string said = test::InChild(10, [&] {
    std::string all;
    for (const std::string& path : {fifo, zero, random, socket})
      all += ErrorOf([&] { ReadPlanFile(path); }) + "\n";
    return all;
  });
  ::close(listener);
  EXPECT_EQ(said, "cannot read " + fifo + ": not a regular file\n" +        //
                      "cannot read " + zero + ": not a regular file\n" +    //
                      "cannot read " + random + ": not a regular file\n" +  //
                      "cannot open " + socket + ": not a regular file\n");
}

TEST(FileExists, FilesCountFoldersDoNot) {
  TTempFolder dir;
  WriteBytes(dir / "file.rte", "x");
  fs::create_directory(dir / "folder.rte");
  EXPECT_TRUE(FileExists((dir / "file.rte").string()));
  EXPECT_FALSE(FileExists((dir / "folder.rte").string()));
  EXPECT_FALSE(FileExists((dir / "missing.rte").string()));
  EXPECT_FALSE(FolderExists((dir / "file.rte").string()));
  EXPECT_TRUE(FolderExists((dir / "folder.rte").string()));
  EXPECT_FALSE(FolderExists((dir / "missing").string()));
}

TEST(RouteFileWriting, WritesANewFileAndReplacesAnOldOneWhole) {
  TTempFolder dir;
  const std::string path = (dir / "ROUTE.rte").string();
  ReplaceFileWithLines(Lines({"\xC4\xD6\xDC caf\xE9", "", "x=1"}), path);
  EXPECT_EQ(ReadBytes(path), "\xC4\xD6\xDC caf\xE9\r\n\r\nx=1\r\n");
  ReplaceFileWithLines(Lines({"y"}), path);
  EXPECT_EQ(ReadBytes(path), "y\r\n");
  ReplaceFileWithLines(Lines({}), path);
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_EQ(NamesIn(dir.Path), Names{"ROUTE.rte"});
}

TEST(RouteFileWriting, FailuresNameTheFileAndAReasonAndLeaveNothingBehind) {
  TTempFolder dir;
  fs::create_directory(dir / "ROUTE.rte");
  const std::string folderAtPath = (dir / "ROUTE.rte").string();
  EXPECT_EQ(ErrorOf([&] { ReplaceFileWithLines(Lines({"x"}), folderAtPath); }),
            "cannot write " + folderAtPath + ": a folder has that name");
  EXPECT_EQ(ErrorOf([&] { ReplaceFileWithLines(Lines({"x"}), folderAtPath + "/"); }),
            "cannot write " + folderAtPath + "/: a folder has that name");
  const std::string missing = (dir / "missing" / "ROUTE.rte").string();
  EXPECT_EQ(ErrorOf([&] { ReplaceFileWithLines(Lines({"x"}), missing); }),
            "cannot write " + missing + ": the folder does not exist");
  WriteBytes(dir / "file", "x");
  const std::string underFile = (dir / "file" / "ROUTE.rte").string();
  EXPECT_EQ(ErrorOf([&] { ReplaceFileWithLines(Lines({"x"}), underFile); }),
            "cannot write " + underFile + ": a part of the folder path is not a folder");
  EXPECT_EQ(NamesIn(dir.Path), (Names{"ROUTE.rte", "file"}));
  EXPECT_EQ(NamesIn(dir / "ROUTE.rte"), Names{});
}

TEST(RouteFileWriting, WriteErrorKeepsTheOldFileAndLeavesNoTemporary) {
  TTempFolder dir;
  const std::string old = (dir / "OLD.rte").string(), fresh = (dir / "NEW.rte").string();
  WriteBytes(old, "old text\r\n");
  const std::string errors = test::WithFileSizeLimit(64, [&] {
    const TLineList longLines = Lines(
        {"0123456789012345678901234567890123456789", "0123456789012345678901234567890123456789"});
    return Joined({ErrorOf([&] { ReplaceFileWithLines(longLines, old); }),
                   ErrorOf([&] { ReplaceFileWithLines(longLines, fresh); })});
  });
  EXPECT_EQ(errors, Joined({"cannot write " + old + ": the file is too large",
                            "cannot write " + fresh + ": the file is too large"}));
  EXPECT_EQ(ReadBytes(old), "old text\r\n");
  EXPECT_EQ(NamesIn(dir.Path), Names{"OLD.rte"});
}

TEST(LookAtRouteFile, IdentityIsTheSameFileByAnyNameAndNoFileForNothing) {
  TTempFolder dir;
  fs::create_directory(dir / "out");
  WriteBytes(dir / "out" / "A.rte", "a");
  WriteBytes(dir / "out" / "B.rte", "b");
  const auto identity = [](const fs::path& path) {
    return LookAtRouteFile(path.string()).Identity;
  };
  const std::string a = identity(dir / "out" / "A.rte");
  EXPECT_NE(a, "");
  EXPECT_EQ(identity(dir.Path.string() + "/out//A.rte"), a);
  EXPECT_EQ(identity(dir / "out" / ".." / "out" / "A.rte"), a);
  EXPECT_NE(identity(dir / "out" / "B.rte"), a);
  // Where nothing is, the identity is the name's, never a file's.
  const std::string c = identity(dir / "out" / "C.rte");
  EXPECT_NE(c, "");
  EXPECT_NE(c, a);
  EXPECT_NE(c, identity(dir / "out" / "B.rte"));
}

// A file system with room for bytes but none for another file: ENOSPC, for a reason other than
// a full disk. Made real in a small tmpfs of a private mount namespace, in a child process.
TEST(RouteFileWriting, NoFreeInodesIsToldApartFromAFullDisk) {
  TTempFolder dir;
  const std::string result = test::InChild(20, [&] {
    const int flags = ::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
    const std::string mount = dir.Path.string();
    if (::unshare(flags) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("skarvel", mount.c_str(), "tmpfs", 0, "size=1m,nr_inodes=3") != 0)
      return std::string("skip: no private tmpfs here");
    // Fill the inodes: the root and these files take them all.
    for (int i = 0; i < 10; ++i) {
      const std::string name = mount + "/f" + std::to_string(i);
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) break;
      ::close(fd);
    }
    std::string error = ErrorOf([&] { ReplaceFileWithLines(Lines({"a"}), mount + "/ROUTE.rte"); });
    ::umount(mount.c_str());
    return error;
  });
  if (result.rfind("skip: ", 0) == 0) GTEST_SKIP() << result.substr(6);
  EXPECT_NE(result.find("/ROUTE.rte: the disk has no room for more files (no free inodes)"),
            std::string::npos)
      << result;
}

TEST(LookAtRouteFile, TellsEachKindAndFoldersBehindLinksAreNeverWritten) {
  TTempFolder dir;
  WriteBytes(dir / "file", "x");
  fs::create_directory(dir / "folder");
  fs::create_symlink("file", dir / "to-file");
  fs::create_symlink("folder", dir / "to-folder");
  fs::create_symlink("missing", dir / "to-nothing");
  const auto kind = [&](const char* name) { return LookAtRouteFile((dir / name).string()).Kind; };
  EXPECT_EQ(kind("none.rte"), TRouteFileLook::Nothing);
  EXPECT_EQ(kind("file"), TRouteFileLook::File);
  EXPECT_EQ(kind("to-file"), TRouteFileLook::File);
  EXPECT_EQ(kind("to-nothing"), TRouteFileLook::Dangling);
  EXPECT_EQ(kind("folder"), TRouteFileLook::Folder);
  EXPECT_EQ(kind("to-folder"), TRouteFileLook::Folder);
  // The identity is the file's, whichever name reached it.
  EXPECT_EQ(LookAtRouteFile((dir / "to-file").string()).Identity,
            LookAtRouteFile((dir / "file").string()).Identity);
  // Where no file is yet, the identity is that of the name writing would create.
  EXPECT_EQ(LookAtRouteFile((dir / "to-nothing").string()).Identity,
            LookAtRouteFile((dir / "missing").string()).Identity);
  EXPECT_EQ(LookAtRouteFile((dir / "missing").string()).Identity,
            LookAtRouteFile(dir.Path.string() + "//folder/../missing").Identity);
  EXPECT_NE(LookAtRouteFile((dir / "none.rte").string()).Identity,
            LookAtRouteFile((dir / "missing").string()).Identity);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", dir / "to-fifo");
  EXPECT_EQ(kind("fifo"), TRouteFileLook::Special);
  EXPECT_EQ(kind("to-fifo"), TRouteFileLook::Special);
  for (const char* name : {"folder", "to-folder"}) {
    const std::string path = (dir / name).string();
    EXPECT_EQ(ErrorOf([&] { ReplaceFileWithLines(Lines({"x"}), path); }),
              "cannot write " + path + ": a folder has that name");
  }
  EXPECT_TRUE(fs::is_symlink(dir / "to-folder"));
  EXPECT_EQ(NamesIn(dir / "folder"), Names{});
}

// What Commit made of each file: "" in place, "kept", or the error.
Names OutcomesOf(const std::vector<TWriteGroup::TOutcome>& outcomes) {
  Names texts;
  for (const TWriteGroup::TOutcome& outcome : outcomes)
    texts.push_back(outcome.Kept ? "kept" : outcome.Error);
  return texts;
}

// A new file gets its name only at Commit, and only while nothing stands there: a file or a link
// (even one to nothing) that appeared after the look is replaced only when the question allows.
TEST(TWriteGroup, ANewFileNeverReplacesWhatAppearedAtItsNameUnasked) {
  TTempFolder dir;
  const std::string taken = (dir / "ROUTE.rte").string(), link = (dir / "LINK.rte").string(),
                    fresh = (dir / "FRESH.rte").string();
  TWriteGroup group;
  group.Create(Lines({"new"}), taken);
  group.Create(Lines({"other"}), link);
  group.Create(Lines({"fresh"}), fresh);
  for (const std::string& name : NamesIn(dir.Path))  // nothing has its name before Commit
    EXPECT_EQ(name.rfind(".skarvel-", 0), 0u) << name;
  WriteBytes(dir / "ROUTE.rte", "theirs");
  fs::create_symlink("missing", dir / "LINK.rte");
  std::vector<std::pair<std::size_t, bool>> asked;
  EXPECT_EQ(OutcomesOf(group.Commit([&](std::size_t file, bool moreAsked) {
              asked.emplace_back(file, moreAsked);
              return file == 1;  // the link's file is created, ROUTE.rte kept
            })),
            (Names{"kept", "", ""}));
  EXPECT_EQ(asked, (std::vector<std::pair<std::size_t, bool>>{{0, true}, {1, false}}));
  EXPECT_EQ(ReadBytes(taken), "theirs");
  EXPECT_EQ(ReadBytes(dir / "missing"), "other\r\n");
  EXPECT_EQ(ReadBytes(fresh), "fresh\r\n");
  EXPECT_TRUE(fs::is_symlink(dir / "LINK.rte"));
  EXPECT_EQ(NamesIn(dir.Path), (Names{"FRESH.rte", "LINK.rte", "ROUTE.rte", "missing"}));

  // Without a question, nothing is replaced.
  group.Create(Lines({"new"}), taken);
  EXPECT_EQ(OutcomesOf(group.Commit()), Names{"kept"});
  EXPECT_EQ(ReadBytes(taken), "theirs");
  EXPECT_EQ(NamesIn(dir.Path), (Names{"FRESH.rte", "LINK.rte", "ROUTE.rte", "missing"}));
}

// A link at the route name stays; the file it names gets the new text, as in an editor.
TEST(RouteFileWriting, ThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
  TTempFolder dir;
  fs::create_directory(dir / "real");
  WriteBytes(dir / "real" / "ROUTE.rte", "old\r\n");
  fs::permissions(dir / "real" / "ROUTE.rte", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/ROUTE.rte", dir / "LINK.rte");
  fs::create_symlink("LINK.rte", dir / "CHAIN.rte");  // a link to a link
  fs::create_symlink("real/NEW.rte", dir / "DANGLING.rte");

  ReplaceFileWithLines(Lines({"new"}), (dir / "CHAIN.rte").string());
  ReplaceFileWithLines(Lines({"created"}), (dir / "DANGLING.rte").string());

  EXPECT_TRUE(fs::is_symlink(dir / "LINK.rte"));
  EXPECT_TRUE(fs::is_symlink(dir / "CHAIN.rte"));
  EXPECT_TRUE(fs::is_symlink(dir / "DANGLING.rte"));
  EXPECT_EQ(ReadBytes(dir / "real" / "ROUTE.rte"), "new\r\n");
  EXPECT_EQ(ReadBytes(dir / "real" / "NEW.rte"), "created\r\n");
  EXPECT_EQ(fs::status(dir / "real" / "ROUTE.rte").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(NamesIn(dir.Path), (Names{"CHAIN.rte", "DANGLING.rte", "LINK.rte", "real"}));
  EXPECT_EQ(NamesIn(dir / "real"), (Names{"NEW.rte", "ROUTE.rte"}));
}

TEST(TWriteGroup, AFailureFailsOnlyItsFileAndLeavesNoTemporary) {
  TTempFolder dir;
  for (const char* name : {"A.rte", "B.rte", "C.rte"}) WriteBytes(dir / name, "old");
  fs::create_directory(dir / "gone");
  WriteBytes(dir / "gone" / "D.rte", "old");
  TWriteGroup group;
  group.Replace(Lines({"a"}), (dir / "A.rte").string());
  group.Replace(Lines({"b"}), (dir / "B.rte").string());
  group.Replace(Lines({"c"}), (dir / "C.rte").string());
  group.Replace(Lines({"d"}), (dir / "gone" / "D.rte").string());
  EXPECT_FALSE(group.Full());
  // Between writing and renaming, B becomes a folder and D's folder disappears.
  fs::remove(dir / "B.rte");
  fs::create_directory(dir / "B.rte");
  fs::remove_all(dir / "gone");
  EXPECT_EQ(
      OutcomesOf(group.Commit()),
      (Names{"", "cannot write " + (dir / "B.rte").string() + ": a folder has that name", "",
             "cannot write " + (dir / "gone" / "D.rte").string() + ": the folder does not exist"}));
  EXPECT_EQ(ReadBytes(dir / "A.rte"), "a\r\n");
  EXPECT_EQ(ReadBytes(dir / "C.rte"), "c\r\n");
  EXPECT_EQ(NamesIn(dir.Path), (Names{"A.rte", "B.rte", "C.rte"}));
  EXPECT_EQ(NamesIn(dir / "B.rte"), Names{});
  EXPECT_EQ(OutcomesOf(group.Commit()), Names{});  // a committed group starts empty

  // A group never committed leaves the old files and nothing else.
  {
    TWriteGroup dropped;
    dropped.Replace(Lines({"x"}), (dir / "A.rte").string());
    dropped.Create(Lines({"x"}), (dir / "NEW.rte").string());
  }
  EXPECT_EQ(ReadBytes(dir / "A.rte"), "a\r\n");
  EXPECT_EQ(NamesIn(dir.Path), (Names{"A.rte", "B.rte", "C.rte"}));
}

// Temporaries that an ended run left are removed by the next look into their folder, however
// young: the lock and the writer's process tell, never the age. A temporary a running program
// holds, one whose writer lives, and any name that only looks like ours stay, however old.
TEST(LookAtRouteFile, RemovesExactlyTheTemporariesOfEndedRuns) {
  TTempFolder dir;
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string dead = std::to_string(ended), alive = std::to_string(::getpid());
  const Names stale{".skarvel-" + dead + "-0.tmp", ".skarvel-" + dead + "-3.tmp"};
  const Names kept{".skarvel-" + alive + "-1.tmp",  // its writer lives: maybe not locked yet
                   ".skarvel-" + dead + "-1.tmp",   // held, as a running program holds its own
                   ".skarvel-u" + dead + "-2.tmp",
                   ".skarvel-user-notes.tmp",
                   ".skarvel-backup.tmp",
                   ".skarvel-12-.tmp",
                   ".skarvel--1.tmp",
                   ".skarvel-notes.txt",
                   "skarvel-34-2.tmp"};
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const Names& names : {stale, kept})
    for (const std::string& name : names) {
      WriteBytes(dir / name, "partial");
      fs::last_write_time(dir / name, old);
    }
  fs::last_write_time(dir / stale[0], fs::file_time_type::clock::now());  // young, yet stale
  const int held = ::open((dir / kept[1]).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  EXPECT_EQ(LookAtRouteFile((dir / "ROUTE.rte").string()).Kind, TRouteFileLook::Nothing);
  ::close(held);
  Names expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(dir.Path), expected);
}

// A line list written with the route writing steps and read back as a plan, byte for byte.
class LinesThroughFiles : public ::testing::Test {
 protected:
  test::TTempFolder Folder;
  const fs::path& Dir = Folder.Path;
};

TEST_F(LinesThroughFiles, WrittenThenLoadedKeepsEveryByte) {
  TLineList list;
  list.Add("\xC4\xD6\xDC caf\xE9");  // 8-bit text, no code page conversion
  list.Add("");
  list.Add("x=1");
  const fs::path path = Dir / "out.rte";
  ReplaceFileWithLines(list, path.string());
  EXPECT_EQ(ReadBytes(path), "\xC4\xD6\xDC caf\xE9\r\n\r\nx=1\r\n");

  TLineList loaded;
  loaded.Add("old content");
  LoadFromFile(loaded, path.string());
  EXPECT_EQ(LinesOf(loaded), LinesOf(list));

  // Replacing an existing, longer file leaves nothing of it behind.
  TLineList shorter;
  shorter.Add("y");
  ReplaceFileWithLines(shorter, path.string());
  EXPECT_EQ(ReadBytes(path), "y\r\n");
}

TEST_F(LinesThroughFiles, FailuresNameTheFileAndTheReason) {
  TLineList list;
  const std::string missing = (Dir / "missing.pln").string();
  try {
    LoadFromFile(list, missing);
    FAIL();
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot open " + missing + ": the file does not exist");
  }
  EXPECT_THROW(LoadFromFile(list, Dir.string()), EFileError);  // a folder is no plan
  EXPECT_THROW(ReplaceFileWithLines(list, (Dir / "no" / "such" / "x.rte").string()), EFileError);
  EXPECT_THROW(ReplaceFileWithLines(list, Dir.string()), EFileError);  // a folder is at the path
}

TEST_F(LinesThroughFiles, EmptyFileGivesNoLines) {
  const fs::path path = Dir / "empty.pln";
  std::ofstream(path).close();
  TLineList list;
  list.Add("stale");
  LoadFromFile(list, path.string());
  EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace skarvel
