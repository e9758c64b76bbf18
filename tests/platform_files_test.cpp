// Replacing a file only with a complete one, and telling files from folders.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/linelist.h"
#include "platform/files.h"
#include "test_files.h"

namespace skarvel {
namespace {

using testing::Joined;
using testing::NamesIn;
using testing::ReadBytes;
using testing::TTempFolder;
using testing::WriteBytes;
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
  // BOM, NUL, lone CR, bytes above 127: a plan's bytes reach the reader untouched.
  const std::string bytes("\xEF\xBB\xBF<a>\0b\rc\xB0\r\n", 14);
  WriteBytes(dir / "plan.pln", bytes);
  EXPECT_EQ(ReadPlanFile((dir / "plan.pln").string()), bytes);
  WriteBytes(dir / "empty.pln", "");
  EXPECT_EQ(ReadPlanFile((dir / "empty.pln").string()), "");
  const std::string missing = (dir / "missing.pln").string();
  EXPECT_EQ(ErrorOf([&] { ReadPlanFile(missing); }),
            "cannot open " + missing + ": the file does not exist");
  EXPECT_NE(ErrorOf([&] { ReadPlanFile(dir.Path.string()); }), "no error");  // a folder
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

TEST(ReplaceFileWithLines, WritesANewFileAndReplacesAnOldOneWhole) {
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

TEST(ReplaceFileWithLines, FailuresNameTheFileAndAReasonAndLeaveNothingBehind) {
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

TEST(ReplaceFileWithLines, WriteErrorKeepsTheOldFileAndLeavesNoTemporary) {
  TTempFolder dir;
  const std::string old = (dir / "OLD.rte").string(), fresh = (dir / "NEW.rte").string();
  WriteBytes(old, "old text\r\n");
  const std::string errors = testing::WithFileSizeLimit(64, [&] {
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

}  // namespace
}  // namespace skarvel
