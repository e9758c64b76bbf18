// Any bytes as an XML plan: a complete route text in UTF-8 with whole lines, or a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/linelist.h"
#include "core/xmlplan.h"
#include "tests/line_text.h"

namespace {

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Every CR and LF belongs to a line break, and every byte is UTF-8 text.
bool WholeUtf8Lines(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
      i += 2;
      continue;
    }
    if (b < 32) return false;
    std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skarvel;
  TLineList route;
  try {
    ConvertXmlPlan(std::string(reinterpret_cast<const char*>(data), size), route);
    const std::string text = skarvel::test::TextOf(route);
    if (text.rfind("Converted by Skarvel\r\n\r\n", 0) != 0 ||
        !EndsWith(text, "-1000000\r\n-1000000\r\n\r\n\r\n") || !WholeUtf8Lines(text))
      std::abort();
  } catch (const EPlanError& e) {
    if (!route.Empty() || std::string_view(e.what()).empty()) std::abort();
  } catch (const EOverflow& e) {
    if (!route.Empty()) std::abort();
  } catch (const EInvalidOp& e) {
    if (!route.Empty()) std::abort();
  }
  return 0;
}
