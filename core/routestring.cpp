// Route strings into route files: the tokens read, airways followed through the data's segments.
#include "core/routestring.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/coordinates.h"
#include "core/errors.h"
#include "core/fmsplan.h"
#include "core/plan.h"
#include "core/pointroute.h"
#include "core/text.h"
#include "core/xmldocument.h"

namespace skarvel {

namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool AllLetters(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 'A' && c <= 'Z';
  });
}

// A speed and level group: N0460F340, M082F350, K0830S1190, N0250VFR.
bool IsSpeedGroup(std::string_view token) {
  const std::size_t speed = token.empty()                            ? 0
                            : token[0] == 'N' || token[0] == 'K'     ? 4
                            : token[0] == 'M'                        ? 3
                                                                     : 0;
  if (speed == 0 || token.size() < speed + 2 || !AllDigits(token.substr(1, speed))) return false;
  const std::string_view level = token.substr(speed + 1);
  const std::size_t digits = level[0] == 'F' || level[0] == 'A' ? 3
                             : level[0] == 'S' || level[0] == 'M' ? 4
                                                                  : 0;
  return level == "VFR" || (digits != 0 && level.size() == digits + 1 && AllDigits(level.substr(1)));
}

// The shape of a SID's or STAR's name: letters, one digit, maybe one letter (TOBAK2G, AMED1A).
bool IsProcedureShape(std::string_view token) {
  std::size_t letters = 0;
  while (letters < token.size() && token[letters] >= 'A' && token[letters] <= 'Z') ++letters;
  const std::string_view rest = token.substr(letters);
  return letters >= 2 && !rest.empty() && IsDigit(rest[0]) &&
         (rest.size() == 1 || (rest.size() == 2 && AllLetters(rest.substr(1))));
}

// More tokens than any route has (a long one has a few hundred): a text of this many is read no
// further, and fails.
constexpr std::size_t kMostTokens = 10000;

// The route's tokens in capitals, without what is not part of the lateral route: DCT, flight
// rules, speed and level groups, and what follows a "/" (a runway, a point's speed group). At
// most kMostTokens + 1 of them.
std::vector<std::string> RouteTokens(std::string_view text) {
  text = WithoutByteOrderMark(text);
  std::vector<std::string> tokens;
  std::size_t at = 0;
  while (tokens.size() <= kMostTokens) {
    while (at < text.size() && IsBlankOrControl(text[at])) ++at;
    if (at == text.size()) break;
    const std::size_t start = at;
    while (at < text.size() && !IsBlankOrControl(text[at])) ++at;
    std::string token = UpperCase(text.substr(start, at - start));
    if (IsSpeedGroup(token)) continue;
    token = token.substr(0, token.find('/'));
    if (!token.empty() && token != "DCT" && token != "IFR" && token != "VFR")
      tokens.push_back(std::move(token));
  }
  return tokens;
}

