// Finding and reading the version block in executable bytes, every offset checked against
// the bytes at hand: a corrupt file finds nothing rather than reading out of bounds.
#include "platform/posix/versionblock.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/text.h"

namespace skarvel::platform {

namespace {

std::uint32_t U16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

std::uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

std::uint64_t U64(std::string_view b, std::size_t at) {
  return U32(b, at) | std::uint64_t{U32(b, at + 4)} << 32;
}

bool Fits(std::string_view b, std::uint64_t at, std::uint64_t length) {
  return at <= b.size() && length <= b.size() - at;
}

constexpr std::uint32_t kSubdirectory = 0x80000000u;

// A PE image's view of one RVA range: the file bytes of the section holding it.
class TPeImage {
 public:
  explicit TPeImage(std::string_view file) : File(file) {}

  bool Parse() {
    if (!Fits(File, 0, 0x40) || File.substr(0, 2) != "MZ") return false;
    const std::uint32_t pe = U32(File, 0x3C);
    if (!Fits(File, pe, 24) || File.substr(pe, 4) != std::string_view("PE\0\0", 4)) return false;
    Sections = U16(File, pe + 6);
    const std::uint32_t optionalSize = U16(File, pe + 20);
    const std::uint64_t optional = std::uint64_t{pe} + 24;
    if (!Fits(File, optional, optionalSize) || optionalSize < 2) return false;
    std::uint64_t directories = 0, count = 0;
    switch (U16(File, optional)) {
      case 0x10B:  // PE32
        if (optionalSize < 96) return false;
        count = U32(File, optional + 92);
        directories = optional + 96;
        break;
      case 0x20B:  // PE32+
        if (optionalSize < 112) return false;
        count = U32(File, optional + 108);
        directories = optional + 112;
        break;
      default:
        return false;
    }
    // The resource table is the third data directory.
    if (count < 3 || directories + 24 > optional + optionalSize) return false;
    ResourceRva = U32(File, directories + 16);
    SectionTable = optional + optionalSize;
    return ResourceRva != 0 && Fits(File, SectionTable, std::uint64_t{Sections} * 40);
  }

  // The file bytes from rva to the end of its section's raw data.
  std::optional<std::string_view> At(std::uint32_t rva) const {
    for (std::uint32_t i = 0; i < Sections; ++i) {
      const std::uint64_t header = SectionTable + std::uint64_t{i} * 40;
      const std::uint32_t address = U32(File, header + 12);
      const std::uint32_t rawSize = U32(File, header + 16);
      const std::uint32_t rawOffset = U32(File, header + 20);
      if (rva < address || rva - address >= rawSize) continue;
      const std::uint64_t offset = std::uint64_t{rawOffset} + (rva - address);
      const std::uint64_t end =
          std::min<std::uint64_t>(std::uint64_t{rawOffset} + rawSize, File.size());
      if (offset >= end) return std::nullopt;
      return File.substr(offset, end - offset);
    }
    return std::nullopt;
  }

  std::uint32_t ResourceRva = 0;

