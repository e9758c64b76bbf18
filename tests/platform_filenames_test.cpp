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

}  // namespace
}  // namespace skarvel
