// Any bytes as a route string, its airways given by the lines after the first ("NAME FROM TO D",
// hostile ones too: cycles, one-way loops, long chains), or as a company-route file: a complete
// route text in whole lines, or a reason, and never a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/linelist.h"
#include "core/navdata.h"
#include "core/routestring.h"
#include "route_checks.h"
#include "tests/line_text.h"

namespace {

using namespace skarvel;

// Every ident of two to five letters is a point, at a place its letters give; of four letters
// also an airport. Airways are what the input says.
class TFuzzSource : public TNavSource {
 public:
  std::map<std::string, std::vector<TAirwaySegment>> Airways;

  static TNavCandidate Point(std::string_view ident, TNavKind kind) {
    TNavCandidate c;
    c.Ident = std::string(ident);
    c.Kind = kind;
    unsigned hash = 0;
    for (const char ch : ident) hash = hash * 31 + static_cast<unsigned char>(ch);
    c.Latitude = static_cast<double>(hash % 1800) / 10 - 90;
    c.Longitude = static_cast<double>(hash / 1800 % 3600) / 10 - 180;
    return c;
  }
  static bool IsIdent(std::string_view ident) {
    if (ident.size() < 2 || ident.size() > 5) return false;
    for (const char c : ident)
      if (c < 'A' || c > 'Z') return false;
    return true;
  }
  std::string Name() const override { return "fuzz"; }
  std::vector<TNavCandidate> Candidates(std::string_view ident, TNavKind kind) override {
    if (!IsIdent(ident) || (kind == TNavKind::Airport) != (ident.size() == 4)) return {};
    return {Point(ident, kind)};
  }
  bool HasAirways() override { return true; }
  std::vector<TAirwaySegment> AirwaySegments(std::string_view name) override {
    const auto found = Airways.find(std::string(name));
    return found == Airways.end() ? std::vector<TAirwaySegment>() : found->second;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TLineList route;
  try {
    if (!input.empty() && input[0] == '<') {
      std::vector<TNamedRoute> routes;
      ReadCompanyRoutes(std::string(input), routes);
      return 0;
    }
    const std::size_t end = input.find('\n');
    auto source = std::make_unique<TFuzzSource>();
    // "UL1 ABC DEF F": a segment of airway UL1 from ABC to DEF, flown that way only.
    for (std::size_t at = end; at < input.size();) {
      std::size_t next = input.find('\n', at + 1);
      if (next == std::string_view::npos) next = input.size();
      std::string_view line = input.substr(at + 1, next - at - 1), f[4];
      std::size_t n = 0;
      while (n < 4 && !line.empty()) {
        const std::size_t blank = line.find(' ');
        f[n++] = line.substr(0, blank);
        line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
      }
      // The ends are points of the data, whose idents are letters as the source's others are.
      if (n == 4 && !f[3].empty() && TFuzzSource::IsIdent(f[1]) && TFuzzSource::IsIdent(f[2])) {
        TAirwaySegment segment;
        segment.From = TFuzzSource::Point(f[1], TNavKind::Intersection);
        segment.To = TFuzzSource::Point(f[2], TNavKind::Intersection);
        segment.Direction = f[3][0];
        source->Airways[std::string(f[0])].push_back(segment);
      }
      at = next;
    }
    // Freed with the data even when the route never asks for a source.
    auto held = std::make_shared<std::unique_ptr<TNavSource>>(std::move(source));
    TNavData navData([held](std::string&) {
      std::vector<std::unique_ptr<TNavSource>> sources;
      sources.push_back(std::move(*held));
      return sources;
    });
    ConvertRouteString(input.substr(0, end), route, navData);
    if (!fuzz::IsRouteText(skarvel::test::TextOf(route))) std::abort();
  } catch (const EPlanError& e) {
    if (!route.Empty() || std::string_view(e.what()).empty()) std::abort();
  }
  return 0;
}