// A position token: 51N010E, 5130N01045E, 513045N0104530E (degrees, minutes, seconds, the
// latitude first), N4200W02000 and N48194W123096 (degrees, minutes and tenths of minutes, the
// hemisphere first). The route-file coordinates are rounded exactly from the position.
bool ReadPosition(std::string_view token, TWayPoint& point, TRoutePoint& placed) {
  std::string_view lat, lon;
  char north, east;
  bool tenths = false;
  const std::size_t ns = token.find_first_of("NS", 1);
  if (!token.empty() && (token[0] == 'N' || token[0] == 'S')) {
    const std::size_t ew = token.find_first_of("EW");
    if (ew == std::string_view::npos) return false;
    north = token[0];
    east = token[ew];
    lat = token.substr(1, ew - 1);
    lon = token.substr(ew + 1);
    if (lat.size() != 4 && lat.size() != 5) return false;
    tenths = lat.size() == 5;
  } else if (ns != std::string_view::npos && (token.back() == 'E' || token.back() == 'W')) {
    north = token[ns];
    east = token.back();
    lat = token.substr(0, ns);
    lon = token.substr(ns + 1, token.size() - ns - 2);
    if (lat.size() != 2 && lat.size() != 4 && lat.size() != 6) return false;
  } else {
    return false;
  }
  if (lon.size() != lat.size() + 1 || !AllDigits(lat) || !AllDigits(lon)) return false;
  // In tenths of seconds of a degree; minutes and seconds below 60.
  const auto tenthsOfSeconds = [tenths](std::string_view digits, std::size_t degreeDigits,
                                        long long limit, long long& value) {
    const long long degrees = std::stoll(std::string(digits.substr(0, degreeDigits)));
    long long minutes = 0, seconds = 0, minuteTenths = 0;
    if (digits.size() > degreeDigits) minutes = std::stoll(std::string(digits.substr(degreeDigits, 2)));
    if (digits.size() > degreeDigits + 2) {
      const long long last = std::stoll(std::string(digits.substr(degreeDigits + 2)));
      (tenths ? minuteTenths : seconds) = last;
    }
    value = degrees * 36000 + minutes * 600 + seconds * 10 + minuteTenths * 60;
    return minutes < 60 && seconds < 60 && value <= limit * 36000;
  };
  long long latValue, lonValue;
  if (!tenthsOfSeconds(lat, 2, 90, latValue) || !tenthsOfSeconds(lon, 3, 180, lonValue))
    return false;
  // Thousandths of a degree, ties away from zero, as decimal text.
  const auto decimal = [](long long value, bool negative) {
    const long long thousandths = (value * 2 + 36) / 72;
    std::string digits = std::to_string(thousandths % 1000);
    return (negative ? "-" : "") + std::to_string(thousandths / 1000) + "." +
           std::string(3 - digits.size(), '0') + digits;
  };
  point.Ident = std::string(token);
  point.Kind = kUserPoint;
  placed.Ident = point.Ident;
  placed.Placed = true;
  placed.Latitude = (north == 'S' ? -1 : 1) * static_cast<double>(latValue) / 36000;
  placed.Longitude = (east == 'W' ? -1 : 1) * static_cast<double>(lonValue) / 36000;
  return ConvertDecimalCoordinate(decimal(latValue, north == 'S'), true, point.Latitude) &&
         ConvertDecimalCoordinate(decimal(lonValue, east == 'W'), false, point.Longitude);
}

const char* KindLetter(TNavKind kind) {
  static const char* const kLetters[] = {kAirport, kFix, kVor, kNdb};  // by TNavKind
  return kLetters[static_cast<int>(kind)];
}

// One token of the route in order: a point or an airway.
struct TItem {
  std::string Text;
  bool IsAirway = false;
  TWayPoint Position;  // a position token's user point; its ident is empty for any other point
  TRoutePoint Placed;  // and where it is
  const TAirway* Airway = nullptr;  // the airway's, when it is one
};

class TRouteBuilder {
 public:
  explicit TRouteBuilder(TNavData& data) : Data(data) {}

  std::vector<TRoutePoint> Route;
  std::vector<TWayPoint> Points;

  // A point a source is to place by ident (an airport, a point off airways).
  void Add(const std::string& ident, bool airport) {
    TRoutePoint& point = Route.emplace_back();
    point.Ident = ident;
    point.Kind = TNavKind::Airport;
    point.AnyKind = !airport;
    Points.emplace_back();
  }

  // Places point index as ResolveRoute does.
  void Place(std::size_t index) {
    ResolvePoint(Route, index, Data);
    Points[index].Ident = Route[index].Found.Ident;
    Points[index].Kind = KindLetter(Route[index].Found.Kind);
  }

  void AddPosition(const TItem& item) {
    Route.push_back(item.Placed);
    Points.push_back(item.Position);
  }

  // A point of an airway; airway: the name it is reached by, empty for the point that joins it.
  void AddAirwayPoint(const TAirway& on, std::size_t node, const std::string& airway) {
    TRoutePoint& point = Route.emplace_back();
    point.Found = on.Point(node);
    const TNavCandidate& c = point.Found;
    point.Ident = c.Ident;
    point.FoundIn = on.Source;
    point.Placed = true;
    point.Latitude = c.Latitude;
    point.Longitude = c.Longitude;
    TWayPoint& written = Points.emplace_back();
    written.Ident = c.Ident;
    written.Kind = KindLetter(c.Kind);
    written.Airway = airway;
  }

