// File names on Linux: the output name of a plan, and the parts of a path split at "/".
#include <gtest/gtest.h>

#include "platform/filenames.h"

namespace skarvel {
namespace {

TEST(StripExtension, Table) {
  EXPECT_EQ(StripExtension("KSEA-KPDX.pln"), "KSEA-KPDX");
  EXPECT_EQ(StripExtension("a.b.pln"), "a.b");
  EXPECT_EQ(StripExtension("route"), "route");
  EXPECT_EQ(StripExtension(".pln"), "");
  EXPECT_EQ(StripExtension("old.d\\route"), "old.d\\route");
  EXPECT_EQ(StripExtension(""), "");
  EXPECT_EQ(StripExtension("route."), "route");
  EXPECT_EQ(StripExtension("c:a.pln"), "c:a");  // ":" ends no scan
}

TEST(FileNameParts, SplitAtSlashOnly) {
  // Only "/" separates here: the backslash and ":" are ordinary characters of a name.
  EXPECT_EQ(StripExtension("old.d/route"), "old.d/route");

  EXPECT_EQ(ExtractFileExt("/in/ROUTE.PLN"), ".PLN");
  EXPECT_EQ(ExtractFileExt("/in/a.b.pln"), ".pln");
  EXPECT_EQ(ExtractFileExt("/in/.pln"), ".pln");
  EXPECT_EQ(ExtractFileExt("/in.d/route"), "");
  EXPECT_EQ(ExtractFileExt("/in/x.pln/"), "");
  EXPECT_EQ(ExtractFileExt("route"), "");
  EXPECT_EQ(ExtractFileExt("a\\b.pln"), ".pln");  // the backslash is an ordinary character here

  EXPECT_EQ(ExtractFileName("/in/ROUTE.pln"), "ROUTE.pln");
  EXPECT_EQ(ExtractFileName("ROUTE.pln"), "ROUTE.pln");
  EXPECT_EQ(ExtractFileName("/in/"), "");
  EXPECT_EQ(ExtractFileName("c:\\in\\ROUTE.pln"), "c:\\in\\ROUTE.pln");

  EXPECT_EQ(ExtractFilePath("/in/ROUTE.pln"), "/in/");
  EXPECT_EQ(ExtractFilePath("ROUTE.pln"), "");
  EXPECT_EQ(ExtractFilePath("/ROUTE.pln"), "/");
}

// Route names from company-route files name files on every system alike.
TEST(IsSafeFileName, Table) {
  for (const char* name : {"EDDFLOWW1", "EDDF-LOWW 2", "a.b", "Conakry", "COM0", "LPT", "é"})
    EXPECT_TRUE(IsSafeFileName(name)) << name;
  for (const char* name : {"", ".", "..", "../x", "a/b", "a\\b", "c:x", "a*", "a?", "a|b", "a\"",
                           "<a>", "x.", "x ", "a\tb", "CON", "nul.txt", "com1", "LPT9.rte",
                           "\x1b[31m"})
    EXPECT_FALSE(IsSafeFileName(name)) << name;
  EXPECT_TRUE(IsSafeFileName(std::string(200, 'A')));
  EXPECT_FALSE(IsSafeFileName(std::string(201, 'A')));
}

}  // namespace
}  // namespace skarvel
