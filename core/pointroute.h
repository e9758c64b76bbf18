// The route file of a plan that gives every point with its position (Little Navmap, X-Plane and
// Garmin plans): its points in order, the departure airport first and the destination last.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/linelist.h"
#include "core/waypoint.h"

namespace skarvel {

// A point's kind from its type in a plan: the letters of the route blocks.
constexpr const char* kAirport = "A";
constexpr const char* kVor = "V";
constexpr const char* kNdb = "N";
constexpr const char* kFix = "I";
constexpr const char* kUserPoint = "U";

// True for a plain decimal number: an optional sign, then digits with an optional decimal point
// ("-79.937297", "0.000000", "12", ".5"); no exponent, no blanks.
bool IsDecimalNumber(std::string_view text);

// A latitude or longitude given in signed decimal degrees into route-file form ("N36.098"),
// rounded exactly from the text; false when the text is no such number or out of range.
bool ConvertDecimalCoordinate(std::string_view text, bool latitude, std::string& result);

// The point's latitude and longitude from signed decimal degrees, as ConvertDecimalCoordinate
// reads them. Throws EPlanError at line ("latitude \"...\" of waypoint IDENT not understood"),
// with shownIdent as the message names the point.
void ReadDecimalPosition(std::size_t line, std::string_view latitude, std::string_view longitude,
                         const std::string& shownIdent, TWayPoint& point);

// Appends the route file's lines for points to output (expected empty), with the same blocks and
// framing as an XML plan's route: airports between the ends are left out. Throws EPlanError when
// there are fewer than two points, when the first or last point is no airport (a route file
// starts and ends at one), or when an ident or airway to be written holds a control character;
// EOverflow or EInvalidOp for an altitude a route file cannot hold. Output is then left as it was.
void WritePointRoute(const std::vector<TWayPoint>& points, TLineList& output);

// The same for count points read one at a time, so that a long plan's points need not be held
// at once: point(i) gives point i; the two ends are asked for first, then the others in order.
void WritePointRoute(std::size_t count, const std::function<TWayPoint(std::size_t)>& point,
                     TLineList& output);

}  // namespace skarvel