  // The point named ident of the airway nearest the route's last point; joins the airway there.
  std::size_t Join(const TAirway& airway, const std::string& ident) {
    const TRoutePoint& last = Route.back();
    std::size_t best = TAirway::kNone;
    double bestMiles = 0;
    for (const std::size_t i : airway.Named(ident)) {
      const double miles =
          DistanceMiles(last.Latitude, last.Longitude, airway.Latitude(i), airway.Longitude(i));
      if (best == TAirway::kNone || miles < bestMiles) {
        best = i;
        bestMiles = miles;
      }
    }
    if (best == TAirway::kNone)
      throw EPlanError(Shown(ident) + " is not on airway " + Shown(airway.Name) + " in " +
                       airway.Source);
    AddAirwayPoint(airway, best, "");
    return best;
  }

 private:
  TNavData& Data;
};

}  // namespace

std::string RouteStringName(std::string_view text) {
  const std::vector<std::string> tokens = RouteTokens(text);
  return tokens.size() < 2 ? std::string() : tokens.front() + tokens.back();
}

bool ReadCompanyRoutes(std::string bytes, std::vector<TNamedRoute>& routes) {
  const TXmlDocument document(std::move(bytes));
  const pugi::xml_node root = document.Root();
  if (std::strcmp(root.name(), "companyroutes") != 0) return false;
  for (pugi::xml_node route = root.child("route"); route; route = route.next_sibling("route"))
    routes.push_back({TXmlDocument::Attribute(route, "name"), TXmlDocument::Value(route)});
  return true;
}

bool IsRouteString(std::string_view bytes) {
  return bytes.find_first_of(std::string_view("=\0", 2)) == std::string_view::npos &&
         !IsXmlPlan(bytes) && !IsFmsPlan(bytes) && !RouteTokens(bytes).empty();
}

