// The line list: splitting, joining, key lookup.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/linelist.h"
#include "line_text.h"

namespace skarvel {
namespace {

using test::LinesOf;

TLineList FromText(std::string_view bytes) {
  TLineList list;
  list.SetText(bytes);
  return list;
}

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
  EXPECT_EQ(test::TextOf(list), "");
  list.Add("a");
  list.Add("");
  list.Add("b\nc\r");
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(test::TextOf(list), "a\r\n\r\nb\nc\r\r\n");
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
  EXPECT_EQ(written, test::TextOf(list));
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

}  // namespace
}  // namespace skarvel
