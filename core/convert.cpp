// Plan-to-route conversion: the lines of one flight plan into the lines of one route file.
#include "core/convert.h"

#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/route.h"
#include "core/text.h"
#include "core/waypoint.h"

namespace skarvel {

namespace {

constexpr std::string_view kWaypointPrefix = "waypoint.";
constexpr std::int64_t kMaxWaypointIndex = 2147483647;

// The index of a "waypoint.N" name as a lookup of "waypoint." + N in decimal would find it:
// no sign, no leading zero, no blank. -1 for any other name.
std::int64_t WaypointIndexOf(std::string_view name) {
  if (name.size() <= kWaypointPrefix.size() ||
      !SameTextAscii(name.substr(0, kWaypointPrefix.size()), kWaypointPrefix))
    return -1;
  const std::string_view digits = name.substr(kWaypointPrefix.size());
  if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return -1;
  std::int64_t index = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    index = index * 10 + (c - '0');
  }
  return index <= kMaxWaypointIndex ? index : -1;
}

}  // namespace

TPlanKeys::TPlanKeys(const TLineList& plan) : Plan(plan) {
  if (plan.Count() >= kNoLine) throw EPlanError("the plan has too many lines");
  // Each waypoint line's index and line, in order: the count needs one line for each index below
  // it, so only indices below the number of such lines can count, and the table needs no more
  // room than that however many other lines the plan has.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
  // The first line with a name wins, as in a lookup that searches from the top.
  const auto first = [](std::string_view& found, std::string_view value) {
    if (found.data() == nullptr) found = value;
  };
  std::string_view name, value;
  for (std::size_t i = 0; i < plan.Count(); ++i) {
    if (!SplitKeyLine(plan[i], name, value)) continue;
    const std::int64_t index = WaypointIndexOf(name);
    if (index >= 0) {
      // Higher indices than there are lines never count.
      if (static_cast<std::size_t>(index) < plan.Count())
        found.emplace_back(static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(i));
    } else if (SameTextAscii(name, "AppVersion")) {
      first(AppVersionValue, value);
    } else if (SameTextAscii(name, "departure_id")) {
      first(DepartureValue, value);
    } else if (SameTextAscii(name, "destination_id")) {
      first(DestinationValue, value);
    }
  }
  WaypointLines.assign(found.size(), kNoLine);
  for (const auto& [index, line] : found)
    if (index < WaypointLines.size() && WaypointLines[index] == kNoLine)
      WaypointLines[index] = line;
}

std::string_view TPlanKeys::Waypoint(std::int64_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= WaypointLines.size() ||
      WaypointLines[index] == kNoLine)
    return {};
  // The line's name is "waypoint." and the index's digits, no more (see WaypointIndexOf).
  std::size_t nameSize = kWaypointPrefix.size() + 1;
  for (std::int64_t power = 10; power <= index; power *= 10) ++nameSize;
  return Plan[WaypointLines[index]].substr(nameSize + 1);
}

std::int64_t TPlanKeys::LastWaypointIndex(std::size_t* valueBytes) const {
  std::int64_t i = 0;
  std::size_t bytes = 0;
  for (std::string_view value; !(value = Waypoint(i)).empty(); ++i) bytes += value.size();
  if (valueBytes != nullptr) *valueBytes = bytes;
  return i - 1;
}

void ConvertPlan(const TLineList& plan, TLineList& output) {
  const TPlanKeys keys(plan);
  const std::string_view version = TrimView(keys.AppVersion());
  ExtendedWaypointLines = !version.empty() && version.front() == '9';

  // waypoint.0 and the last waypoint stand for departure and destination, which come from
  // their own keys; the plan needs both for a route.
  std::size_t valueBytes = 0;
  const std::int64_t last = keys.LastWaypointIndex(&valueBytes);
  CheckWaypointCount(last + 1);

  // An en-route block is about as long as its waypoint's value; room for all of them at once
  // keeps a long route from being copied over and over while it grows.
  TBlockList blocks;
  blocks.Text.reserve(512 + keys.DepartureId().size() + keys.DestinationId().size() + valueBytes +
                      32 * static_cast<std::size_t>(last));

  TWayPoint point;  // every field a block writes is set by each parse
  ParseEndpoint(keys.DepartureId(), point);
  WriteAirportBlock(blocks, point, true);
  for (std::int64_t j = 1; j < last; ++j) {
    ParseWaypoint(keys.Waypoint(j), point);
    WriteEnrouteBlock(blocks, point);
  }
  ParseEndpoint(keys.DestinationId(), point);
  WriteAirportBlock(blocks, point, false);

  WriteRoute(output, std::move(blocks));
}

}  // namespace skarvel