void ConvertRouteString(std::string_view text, TLineList& output, TNavData& data) {
  if (text.find('\0') != std::string_view::npos)
    throw EPlanError("the route holds NUL bytes (UTF-16 text?): save it as ANSI or UTF-8 text");
  std::vector<std::string> tokens = RouteTokens(text);
  if (tokens.size() > kMostTokens)
    throw EPlanError("the route has more than " + std::to_string(kMostTokens) +
                     " points and airways: no route is that long");
  if (tokens.size() < 2)
    throw EPlanError("a route string starts and ends with its airports: this one has " +
                     (tokens.empty() ? std::string("no token") : "only " + Shown(tokens[0])));
  if (data.Sources().empty())
    throw ENavDataError("the points of a route string are looked up in navigation data, and " +
                        data.Missing());

  // What names a point or an airway of the data is no procedure, whatever its shape.
  const auto known = [&](const std::string& token) {
    for (const auto& source : data.Sources())
      for (TNavKind kind :
           {TNavKind::Intersection, TNavKind::Vor, TNavKind::Ndb, TNavKind::Airport})
        if (!source->Candidates(token, kind).empty()) return true;
    return data.Airway(token).Size() > 0;
  };
  // A SID after the departure, a STAR before the destination: route files carry no procedures.
  // Of SID.TRANS (or TRANS.STAR) the transition's point stays.
  for (const std::size_t at : {tokens.size() - 2, std::size_t{1}}) {
    if (at == 0 || at + 1 >= tokens.size()) continue;
    std::string& token = tokens[at];
    const std::size_t dot = token.find('.');
    if (dot != std::string::npos) {
      const std::string first = token.substr(0, dot), second = token.substr(dot + 1);
      if (IsProcedureShape(first) && !second.empty())
        token = second;
      else if (IsProcedureShape(second) && !first.empty())
        token = first;
    } else if (IsProcedureShape(token) && !known(token)) {
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }

  std::vector<TItem> items(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    TItem& item = items[i];
    item.Text = tokens[i];
    const bool end = i == 0 || i + 1 == tokens.size();
    if (end || ReadPosition(item.Text, item.Position, item.Placed)) continue;
    const TAirway& airway = data.Airway(item.Text);
    item.IsAirway = airway.Size() > 0;
    if (item.IsAirway) item.Airway = &airway;
  }

  TRouteBuilder route(data);
  // Room for the points of a long route at once: an airway brings many.
  route.Route.reserve(256);
  route.Points.reserve(256);
  // The departure is found near the route's first position, when the route has one.
  const auto firstPosition = std::find_if(items.begin(), items.end(), [](const TItem& item) {
    return !item.Position.Ident.empty();
  });
  // A string copied without its airports starts with a point: said as such, not as a point
  // missing from the data.
  const auto checkAirport = [&](const std::string& ident) {
    std::string names;
    for (const auto& source : data.Sources()) {
      if (!source->Candidates(ident, TNavKind::Airport).empty()) return;
      names += (names.empty() ? "" : ", ") + source->Name();
    }
    throw ENavDataError(Shown(ident) + " is no airport in " + names +
                        ": a route string starts and ends with its airports");
  };
  checkAirport(items.front().Text);
  checkAirport(items.back().Text);
  route.Add(items.front().Text, true);
  if (firstPosition != items.end()) route.AddPosition(*firstPosition);
  route.Place(0);
  route.Route.resize(1);
  route.Points.resize(1);
  for (std::size_t i = 1; i + 1 < items.size(); ++i) {
    const TItem& item = items[i];
    if (!item.Position.Ident.empty()) {
      route.AddPosition(item);
    } else if (!item.IsAirway && items[i + 1].IsAirway) {
      route.Join(*items[i + 1].Airway, item.Text);
    } else if (!item.IsAirway) {
      try {
        route.Add(item.Text, false);
        route.Place(route.Route.size() - 1);
      } catch (const ENavDataError& e) {
        bool airways = false;
        for (const auto& source : data.Sources()) airways = airways || source->HasAirways();
        if (airways) throw;
        throw ENavDataError(std::string(e.what()) + " (and none of them holds airways)");
      }
    } else {
      // Follows the airway from the route's last point to the next point, or to where the next
      // airway meets it; the point after it is taken from the airway.
      const TAirway& airway = *item.Airway;
      if (i == 1 || i + 2 == items.size())
        throw EPlanError("airway " + Shown(item.Text) + " must stand between two points: " +
                         (i == 1 ? "it follows the departure airport" : "the destination follows it"));
      const TRoutePoint& last = route.Route.back();
      const std::string& from = last.Ident;
      const std::size_t start =
          airway.Same(last.Found.Ident, last.Found.Latitude, last.Found.Longitude);
      if (start == TAirway::kNone || last.FoundIn.empty())
        throw EPlanError(Shown(from) + " is not on airway " + Shown(airway.Name) + " in " +
                         airway.Source);
      const TItem& next = items[i + 1];
      std::vector<std::size_t> path;
      if (next.IsAirway) {
        path = airway.Follow(start, [&](std::size_t node) {
          return next.Airway->Same(airway.Ident(node), airway.Latitude(node),
                                   airway.Longitude(node)) != TAirway::kNone;
        });
        if (path.empty())
          throw EPlanError("airways " + Shown(airway.Name) + " and " + Shown(next.Text) +
                           " do not meet after " + Shown(from));
      } else {
        path = airway.Follow(start, [&](std::size_t node) {
          return SameTextAscii(airway.Ident(node), next.Text);
        });
        if (path.empty())
          throw EPlanError(Shown(next.Text) + " is not on airway " + Shown(airway.Name) +
                           " from " + Shown(from) + " in " + airway.Source);
        ++i;  // the point after the airway is its last point
      }
      for (const std::size_t node : path) route.AddAirwayPoint(airway, node, airway.Name);
    }
  }
  route.Add(items.back().Text, true);
  route.Place(route.Route.size() - 1);

  for (std::size_t i = 0; i < route.Points.size(); ++i) {
    const TRoutePoint& point = route.Route[i];
    if (point.FoundIn.empty()) continue;
    if (const char* invalid = PlaceWayPoint(point.Found, point.Found.Kind == TNavKind::Airport,
                                            route.Points[i]))
      throw ENavDataError("the " + std::string(invalid) + " of " + Shown(point.Ident) + " in " +
                          point.FoundIn + " is not valid");
  }
  ExplainRoute(route.Route, route.Points, data);
  WritePointRoute(route.Points, output);
}

}  // namespace skarvel
