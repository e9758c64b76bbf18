// The route file of a plan's points in order, the departure airport first, the destination last.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/linelist.h"
#include "core/waypoint.h"

namespace skarvel {

// The point's latitude and longitude from signed decimal degrees (ConvertDecimalCoordinate).
// Throws EPlanError at line ("latitude \"...\" of waypoint IDENT not understood"), with
// shownIdent as the message names the point.
void ReadDecimalPosition(std::size_t line, std::string_view latitude, std::string_view longitude,
                         const std::string& shownIdent, TWayPoint& point);

// Appends the route file's lines for points to output (expected empty), the one writer of every
// plan format but key=value: airports between the ends are left out. Throws EPlanError when
// there are fewer than two points, when the first or last point is no airport (a route file
// starts and ends at one), when an ident or airway to be written holds a control character, or
// for an altitude a route file cannot hold. Output is then left as it was.
// point(i) gives point i, so that a long plan's points need not be held at once; the two ends
// are asked for first (what they give must outlive the call), then the others in order.
void WritePointRoute(std::size_t count, const std::function<const TWayPoint&(std::size_t)>& point,
                     TLineList& output);
inline void WritePointRoute(const std::vector<TWayPoint>& points, TLineList& output) {
  WritePointRoute(
      points.size(), [&](std::size_t i) -> const TWayPoint& { return points[i]; }, output);
}

}  // namespace skarvel
