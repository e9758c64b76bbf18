// Version information: our own program's, linked in as data, and the reader of executable files
// that compares it with the Windows builds, on real executables and PE/ELF files made here
// around hand-built version blocks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/versioninfo.h"
#include "platform/version.h"
#include "skarvel_version.h"
#include "test_files.h"
#include "tools/exeversion.h"

namespace skarvel {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> LinesOf(const TLineList& list) { return {list.begin(), list.end()}; }

// The lines of an executable file, as our reader of PE and ELF files gives them.
std::vector<std::string> ReadLines(const std::string& path) {
  TLineList lines;
  tools::ReadExecutableVersionInfo(path, lines);
  return LinesOf(lines);
}

const std::vector<std::string> kOwnLines = {
    "CompanyName=" SKARVEL_COMPANY_NAME,
    "FileDescription=",
    "FileVersion=" SKARVEL_FILE_VERSION,
    "InternalName=" SKARVEL_INTERNAL_NAME,
    "LegalCopyright=" SKARVEL_COPYRIGHT,
    "LegalTradeMarks=",
    "OriginalFilename=",
    "ProductName=" SKARVEL_PRODUCT_NAME,
    "ProductVersion=" SKARVEL_PRODUCT_VERSION,
    "Comments=" SKARVEL_COMMENTS,
    "Language:English (United States)",
};

// ---- version blocks, built node by node --------------------------------------------------

void Put16(std::string& b, std::uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void Pad4(std::string& b) {
  while (b.size() % 4) b += '\0';
}
std::string Utf16(std::u16string_view text) {
  std::string b;
  for (char16_t c : text) Put16(b, c);
  return b;
}

// wLength, wValueLength, wType, key, padding, value, padding, children.
std::string Node(std::u16string_view key, bool text, const std::string& value,
                 std::uint32_t valueLength, const std::vector<std::string>& children = {}) {
  std::string b(6, '\0');
  b += Utf16(key);
  Put16(b, 0);
  Pad4(b);
  b += value;
  for (const std::string& child : children) {
    Pad4(b);
    b += child;
  }
  b[0] = static_cast<char>(b.size() & 0xFF);
  b[1] = static_cast<char>(b.size() >> 8);
  b[2] = static_cast<char>(valueLength & 0xFF);
  b[3] = static_cast<char>(valueLength >> 8);
  b[4] = text ? 1 : 0;
  return b;
}

std::string Value(std::u16string_view key, std::u16string_view value) {
  return Node(key, true, Utf16(value) + std::string(2, '\0'),
              static_cast<std::uint32_t>(value.size() + 1));
}

std::string Table(std::u16string_view key, const std::vector<std::string>& values) {
  return Node(key, false, "", 0, values);
}

std::string Translations(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& entries) {
  std::string value;
  for (const auto& [language, codePage] : entries) {
    Put16(value, language);
    Put16(value, codePage);
  }
  return Node(u"VarFileInfo", false, "", 0,
              {Node(u"Translation", false, value, static_cast<std::uint32_t>(value.size()))});
}

std::string Block(const std::vector<std::string>& tables, const std::string& varFileInfo) {
  std::string fixed;
  Put32(fixed, 0xFEEF04BD);
  Put32(fixed, 0x00010000);
  for (int i = 0; i < 11; ++i) Put32(fixed, i < 4 ? 0x00010001 : 0);
  std::vector<std::string> children = {Node(u"StringFileInfo", false, "", 0, tables)};
  if (!varFileInfo.empty()) children.push_back(varFileInfo);
  return Node(u"VS_VERSION_INFO", false, fixed, 52, children);
}

std::string SimpleBlock(std::u16string_view fileVersion) {
  return Block({Table(u"040904E4", {Value(u"FileVersion", fileVersion)})},
               Translations({{0x0409, 0x04E4}}));
}

// ---- executables around a block ------------------------------------------------------------

// A PE32 or PE32+ image with one section, .rsrc, holding a resource of the given type, name 1,
// language 0x0409. The block is the very last bytes of the file.
std::string PeImage(const std::string& block, bool plus, std::uint32_t type = 16) {
  const std::uint32_t optionalSize = plus ? 240 : 224, rva = 0x1000, raw = 0x200;
  std::string rsrc;
  const auto directory = [&](std::uint32_t id, std::uint32_t target) {
    Put32(rsrc, 0);
    Put32(rsrc, 0);
    Put16(rsrc, 0);
    Put16(rsrc, 0);
    Put16(rsrc, 0);
    Put16(rsrc, 1);  // no named entries, one id entry
    Put32(rsrc, id);
    Put32(rsrc, target);
  };
  directory(type, 0x80000000 | 0x18);
  directory(1, 0x80000000 | 0x30);
  directory(0x0409, 0x48);
  Put32(rsrc, rva + 0x58);
  Put32(rsrc, static_cast<std::uint32_t>(block.size()));
  Put32(rsrc, 0);
  Put32(rsrc, 0);
  rsrc.resize(0x58, '\0');
  rsrc += block;

  std::string pe(0x40, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  pe[0x3C] = 0x40;
  pe += std::string("PE\0\0", 4);
  Put16(pe, plus ? 0x8664 : 0x14C);
  Put16(pe, 1);  // machine, one section
  Put32(pe, 0);
  Put32(pe, 0);
  Put32(pe, 0);
  Put16(pe, optionalSize);
  Put16(pe, 0x0102);
  std::string optional(optionalSize, '\0');
  optional[0] = 0x0B;
  optional[1] = plus ? 0x02 : 0x01;
  const std::size_t directories = plus ? 112 : 96;
  optional[directories - 4] = 16;  // NumberOfRvaAndSizes
  std::string entry;
  Put32(entry, rva);
  Put32(entry, static_cast<std::uint32_t>(rsrc.size()));
  optional.replace(directories + 16, 8, entry);
  pe += optional;
  std::string section = std::string(".rsrc\0\0\0", 8);
  Put32(section, static_cast<std::uint32_t>(rsrc.size()));
  Put32(section, rva);
  Put32(section, static_cast<std::uint32_t>(rsrc.size()));
  Put32(section, raw);
  section.resize(40, '\0');
  pe += section;
  pe.resize(raw, '\0');
  return pe + rsrc;
}

// A little-endian ELF64 file with the block in a section of the given name.
std::string ElfImage(const std::string& block, const std::string& name = ".skarvel_version") {
  const std::string names = std::string("\0", 1) + name + '\0' + ".shstrtab" + '\0';
  std::string elf =
      "\x7F"
      "ELF";
  elf += '\x02';
  elf += '\x01';
  elf += '\x01';
  elf.resize(0x40, '\0');
  const std::uint64_t dataAt = 0x40, namesAt = dataAt + block.size(),
                      tableAt = (namesAt + names.size() + 7) / 8 * 8;
  std::string header;
  Put32(header, static_cast<std::uint32_t>(tableAt));
  Put32(header, 0);
  elf.replace(0x28, 8, header);
  elf[0x3A] = 0x40;
  elf[0x3C] = 3;
  elf[0x3E] = 2;  // entry size, three sections, names in 2
  elf += block + names;
  elf.resize(tableAt, '\0');
  const auto section = [&](std::uint32_t nameAt, std::uint32_t type, std::uint64_t at,
                           std::uint64_t size) {
    std::string s;
    Put32(s, nameAt);
    Put32(s, type);
    s.resize(0x18, '\0');
    Put32(s, static_cast<std::uint32_t>(at));
    Put32(s, 0);
    Put32(s, static_cast<std::uint32_t>(size));
    Put32(s, 0);
    s.resize(0x40, '\0');
    elf += s;
  };
  section(0, 0, 0, 0);
  section(1, 1, dataAt, block.size());
  section(static_cast<std::uint32_t>(name.size() + 2), 3, namesAt, names.size());
  return elf;
}

class VersionFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes, const std::string& name = "file.exe") {
    const std::string path = (Dir / name).string();
    test::WriteBytes(path, bytes);
    return path;
  }
  std::vector<std::string> LinesOfBytes(const std::string& bytes) {
    return ReadLines(Write(bytes));
  }
  test::TTempFolder Dir;
};

// ---- our own executables -------------------------------------------------------------------

TEST(OwnExecutable, CarriesTheElevenLinesAfterWhatTheListHeld) {
  TLineList lines;
  lines.Add("kept");
  ReadVersionInfo("/proc/self/exe", lines);
  std::vector<std::string> expected = {"kept"};
  expected.insert(expected.end(), kOwnLines.begin(), kOwnLines.end());
  EXPECT_EQ(LinesOf(lines), expected);
  EXPECT_EQ(GetFileVersion("/proc/self/exe"), SKARVEL_FILE_VERSION);
  // Under its real name too; and the block in the file's section reads the same.
  EXPECT_EQ(GetFileVersion(fs::read_symlink("/proc/self/exe").string()), SKARVEL_FILE_VERSION);
  EXPECT_EQ(ReadLines("/proc/self/exe"), kOwnLines);
}

TEST_F(VersionFile, OnlyTheRunningProgramHasVersionInformation) {
  // A copy of our own executable is another file: the program reads no file for its version.
  const std::string copy = (Dir / "copy").string();
  fs::copy_file("/proc/self/exe", copy);
  std::uint32_t handle = 7;
  for (const std::string& path : {copy, Dir.Path.string(), (Dir / "missing").string()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(platform::GetFileVersionInfoSizeA(path.c_str(), &handle), 0u);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(GetFileVersion(path), "");
  }
  EXPECT_EQ(ReadLines(copy), kOwnLines);  // the file reader finds the block in the copy
}

// The Windows builds, named by the Windows CI stage in SKARVEL_WINDOWS_EXES (colon-separated).
TEST(WindowsExecutables, GiveTheSameLinesAndBlockAsOurOwn) {
  const char* list = std::getenv("SKARVEL_WINDOWS_EXES");
  if (!list || !*list) GTEST_SKIP() << "SKARVEL_WINDOWS_EXES not set";
  // Ours is the block the program links in, as the version operations hand it out.
  std::uint32_t handle = 0;
  std::vector<unsigned char> buffer(platform::GetFileVersionInfoSizeA("/proc/self/exe", &handle));
  ASSERT_FALSE(buffer.empty());
  ASSERT_TRUE(platform::GetFileVersionInfoA("/proc/self/exe", handle,
                                            static_cast<std::uint32_t>(buffer.size()),
                                            buffer.data()));
  // The block itself is the first wLength bytes; the rest is room for 8-bit copies.
  const std::string own(buffer.begin(), buffer.begin() + (buffer[0] | buffer[1] << 8));
  const auto blockOf = [](const std::string& path) {
    const std::string file = test::ReadBytes(path);
    const std::optional<std::string_view> block = tools::FindVersionBlock(file);
    return block ? std::string(*block) : std::string();
  };
  std::string rest = list;
  while (!rest.empty()) {
    const std::string path = rest.substr(0, rest.find(':'));
    rest.erase(0, std::min(rest.size(), path.size() + 1));
    SCOPED_TRACE(path);
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(ReadLines(path), kOwnLines);
    EXPECT_EQ(blockOf(path), own);
  }
}

// ---- crafted blocks ------------------------------------------------------------------------

TEST_F(VersionFile, PeAndElfFilesCarryingABlockGiveTheirValues) {
  const std::string block = SimpleBlock(u"2.3.4.5");
  for (const std::string& file : {PeImage(block, false), PeImage(block, true), ElfImage(block)}) {
    const std::vector<std::string> lines = LinesOfBytes(file);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "CompanyName=");
    EXPECT_EQ(lines[2], "FileVersion=2.3.4.5");
    EXPECT_EQ(lines[10], "Language:English (United States)");
  }
}

TEST_F(VersionFile, TheFirstTranslationChoosesTableAndLanguage) {
  const std::string block = Block({Table(u"040904E4", {Value(u"FileVersion", u"english")}),
                                   Table(u"040704B0", {Value(u"FileVersion", u"german")})},
                                  Translations({{0x0407, 0x04B0}, {0x0409, 0x04E4}}));
  const std::vector<std::string> lines = LinesOfBytes(PeImage(block, false));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[2], "FileVersion=german");
  EXPECT_EQ(lines[10], "Language:German (Germany)");
}

