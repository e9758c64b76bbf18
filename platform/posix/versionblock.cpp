// Reading values out of a version block, every offset checked against the block's own length:
// a corrupt block answers nothing rather than reading out of bounds.
#include "platform/posix/versionblock.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/text.h"

namespace skarvel::platform {

namespace {

std::uint32_t U16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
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
