// The line list: an ordered list of 8-bit text lines, kept byte for byte.
#include "core/linelist.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/errors.h"
#include "core/text.h"

namespace skarvel {

void TLineList::Clear() {
  Starts.clear();
  Starts.shrink_to_fit();
  Bytes.reset();
  Added.clear();
}

void TLineList::Add(std::string line) { Added.push_back(std::move(line)); }

void TLineList::SetText(std::string bytes) {
  Clear();
  Bytes = std::make_unique<std::string>(std::move(bytes));
  std::string_view text = *Bytes;
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (text.size() >= 0xFFFFFFFF) throw EPlanError("the plan is larger than 4 GB");
  const char* const end = text.data() + text.size();
  // The next CR and the next LF, each found by memchr and kept until the scan passes it.
  const auto next = [end](const char* from, char c) {
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found ? static_cast<const char*>(found) : end;
  };
  // Counted by memchr too: a byte-by-byte count of a large plan costs more than the split. A
  // line ends at an LF or a CR, so their count bounds the lines and the list never grows.
  std::size_t breaks = 0;
  for (const char* lf = next(text.data(), '\n'); lf < end; lf = next(lf + 1, '\n')) ++breaks;
  for (const char* cr = next(text.data(), '\r'); cr < end; cr = next(cr + 1, '\r')) ++breaks;
  Starts.reserve(breaks + 2);
  const char* const base = Bytes->data();
  const auto offset = [base](const char* at) { return static_cast<std::uint32_t>(at - base); };
  const char* start = text.data();
  const char* cr = next(start, '\r');
  const char* lf = next(start, '\n');
  while (start < end) {
    Starts.push_back(offset(start));
    if (cr < start) cr = next(start, '\r');
    if (lf < start) lf = next(start, '\n');
    const char* stop = cr < lf ? cr : lf;
    if (stop == cr && stop + 1 == lf) ++stop;  // CR LF is one break
    start = stop + 1;
  }
  if (!Starts.empty()) Starts.push_back(offset(std::min(start, end)));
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
  for (std::size_t i = 0; i < Count(); ++i)
    if (SplitKeyLine((*this)[i], name, value) && SameTextAscii(name, key)) return std::string(value);
  return {};
}

}  // namespace skarvel
