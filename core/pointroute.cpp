// The route file of a plan's points in order, the departure airport first, the destination last.
#include "core/pointroute.h"

#include <string>
#include <utility>

#include "core/coordinates.h"
#include "core/errors.h"
#include "core/route.h"
#include "core/text.h"

namespace skarvel {

namespace {

// The kind is tested first, so an end that is no airport is reported as that even when its ident
// also holds a control character.
void CheckAirport(const TWayPoint& point, bool departure) {
  if (point.Kind != kAirport)
    throw EPlanError(std::string(departure ? "the first" : "the last") + " waypoint, " +
                     Shown(point.Ident) + ", is no airport: a route file " +
                     (departure ? "starts" : "ends") + " at an airport");
  CheckWrittenTexts(point, departure ? "departure airport" : "destination airport");
}

}  // namespace

// Latitude is stored before longitude is tried, so a bad longitude throws with the point's
// latitude already changed.
void ReadDecimalPosition(std::size_t line, std::string_view latitude, std::string_view longitude,
                         const std::string& shownIdent, TWayPoint& point) {
  if (!ConvertDecimalCoordinate(latitude, true, point.Latitude))
    FailAtLine(
        line, "latitude \"" + Shown(latitude) + "\" of waypoint " + shownIdent + " not understood");
  if (!ConvertDecimalCoordinate(longitude, false, point.Longitude))
    FailAtLine(line, "longitude \"" + Shown(longitude) + "\" of waypoint " + shownIdent +
                         " not understood");
}

void WritePointRoute(std::size_t count, const std::function<const TWayPoint&(std::size_t)>& point,
                     TLineList& output) {
  // Must precede the calls below: with a count of 0, count - 1 would wrap to a huge index.
  CheckWaypointCount(static_cast<std::int64_t>(count));
  const TWayPoint& departure = point(0);
  const TWayPoint& destination = point(count - 1);
  CheckAirport(departure, true);
  CheckAirport(destination, false);

  // Every check comes before the first line goes to output.
  TBlockList blocks;
  // A guess at capacity only, 1152 bytes for 10 points; longer text still grows.
  blocks.Text.reserve(512 + 64 * count);
  WriteAirportBlock(blocks, departure, true);
  for (std::size_t i = 1; i + 1 < count; ++i) {
    const TWayPoint& middle = point(i);
    // Skipped before the text check, so a control character in an unwritten airport's ident does
    // not fail the plan.
    if (middle.Kind == kAirport) continue;  // airports between the ends are not written
    CheckWrittenTexts(middle);
    WriteEnrouteBlock(blocks, middle);
  }
  // Rounding the altitude can still throw here, but only the local blocks are lost.
  WriteAirportBlock(blocks, destination, false);

  WriteRoute(output, std::move(blocks));
}

}  // namespace skarvel
