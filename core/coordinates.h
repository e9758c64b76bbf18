// Latitudes and longitudes in route-file form (N48.354) from every form a plan or data gives.
#pragma once

#include <string>
#include <string_view>

namespace skarvel {

// A key=value plan's coordinate: N51* 28.64'  ->  N51.477, the degree text unchanged, then the
// minutes as a fraction of a degree (one single-precision division, rounded as "%0.3f").
// Throws EPlanError when the minutes are beyond single precision.
std::string ConvertCoordinate(std::string_view coordinate);

// One coordinate of an XML plan: N53° 38' 1.22" (the degree mark may also be "*"), N54* 16.82'
// and signed decimal degrees such as -130.444678 give N53.634, N54.280 and W130.445; blanks at
// either end are ignored. latitude: N or S, at most 90 degrees; otherwise E or W, at most 180.
// The fraction is rounded exactly from the decimal text, ties away from zero, and may carry into
// the degrees, which keep the width they were written with. False when the text is not
// understood.
bool ConvertXmlCoordinate(std::string_view text, bool latitude, std::string& result);

// Signed decimal degrees alone (IsDecimalNumber: no blanks), as ConvertXmlCoordinate reads them.
bool ConvertDecimalCoordinate(std::string_view text, bool latitude, std::string& result);

// A coordinate stored as a double: its exact value rounded to thousandths, ties away from zero,
// as decimal text is; -0.0 is north or east. False when out of range or not a number.
bool ConvertDoubleCoordinate(double value, bool latitude, std::string& result);

}  // namespace skarvel
