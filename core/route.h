// Route file layout: the airport and en-route blocks of a route file.
#pragma once

#include <cstdint>
#include <string>

#include "core/linelist.h"
#include "core/waypoint.h"

namespace skarvel {

// The blocks of one conversion. The lines are kept as the text the route file will hold
// (each line followed by CR LF), which is all the conversion ever asks of them.
struct TBlockList {
  std::string Text;
  std::int32_t Count = 0;  // blocks actually written
};

// Appends the 14-line airport block of a departure or destination, or nothing when
// point.Kind is not kAirport.
void WriteAirportBlock(TBlockList& blocks, const TWayPoint& point, bool departure);

// Appends the 8-line en-route block of an intermediate point, or nothing when point.Kind is
// kAirport: airports between departure and destination do not appear in the route.
void WriteEnrouteBlock(TBlockList& blocks, const TWayPoint& point);

// A route runs from a departure to a destination: throws EPlanError "fewer than two waypoints"
// for a plan of fewer, whatever its format.
void CheckWaypointCount(std::int64_t count);

// Throws EPlanError when a text the point's block holds as a line has a control character: its
// ident, the message naming the point as what ("departure airport"), and, but for an airport
// (whose block says DIRECT or "-"), its airway.
void CheckWrittenTexts(const TWayPoint& point, const char* what = "waypoint");

// The route file around the blocks, for every plan format: a header line, an empty line, the
// count of blocks, an empty line and the block text (one item). Saving adds one more CR LF, the
// route file's last empty line.
void WriteRoute(TLineList& output, TBlockList blocks);

}  // namespace skarvel
