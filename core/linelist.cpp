// The line list: an ordered list of 8-bit text lines, kept byte for byte.
#include "core/linelist.h"

#include "core/text.h"

namespace skarvel {

void TLineList::SetText(std::string_view bytes) {
  Lines.clear();
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  std::size_t start = 0;
  const std::size_t n = bytes.size();
  while (start < n) {
    std::size_t end = start;
    while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    Lines.emplace_back(bytes.substr(start, end - start));
    if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

std::string TLineList::Text() const {
  std::size_t size = 0;
  for (const std::string& line : Lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : Lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

bool SplitKeyLine(std::string_view line, std::string_view& name, std::string_view& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  name = line.substr(0, eq);
  value = line.substr(eq + 1);
  return true;
}

std::string TLineList::Value(std::string_view key) const {
  std::string_view name, value;
  for (const std::string& line : Lines)
    if (SplitKeyLine(line, name, value) && SameTextAscii(name, key)) return std::string(value);
  return {};
}

}  // namespace skarvel
