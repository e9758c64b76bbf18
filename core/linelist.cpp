// The line list: an ordered list of 8-bit text lines, kept byte for byte.
#include "core/linelist.h"

#include <algorithm>
#include <utility>

#include "core/text.h"

namespace skarvel {

TLineList::TLineList(const TLineList& other) {
  for (const std::string_view line : other.Lines) Add(std::string(line));
}

TLineList& TLineList::operator=(const TLineList& other) {
  if (this != &other) {
    TLineList copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void TLineList::Clear() {
  Lines.clear();
  Bytes.reset();
  Added.clear();
}

void TLineList::Add(std::string line) {
  Added.push_back(std::move(line));
  Lines.push_back(Added.back());
}

void TLineList::SetText(std::string bytes) {
  Clear();
  Bytes = std::make_unique<std::string>(std::move(bytes));
  std::string_view text = *Bytes;
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  Lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  const char* const end = text.data() + text.size();
  const char* start = text.data();
  while (start < end) {
    const char* stop = start;
    while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
    Lines.emplace_back(start, static_cast<std::size_t>(stop - start));
    if (stop + 1 < end && stop[0] == '\r' && stop[1] == '\n') ++stop;
    start = stop + 1;
  }
}

std::string TLineList::Text() const {
  std::size_t size = 0;
  for (const std::string_view line : Lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string_view line : Lines) {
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
  for (const std::string_view line : Lines)
    if (SplitKeyLine(line, name, value) && SameTextAscii(name, key)) return std::string(value);
  return {};
}

}  // namespace skarvel
