// The line list: an ordered list of 8-bit text lines, kept byte for byte.
#include "core/linelist.h"

#include <cstring>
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
  const char* const end = text.data() + text.size();
  // The next CR and the next LF, each found by memchr and kept until the scan passes it.
  const auto next = [end](const char* from, char c) {
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found ? static_cast<const char*>(found) : end;
  };
  // Counted by memchr too: a byte-by-byte count of a large plan costs more than the split.
  std::size_t breaks = 0;
  for (const char* lf = next(text.data(), '\n'); lf < end; lf = next(lf + 1, '\n')) ++breaks;
  Lines.reserve(breaks + 1);
  const char* start = text.data();
  const char* cr = next(start, '\r');
  const char* lf = next(start, '\n');
  while (start < end) {
    if (cr < start) cr = next(start, '\r');
    if (lf < start) lf = next(start, '\n');
    const char* stop = cr < lf ? cr : lf;
    Lines.emplace_back(start, static_cast<std::size_t>(stop - start));
    if (stop == cr && stop + 1 == lf) ++stop;  // CR LF is one break
    start = stop + 1;
  }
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
