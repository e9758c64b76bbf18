// Any bytes as a plan: a complete route text, too few waypoints, or a number a route file cannot
// hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/convert.h"
#include "core/errors.h"
#include "tests/line_text.h"

namespace {

// Feeds arbitrary bytes to ConvertPlan as a plan's text and aborts, which a fuzzer records as a
// crash, unless the route has its fixed opening and closing lines or the EPlanError gives one of
// the accepted reasons.
bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skarvel;
  TLineList plan, route;
  plan.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    ConvertPlan(plan, route);
    const std::string text = skarvel::test::TextOf(route);
    if (text.rfind("Converted by Skarvel\r\n\r\n", 0) != 0 ||
        !EndsWith(text, "-1000000\r\n-1000000\r\n\r\n\r\n"))
      std::abort();
  } catch (const EPlanError& e) {
    const std::string_view why = e.what();
    // This reason must match in full and leave route empty; the two number errors below are
    // matched by a part of their text, whatever route holds.
    const bool tooFew = why == "fewer than two waypoints" && route.Empty();
    if (!tooFew && why.find("out of single-precision range") == std::string_view::npos &&
        why.find("cannot be rounded") == std::string_view::npos)
      std::abort();
  }
  return 0;
}
