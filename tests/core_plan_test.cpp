// Telling XML plans from key=value plans, and the key=value path through the bytes entry point.
#include <string>

#include <gtest/gtest.h>

#include "core/convert.h"
#include "core/errors.h"
#include "core/plan.h"
#include "line_text.h"
#include "test_files.h"

namespace skarvel {
namespace {

using test::ReadBytes;

TEST(IsXmlPlan, FirstCharacterAfterByteOrderMarkAndXmlSpaceDecides) {
  struct TCase {
    std::string Bytes;
    bool Xml;
  };
  const TCase cases[] = {
      {"<?xml version=\"1.0\"?>", true},
      {" \t\r\n<SimBase.Document>", true},
      {"\xEF\xBB\xBF<?xml", true},
      {"\xEF\xBB\xBF\r\n  <x", true},
      {std::string("\xFF\xFE<\0?\0", 6), true},
      {std::string("\xFF\xFE \0\n\0<\0", 8), true},
      {std::string("\xFE\xFF\0<\0?", 6), true},
      {std::string("\xFE\xFF\0\t\0<", 6), true},
      {"", false},
      {"\xEF\xBB\xBF", false},
      {"[flightplan]\r\n<x", false},
      {"AppVersion=8.0.0", false},
      {"\v<x", false},                              // not XML white space
      {"\xC2\xA0<x", false},                        // nor is a no-break space
      {std::string("\xFF\xFE\x3C\x01", 4), false},  // U+013C, not "<"
      {std::string("\xFE\xFF<\0", 4), false},       // big-endian: "<" is 00 3C
      {std::string("\0<", 2), false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsXmlPlan(c.Bytes), c.Xml) << ::testing::PrintToString(c.Bytes);
}

TEST(ConvertPlanBytes, KeyValuePlanGivesWhatItsLinesGive) {
  const std::string bytes = ReadBytes(SKARVEL_SAMPLES "/EDDM-LOWW.pln");
  TLineList lines, viaLines, viaBytes;
  lines.SetText(bytes);
  ASSERT_TRUE(ConvertPlan(lines, viaLines));
  ASSERT_TRUE(ConvertPlanBytes(bytes, viaBytes));
  EXPECT_EQ(test::TextOf(viaBytes), test::TextOf(viaLines));
  EXPECT_EQ(test::TextOf(viaBytes), ReadBytes(SKARVEL_TEST_DATA "/EDDM-LOWW.rte"));

  TLineList tooFew;
  EXPECT_FALSE(ConvertPlanBytes("waypoint.0=EDDM, A\r\n", tooFew));
  EXPECT_EQ(test::TextOf(tooFew), "Converted by Skarvel\r\n\r\n");
}

}  // namespace
}  // namespace skarvel
