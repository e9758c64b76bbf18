// Any bytes as the lines of X-Plane's earth_fix.dat, earth_nav.dat and apt.dat: every line
// reader must hold, and every point a reader accepts must give route-file coordinates.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/navdata.h"
#include "core/xmlplan.h"
#include "navdata/xplane.h"

namespace {

using namespace skarvel;

void CheckPosition(std::string_view lat, std::string_view lon) {
  std::string a, b;
  if (!ConvertXmlCoordinate(lat, true, a) || !ConvertXmlCoordinate(lon, false, b)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  TAirportLines airports([](TAirportLines::TAirport& a) {
    if (!std::isfinite(a.Latitude) || !std::isfinite(a.Longitude) || std::fabs(a.Latitude) > 90 ||
        std::fabs(a.Longitude) > 180 || a.Ident.empty())
      std::abort();
    if (!a.LatitudeText.empty()) CheckPosition(a.LatitudeText, a.LongitudeText);
    TNavCandidate c;
    c.Latitude = a.Latitude;
    c.Longitude = a.Longitude;
    c.Elevation = a.Elevation;
    TWayPoint point;
    if (PlaceWayPoint(c, false, point)) std::abort();
  });
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    TXPlanePoint point;
    if (ReadFixLine(line, point)) CheckPosition(point.Latitude, point.Longitude);
    if (ReadNavLine(line, point)) CheckPosition(point.Latitude, point.Longitude);
    int version;
    std::string cycle;
    ReadXPlaneVersionLine(line, version, cycle);
    airports.Line(line);
  }
  airports.Finish();
  return 0;
}