TEST_F(VersionFile, IdentifiersWithTheTopBitSetGiveFourUppercaseDigits) {
  // The table key must be found as "FFFF8000"; an unknown language gets our fallback name.
  const std::string block = Block({Table(u"FFFF8000", {Value(u"FileVersion", u"top")})},
                                  Translations({{0xFFFF, 0x8000}}));
  const std::vector<std::string> lines = LinesOfBytes(PeImage(block, true));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[2], "FileVersion=top");
  EXPECT_EQ(lines[10], "Language:Language 0xFFFF");
}

TEST_F(VersionFile, ValuesKeepEqualsSignsAndNamesMatchInAnyCase) {
  const std::string block =
      Block({Table(u"040904e4", {Value(u"fileversion", u"1.0=beta=2"),
                                 Value(u"LegalTrademarks", u"TM"), Value(u"ProductName", u"")})},
            Translations({{0x0409, 0x04E4}}));
  const std::string path = Write(ElfImage(block));
  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[2], "FileVersion=1.0=beta=2");
  EXPECT_EQ(lines[5], "LegalTradeMarks=TM");
  EXPECT_EQ(lines[7], "ProductName=");
  EXPECT_EQ(lines[9], "Comments=");  // not in the table
}

TEST_F(VersionFile, TextsComeOutInWindows1252) {
  const std::string block = SimpleBlock(u"Sk\u00E4rvel \u20AC \u0416");
  const std::vector<std::string> lines = LinesOfBytes(PeImage(block, false));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[2], "FileVersion=Sk\xE4rvel \x80 ?");
}

