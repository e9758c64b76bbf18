// Route file layout: the airport and en-route blocks of a route file.
#pragma once

#include <cstdint>
#include <string>

#include "core/waypoint.h"

namespace skarvel {

// The blocks of one conversion. The lines are kept as the text the route file will hold
// (each line followed by CR LF), which is all the conversion ever asks of them.
struct TBlockList {
  std::string Text;
  std::int32_t Count = 0;  // blocks actually written
};

// Appends the 14-line airport block of a departure or destination, or nothing when
// point.Kind is not exactly "A".
void WriteAirportBlock(TBlockList& blocks, const TWayPoint& point, bool departure);

// Appends the 8-line en-route block of an intermediate point, or nothing when point.Kind is
// exactly "A": airports between departure and destination do not appear in the route.
void WriteEnrouteBlock(TBlockList& blocks, const TWayPoint& point);

}  // namespace skarvel
