// The line list: splitting, joining, key lookup, and loading and saving files byte for byte.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/linelist.h"
#include "platform/files.h"
#include "test_files.h"

namespace skarvel {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> LinesOf(const TLineList& list) { return {list.begin(), list.end()}; }

TLineList FromText(std::string_view bytes) {
  TLineList list;
  list.SetText(bytes);
  return list;
}

using test::ReadBytes;

class LineListFile : public ::testing::Test {
 protected:
  test::TTempFolder Folder;
  const fs::path& Dir = Folder.Path;
};

TEST(LineList, SplitsAtEveryKindOfBreak) {
  using V = std::vector<std::string>;
  struct Case {
    std::string bytes;
    V lines;
  };
  const Case cases[] = {
      {"", V{}},
      {"a", V{"a"}},
      {"a\r\n", V{"a"}},  // a break at the very end adds no empty line
      {"a\r\nb\nc\rd", V{"a", "b", "c", "d"}},
      {"a\n\rb", V{"a", "", "b"}},  // LF then CR is two breaks
      {"a\r\r\nb", V{"a", "", "b"}},
      {"\n", V{""}},
      {"\r\n\r\n", V{"", ""}},
      {std::string("a\nb\0c\nd", 7), V{"a", "b"}},  // a NUL byte ends the text
      {"\xEF\xBB\xBF"
       "a=1\n",
       V{"\xEF\xBB\xBF"
         "a=1"}},  // no byte-order mark is recognised
      {" x \t\n", V{" x \t"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(FromText(c.bytes)), c.lines) << c.bytes;
}

TEST(LineList, TextEndsEveryLineWithCrLfAndAddNeverSplits) {
  TLineList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("a");
  list.Add("");
  list.Add("b\nc\r");
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\nc\r\r\n");
}

TEST(LineList, WriteTextGivesTheWholeTextInPieces) {
  // Lines around the size of a piece and far beyond it, in every order.
  TLineList list;
  for (std::size_t size : {0, 10, 65534, 65535, 65536, 65537, 3, 200000, 0, 70000, 1})
    list.Add(std::string(size, static_cast<char>('a' + size % 26)));
  std::string written;
  int pieces = 0;
  EXPECT_TRUE(list.WriteText([&](const char* data, std::size_t size) {
    written.append(data, size);
    ++pieces;
    return true;
  }));
  EXPECT_EQ(written, list.Text());
  EXPECT_GT(pieces, 1);

  int calls = 0;
  EXPECT_FALSE(list.WriteText([&](const char*, std::size_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);  // nothing more is offered after a refusal
  EXPECT_TRUE(TLineList().WriteText([](const char*, std::size_t) { return false; }));
}

TEST(LineList, ValueTakesTheFirstMatchIgnoringCaseTrimmingNothing) {
  const TLineList list = FromText(
      "no equals sign\n"
      "Key=first\n"
      "KEY=second\n"
      " key=with blank\n"
      "k=v=w\n"
      "empty=\n"
      "empty=later\n"
      "=nameless\n");
  EXPECT_EQ(list.Value("key"), "first");
  EXPECT_EQ(list.Value(" KEY"), "with blank");
  EXPECT_EQ(list.Value("key "), "");
  EXPECT_EQ(list.Value("k"), "v=w");
  EXPECT_EQ(list.Value("empty"), "");  // present but empty: the first line still wins
  EXPECT_EQ(list.Value("missing"), "");
  EXPECT_EQ(list.Value(""), "nameless");
  EXPECT_EQ(list.Value("no equals sign"), "");
}

TEST_F(LineListFile, WrittenThenLoadedKeepsEveryByte) {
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

TEST_F(LineListFile, FailuresNameTheFileAndTheReason) {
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

TEST_F(LineListFile, EmptyFileGivesNoLines) {
  const fs::path path = Dir / "empty.pln";
  std::ofstream(path).close();
  TLineList list;
  list.Add("stale");
  LoadFromFile(list, path.string());
  EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace skarvel