TEST_F(VersionFile, FilesWithoutAUsableBlockGiveNothing) {
  const std::string good = SimpleBlock(u"1");
  std::string badRoot = good;
  badRoot[6] = 'X';  // the root's key is no longer VS_VERSION_INFO
  std::string tooLong = good;
  tooLong[1] = static_cast<char>(tooLong[1] + 1);  // the root claims more than there is
  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"text", "FileVersion=2.3.4.5\r\n"},
      {"no RT_VERSION", PeImage(good, false, 3)},
      {"other ELF section", ElfImage(good, ".data")},
      {"no translation",
       PeImage(Block({Table(u"040904E4", {Value(u"FileVersion", u"1")})}, ""), false)},
      {"empty translation", PeImage(Block({Table(u"040904E4", {})}, Translations({})), true)},
      {"root key", PeImage(badRoot, false)},
      {"root length", ElfImage(tooLong)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TLineList lines;
    lines.Add("kept");
    tools::ReadExecutableVersionInfo(Write(bytes), lines);
    EXPECT_EQ(LinesOf(lines), std::vector<std::string>{"kept"});
  }
  EXPECT_EQ(ReadLines((Dir / "missing.exe").string()), std::vector<std::string>{});
  EXPECT_EQ(ReadLines(Dir.Path.string()), std::vector<std::string>{});
}

