// Plan points: the TWayPoint record and the parsers that fill it from plan values.
#include "core/waypoint.h"

#include "core/coordinates.h"
#include "core/text.h"

namespace skarvel {

bool ExtendedWaypointLines = false;

void CutToken(std::string_view& source, char delimiter, std::string_view& token) {
  // A plain loop: tokens are a few bytes long, too short for a library search to pay off.
  std::size_t p = 0;
  while (p < source.size() && source[p] != delimiter) ++p;
  token = source.substr(0, p);
  source.remove_prefix(p < source.size() ? p + 1 : p);
}

void ParseEndpoint(std::string_view value, TWayPoint& point) {
  std::string_view work = value, token;
  CutToken(work, ',', token);
  point.Ident.assign(token);  // not trimmed: a blank after "=" stays in the identifier
  work = TrimView(work);
  point.Kind = "A";
  CutToken(work, ',', token);
  point.Latitude = ConvertCoordinate(token);
  work = TrimView(work);
  CutToken(work, ',', token);
  point.Longitude = ConvertCoordinate(token);
  work = TrimView(work);
  CutToken(work, ',', token);
  point.Altitude = ReadSingle(token);  // not trimmed: a tab before the comma makes it unreadable
}

void ParseWaypoint(std::string_view value, TWayPoint& point) {
  std::string_view work = value, token;
  if (ExtendedWaypointLines)
    for (int i = 0; i < 3; ++i) CutToken(work, ',', token);
  CutToken(work, ',', token);
  point.Ident.assign(TrimView(token));
  CutToken(work, ',', token);
  point.Kind.assign(TrimView(token));
  CutToken(work, ',', token);
  point.Latitude = ConvertCoordinate(TrimView(token));
  CutToken(work, ',', token);
  point.Longitude = ConvertCoordinate(TrimView(token));
  CutToken(work, ',', token);
  point.Altitude = ReadSingle(TrimView(token));
  point.Airway.assign(TrimView(work));
}

}  // namespace skarvel
