// XML flight plans (FSX, Prepar3D, MSFS 2020 and 2024) into the lines of one route file.
#pragma once

#include <string>
#include <string_view>

#include "core/linelist.h"
#include "core/waypoint.h"

namespace skarvel {

class TXmlDocument;

// One coordinate of an XML plan in route-file form: N53° 38' 1.22" (the degree mark may also be
// "*"), N54* 16.82' and signed decimal degrees such as -130.444678 give N53.634, N54.280 and
// W130.445. latitude: N or S, at most 90 degrees; otherwise E or W, at most 180. The fraction is
// rounded exactly from the decimal text, ties away from zero, and may carry into the degrees,
// which keep the width they were written with. False when the text is not understood.
bool ConvertXmlCoordinate(std::string_view text, bool latitude, std::string& result);

// A WorldPosition or DepartureLLA text ("latitude,longitude,altitude", each field trimmed, later
// fields ignored) into point's Latitude, Longitude and Altitude. The altitude is read as a
// key=value plan's is: 0 when missing or unreadable, EOverflow beyond single precision. False
// when either coordinate is missing or not understood.
bool ReadWorldPosition(std::string_view text, TWayPoint& point);

// Appends the route file's lines for an XML plan's bytes to output (expected empty). Throws
// EPlanError saying what is wrong when the plan gives no route; output is then left as it was.
// Points the plan gives no position (MSFS 2024 plans, airports without DepartureLLA or
// DestinationLLA) are placed from navData's sources (ENavDataError when they cannot be); without
// navData such a plan fails saying which point has no coordinates. A user point without position
// always fails.
class TNavData;
void ConvertXmlPlan(std::string bytes, TLineList& output, TNavData* navData = nullptr);
// The same for a document already read (core/xmldocument.h).
void ConvertXmlPlan(const TXmlDocument& document, TLineList& output, TNavData* navData = nullptr);

}  // namespace skarvel
