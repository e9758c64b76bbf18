// Any bytes as an XML plan of any planner (.pln, Little Navmap, Garmin), told apart by the root
// element as for every plan: a complete route text in UTF-8 with whole lines, or a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/linelist.h"
#include "core/plan.h"
#include "route_checks.h"
#include "tests/line_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skarvel;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!IsXmlPlan(bytes)) return 0;  // key=value and X-Plane plans have targets of their own
  TLineList route;
  try {
    ConvertPlanBytes(bytes, route);
    if (!fuzz::IsRouteText(skarvel::test::TextOf(route))) std::abort();
  } catch (const EPlanError& e) {
    if (!route.Empty() || std::string_view(e.what()).empty()) std::abort();
  }
  return 0;
}