TEST_F(VersionFile, EveryTruncationGivesNothing) {
  const std::string block = SimpleBlock(u"2.3.4.5");
  for (const std::string& file : {PeImage(block, false), ElfImage(block)}) {
    ASSERT_EQ(LinesOfBytes(file).size(), 11u);
    for (std::size_t length = 0; length < file.size(); ++length)
      ASSERT_EQ(LinesOfBytes(file.substr(0, length)), std::vector<std::string>{}) << length;
  }
}

TEST_F(VersionFile, CorruptNodeLengthsLoseOnlyWhatTheyCover) {
  // A broken string table or value node loses its text and nothing else: the translation, a
  // sibling of the table, still names the language. A value longer than its node ends with it.
  const std::string good = SimpleBlock(u"2.3.4.5");
  const std::size_t table = good.find(Utf16(u"040904E4")) - 6;
  const std::size_t value = good.find(Utf16(u"FileVersion")) - 6;
  const struct {
    std::size_t At;
    std::uint16_t Length;
    const char* FileVersion;
  } cases[] = {
      {table, 0, ""},                  // a zero-length node
      {table, 5, ""},                  // shorter than a node header
      {table, 0x7FFF, ""},             // beyond its parent
      {value, 0, ""},                  // the value's node is empty
      {value + 2, 0x7FFF, "2.3.4.5"},  // the value claims more than its node holds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.At << " " << c.Length);
    std::string block = good;
    block[c.At] = static_cast<char>(c.Length & 0xFF);
    block[c.At + 1] = static_cast<char>(c.Length >> 8);
    const std::vector<std::string> expected = {
        "CompanyName=",
        "FileDescription=",
        std::string("FileVersion=") + c.FileVersion,
        "InternalName=",
        "LegalCopyright=",
        "LegalTradeMarks=",
        "OriginalFilename=",
        "ProductName=",
        "ProductVersion=",
        "Comments=",
        "Language:English (United States)",
    };
    EXPECT_EQ(LinesOfBytes(PeImage(block, true)), expected);
  }
}

