// Plan-to-route conversion: the lines of one flight plan into the lines of one route file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/linelist.h"

namespace skarvel {

// The keys a conversion reads, found in one pass over the plan. Lookups give exactly what
// TLineList::Value gives (first matching line, letter case disregarded, nothing trimmed),
// without searching the plan again for every waypoint index. Throws EPlanError for a plan of
// 2^32 - 1 lines or more, whose lines it cannot number.
class TPlanKeys {
 public:
  explicit TPlanKeys(const TLineList& plan);
  std::string_view AppVersion() const { return AppVersionValue; }
  std::string_view DepartureId() const { return DepartureValue; }
  std::string_view DestinationId() const { return DestinationValue; }
  // Value of "waypoint." followed by index in decimal; empty beyond the count of waypoint lines,
  // where no index can count (each index below it needs a line of its own).
  std::string_view Waypoint(std::int64_t index) const;
  // The highest N for which waypoint.0 to waypoint.N all have non-empty values, or -1.
  // valueBytes, when given, receives the sum of those values' sizes.
  std::int64_t LastWaypointIndex(std::size_t* valueBytes = nullptr) const;

 private:
  static constexpr std::uint32_t kNoLine = 0xFFFFFFFF;
  const TLineList& Plan;
  // Each value as a view into its line; a view without data stands for a key no line has.
  std::string_view AppVersionValue, DepartureValue, DestinationValue;
  // The line of each waypoint index that can count (an index needs a line of its own, so there
  // are no more of them than waypoint lines): four bytes each, as a plan of a hundred thousand
  // waypoints keeps this in memory while its route is written.
  std::vector<std::uint32_t> WaypointLines;
};

// Appends the route file's lines to output (expected empty). Throws EPlanError, output left as it
// was, "fewer than two waypoints" when waypoint.0 or waypoint.1 is missing or empty, and on
// numbers too large for a route file.
void ConvertPlan(const TLineList& plan, TLineList& output);

}  // namespace skarvel