 private:
  std::string_view File;
  std::uint32_t Sections = 0;
  std::uint64_t SectionTable = 0;
};

// One entry of a resource directory at offset dir of the resource section: the entry with the
// given id, or the first entry when id is negative.
std::optional<std::uint32_t> ResourceEntry(std::string_view rsrc, std::uint32_t dir, long id,
                                           bool wantSubdirectory) {
  if (!Fits(rsrc, dir, 16)) return std::nullopt;
  const std::uint32_t entries = U16(rsrc, dir + 12) + U16(rsrc, dir + 14);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = std::uint64_t{dir} + 16 + std::uint64_t{i} * 8;
    if (!Fits(rsrc, entry, 8)) return std::nullopt;
    const std::uint32_t name = U32(rsrc, entry);
    const std::uint32_t target = U32(rsrc, entry + 4);
    if (id >= 0 && ((name & kSubdirectory) || name != static_cast<std::uint32_t>(id))) continue;
    if (((target & kSubdirectory) != 0) != wantSubdirectory) return std::nullopt;
    return target & ~kSubdirectory;
  }
  return std::nullopt;
}

std::optional<std::string_view> FindPeVersionBlock(std::string_view file) {
  TPeImage image(file);
  if (!image.Parse()) return std::nullopt;
  const std::optional<std::string_view> rsrc = image.At(image.ResourceRva);
  if (!rsrc) return std::nullopt;
  // Type RT_VERSION (16), name 1, then whichever language comes first.
  const auto names = ResourceEntry(*rsrc, 0, 16, true);
  const auto languages = names ? ResourceEntry(*rsrc, *names, 1, true) : std::nullopt;
  const auto data = languages ? ResourceEntry(*rsrc, *languages, -1, false) : std::nullopt;
  if (!data || !Fits(*rsrc, *data, 16)) return std::nullopt;
  const std::uint32_t size = U32(*rsrc, *data + 4);
  const std::optional<std::string_view> bytes = image.At(U32(*rsrc, *data));
  if (!bytes || bytes->size() < size) return std::nullopt;
  return bytes->substr(0, size);
}

std::optional<std::string_view> FindElfVersionBlock(std::string_view file) {
  if (!Fits(file, 0, 0x34) ||
      file.substr(0, 4) !=
          "\x7F"
          "ELF" ||
      file[5] != 1)
    return std::nullopt;
  const bool is64 = file[4] == 2;
  if (!is64 && file[4] != 1) return std::nullopt;
  if (is64 && !Fits(file, 0, 0x40)) return std::nullopt;
  const std::uint64_t table = is64 ? U64(file, 0x28) : U32(file, 0x20);
  const std::uint32_t entrySize = U16(file, is64 ? 0x3A : 0x2E);
  const std::uint32_t count = U16(file, is64 ? 0x3C : 0x30);
  const std::uint32_t namesIndex = U16(file, is64 ? 0x3E : 0x32);
  if (entrySize < (is64 ? 0x40u : 0x28u) || namesIndex >= count ||
      !Fits(file, table, std::uint64_t{count} * entrySize))
    return std::nullopt;
  struct TSection {
    std::uint32_t Name, Type;
    std::uint64_t Offset, Size;
  };
  const auto section = [&](std::uint32_t i) {
    const std::uint64_t at = table + std::uint64_t{i} * entrySize;
    return is64 ? TSection{U32(file, at), U32(file, at + 4), U64(file, at + 0x18),
                           U64(file, at + 0x20)}
                : TSection{U32(file, at), U32(file, at + 4), U32(file, at + 0x10),
                           U32(file, at + 0x14)};
  };
  const TSection names = section(namesIndex);
  if (!Fits(file, names.Offset, names.Size)) return std::nullopt;
  const std::string_view nameTable = file.substr(names.Offset, names.Size);
  constexpr std::uint32_t kNoBits = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    const TSection s = section(i);
    if (s.Name >= nameTable.size() || s.Type == kNoBits) continue;
    const std::string_view name = nameTable.substr(s.Name);
    if (name.substr(0, name.find('\0')) != kVersionSectionName) continue;
    if (!Fits(file, s.Offset, s.Size)) return std::nullopt;
    return file.substr(s.Offset, s.Size);
  }
  return std::nullopt;
}

// The value texts are UTF-16 in the block; the A functions hand them out in the ANSI code page,
// which for us is always Windows-1252 (the code page of our string table). A character the
// code page lacks becomes "?", as WideCharToMultiByte's default character.
char ToCp1252(std::uint16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  for (unsigned byte = 0x80; byte < 0xA0; ++byte)
    if (Windows1252Char(static_cast<unsigned char>(byte)) == unit) return static_cast<char>(byte);
  return '?';
}

std::uint16_t FromCp1252(unsigned char c) {
  const char16_t unit = Windows1252Char(c);
  return unit != 0 ? unit : c;
}

std::uint16_t FoldCase(std::uint16_t unit) {
  return unit >= 'a' && unit <= 'z' ? unit - ('a' - 'A') : unit;
}

std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// One node of the VS_VERSIONINFO tree: wLength, wValueLength, wType, the UTF-16 key, padding,
// the value (wValueLength characters for text, bytes otherwise), padding, the children.
struct TNode {
  std::size_t Start = 0, End = 0;
  std::size_t KeyStart = 0, KeyLength = 0;
  std::size_t Value = 0, ValueBytes = 0;
  bool Text = false;
  std::size_t Children = 0;
};

std::optional<TNode> ParseNode(std::string_view block, std::size_t start, std::size_t limit) {
  if (start + 6 > limit) return std::nullopt;
  const std::size_t length = U16(block, start);
  if (length < 6 || start + length > limit) return std::nullopt;
  TNode node;
  node.Start = start;
  node.End = start + length;
  node.KeyStart = start + 6;
  std::size_t at = node.KeyStart;
  while (at + 2 <= node.End && U16(block, at) != 0) at += 2;
  node.KeyLength = (at - node.KeyStart) / 2;
  node.Value = std::min(Align4(at + 2), node.End);
  node.Text = U16(block, start + 4) == 1;
  const std::size_t valueLength = U16(block, start + 2);
  node.ValueBytes = std::min(node.Text ? valueLength * 2 : valueLength, node.End - node.Value);
  node.Children = std::min(Align4(node.Value + node.ValueBytes), node.End);
  return node;
}