// ---- the platform operations themselves -------------------------------------------------------

TEST(VersionOperations, LanguageNamesAndTheirBuffer) {
  EXPECT_EQ(GetLanguageName(0x0409), "English (United States)");
  EXPECT_EQ(GetLanguageName(0x0407), "German (Germany)");
  EXPECT_EQ(GetLanguageName(0x1234), "Language 0x1234");
  char name[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(platform::VerLanguageNameA(0x0409, name, sizeof name), 4u);
  EXPECT_STREQ(name, "Engl");
}

TEST(VersionOperations, AnUnreadableBlockLeavesAnEmptyBufferThatAnswersNothing) {
  std::uint32_t handle = 7;
  const std::uint32_t size = platform::GetFileVersionInfoSizeA("/proc/self/exe", &handle);
  EXPECT_EQ(handle, 0u);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> buffer(size, 0xAA);
  // One byte short of the room the block needs.
  EXPECT_FALSE(platform::GetFileVersionInfoA("/proc/self/exe", 0, size - 1, buffer.data()));
  void* value = nullptr;
  std::uint32_t length = 0;
  EXPECT_FALSE(platform::VerQueryValueA(buffer.data(), "\\", &value, &length));
  EXPECT_TRUE(platform::GetFileVersionInfoA("/proc/self/exe", 0, size, buffer.data()));
  ASSERT_TRUE(platform::VerQueryValueA(buffer.data(), "\\", &value, &length));
  ASSERT_EQ(length, 52u);  // the fixed part: signature, structure version, file version
  const auto* fixed = static_cast<const unsigned char*>(value);
  EXPECT_EQ(std::vector<unsigned char>(fixed, fixed + 4),
            (std::vector<unsigned char>{0xBD, 0x04, 0xEF, 0xFE}));
  // The file version as two little-endian double words, major.minor then patch.tweak.
  const unsigned version[] = {SKARVEL_FILE_VERSION_COMMAS};
  std::vector<unsigned char> expected;
  for (const unsigned part : {version[1], version[0], version[3], version[2]}) {
    expected.push_back(static_cast<unsigned char>(part & 0xFF));
    expected.push_back(static_cast<unsigned char>(part >> 8));
  }
  EXPECT_EQ(std::vector<unsigned char>(fixed + 8, fixed + 16), expected);
}

}  // namespace
}  // namespace skarvel
