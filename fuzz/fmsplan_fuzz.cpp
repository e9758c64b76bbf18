// Any bytes as an X-Plane plan: a complete route text in UTF-8 with whole lines, or a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/errors.h"
#include "core/fmsplan.h"
#include "core/linelist.h"
#include "route_checks.h"
#include "tests/line_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skarvel;
  TLineList route;
  try {
    ConvertFmsPlan(std::string_view(reinterpret_cast<const char*>(data), size), route);
    if (!fuzz::IsRouteText(skarvel::test::TextOf(route))) std::abort();
  } catch (const EPlanError& e) {
    if (!route.Empty() || std::string_view(e.what()).empty()) std::abort();
  }
  return 0;
}