bool KeyIs(std::string_view block, const TNode& node, std::string_view name) {
  if (node.KeyLength != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (FoldCase(U16(block, node.KeyStart + 2 * i)) !=
        FoldCase(FromCp1252(static_cast<unsigned char>(name[i]))))
      return false;
  return true;
}

std::optional<TNode> FindChild(std::string_view block, const TNode& parent, std::string_view name) {
  std::size_t at = parent.Children;
  while (at < parent.End) {
    const std::optional<TNode> child = ParseNode(block, at, parent.End);
    if (!child) return std::nullopt;
    if (KeyIs(block, *child, name)) return child;
    at = Align4(child->End);
  }
  return std::nullopt;
}

struct TLanguage {
  std::uint16_t Id;
  const char* Name;
};

// The names Windows gives, for the languages a version resource most often declares.
constexpr TLanguage kLanguages[] = {
    {0x0000, "Language Neutral"},
    {0x0401, "Arabic (Saudi Arabia)"},
    {0x0404, "Chinese (Traditional, Taiwan)"},
    {0x0405, "Czech (Czech Republic)"},
    {0x0406, "Danish (Denmark)"},
    {0x0407, "German (Germany)"},
    {0x0408, "Greek (Greece)"},
    {0x0409, "English (United States)"},
    {0x040A, "Spanish (Spain, Traditional Sort)"},
    {0x040B, "Finnish (Finland)"},
    {0x040C, "French (France)"},
    {0x040D, "Hebrew (Israel)"},
    {0x040E, "Hungarian (Hungary)"},
    {0x0410, "Italian (Italy)"},
    {0x0411, "Japanese (Japan)"},
    {0x0412, "Korean (Korea)"},
    {0x0413, "Dutch (Netherlands)"},
    {0x0414, "Norwegian, Bokm\xE5l (Norway)"},
    {0x0415, "Polish (Poland)"},
    {0x0416, "Portuguese (Brazil)"},
    {0x0419, "Russian (Russia)"},
    {0x041D, "Swedish (Sweden)"},
    {0x041F, "Turkish (Turkey)"},
    {0x0804, "Chinese (Simplified, PRC)"},
    {0x0807, "German (Switzerland)"},
    {0x0809, "English (United Kingdom)"},
    {0x0816, "Portuguese (Portugal)"},
    {0x0C07, "German (Austria)"},
    {0x0C09, "English (Australia)"},
    {0x0C0A, "Spanish (Spain, International Sort)"},
    {0x0C0C, "French (Canada)"},
    {0x1009, "English (Canada)"},
};

}  // namespace

std::optional<std::string_view> FindVersionBlock(std::string_view file) {
  if (auto block = FindPeVersionBlock(file)) return block;
  return FindElfVersionBlock(file);
}

std::uint16_t VersionBlockLength(std::string_view block) {
  static constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";
  if (block.size() < 6) return 0;
  const std::optional<TNode> root = ParseNode(block, 0, block.size());
  if (!root || root->KeyLength != std::size(kRootKey) - 1) return 0;
  for (std::size_t i = 0; i + 1 < std::size(kRootKey); ++i)
    if (U16(block, root->KeyStart + 2 * i) != kRootKey[i]) return 0;
  return static_cast<std::uint16_t>(root->End);
}

bool QueryVersionValue(unsigned char* data, const char* subBlock, void** buffer,
                       std::uint32_t* length) {
  if (buffer) *buffer = nullptr;
  if (length) *length = 0;
  if (!data || !subBlock) return false;
  const std::size_t blockLength = U16(std::string_view(reinterpret_cast<char*>(data), 2), 0);
  const std::string_view block(reinterpret_cast<char*>(data), blockLength);
  std::optional<TNode> node = ParseNode(block, 0, block.size());
  // Path parts are separated by backslashes; empty parts ("\\" alone, doubled separators)
  // name nothing and are passed over.
  std::string_view path(subBlock);
  while (node && !path.empty()) {
    const std::size_t end = std::min(path.find('\\'), path.size());
    if (end > 0) node = FindChild(block, *node, path.substr(0, end));
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  if (!node) return false;
  if (!node->Text) {
    if (buffer) *buffer = data + node->Value;
    if (length) *length = static_cast<std::uint32_t>(node->ValueBytes);
    return true;
  }
  // The 8-bit copy goes into the spare half, at the value's own offset past the block and four
  // bytes; it has room because each UTF-16 character becomes one byte.
  unsigned char* out = data + blockLength + 4 + node->Value;
  const std::size_t room = blockLength - node->Value;
  std::size_t n = 0;
  if (room > 0) {
    for (; n < node->ValueBytes / 2 && n + 1 < room; ++n) {
      const std::uint16_t unit = U16(block, node->Value + 2 * n);
      if (unit == 0) break;
      out[n] = static_cast<unsigned char>(ToCp1252(unit));
    }
    out[n] = 0;
  } else {
    static char empty[1] = {0};
    out = reinterpret_cast<unsigned char*>(empty);
  }
  if (buffer) *buffer = out;
  if (length) *length = static_cast<std::uint32_t>(n + 1);
  return true;
}

std::string LanguageName(std::uint32_t language) {
  for (const TLanguage& known : kLanguages)
    if (known.Id == language) return known.Name;
  // Ours, for identifiers the table lacks: the number itself, so nothing reads as a known name.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string name = "Language 0x";
  for (int shift = 12; shift >= 0; shift -= 4) name += kDigits[(language >> shift) & 0xF];
  return name;
}

}  // namespace skarvel::platform
