// XML flight plans (FSX, Prepar3D, MSFS 2020 and 2024) into the lines of one route file.
#pragma once

#include <string_view>

#include "core/coordinates.h"
#include "core/linelist.h"
#include "core/waypoint.h"

namespace skarvel {

class TXmlDocument;

// A WorldPosition or DepartureLLA text ("latitude,longitude,altitude", each field trimmed, later
// fields ignored) into point's Latitude, Longitude and Altitude (ConvertXmlCoordinate). The
// altitude is read as a key=value plan's is: 0 when missing or unreadable, EPlanError beyond
// single precision. False when either coordinate is missing or not understood.
bool ReadWorldPosition(std::string_view text, TWayPoint& point);

// Appends the route file's lines for an XML plan (core/xmldocument.h) to output (expected
// empty). Throws EPlanError saying what is wrong when the plan gives no route; output is then
// left as it was.
// Points the plan gives no position (MSFS 2024 plans, airports without DepartureLLA or
// DestinationLLA) are placed from navData's sources (ENavDataError when they cannot be); without
// navData such a plan fails saying which point has no coordinates. A user point without position
// always fails.
class TNavData;
void ConvertXmlPlan(const TXmlDocument& document, TLineList& output, TNavData* navData = nullptr);

}  // namespace skarvel
