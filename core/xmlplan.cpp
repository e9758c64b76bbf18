// XML flight plans (FSX, Prepar3D, MSFS 2020 and 2024) into the lines of one route file.
#include "core/xmlplan.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/navdata.h"
#include "core/pointroute.h"
#include "core/route.h"
#include "core/text.h"
#include "core/xmldocument.h"
#include "core/xmltext.h"

namespace skarvel {

namespace {

using pugi::xml_node;

// An ATCWaypoint entry and its position among all of them, from 1.
struct TEntry {
  xml_node Node;
  std::size_t Position;
};

std::string Value(xml_node element) { return TXmlDocument::Value(element); }

std::string Ident(const TEntry& entry) {
  std::string ident = Value(entry.Node.child("ICAO").child("ICAOIdent"));
  if (ident.empty()) ident = TXmlDocument::Attribute(entry.Node, "id");
  if (ident.empty()) ident = "WPT" + std::to_string(entry.Position);
  return ident;
}

// The first letter of the type, upper-cased: only airports become "A".
std::string Kind(const TEntry& entry) {
  const std::string type = Value(entry.Node.child("ATCWaypointType"));
  if (type.empty()) return {};
  // A letter beyond ASCII stays whole.
  std::string kind = type.substr(0, std::max<std::size_t>(1, Utf8Length(type, 0)));
  kind[0] = UpperAscii(kind[0]);
  return kind;
}

// An en-route point: ident, kind, airway and position, each checked. False when the plan gives
// no position and navigation data may give one.
bool ReadPoint(const TEntry& entry, TWayPoint& point, bool navData) {
  point.Ident = Ident(entry);
  point.Kind = Kind(entry);
  point.Airway = Value(entry.Node.child("ATCAirway"));
  // Airports between the endpoints are read but not written: only written texts must be lines.
  if (point.Kind != kAirport) CheckWrittenTexts(point);
  const std::string position = Value(entry.Node.child("WorldPosition"));
  if (position.empty()) {
    // A user point is only where the plan says it is.
    if (navData && point.Kind != kUserPoint) return false;
    throw EPlanError("waypoint " + Shown(point.Ident) + " has no coordinates");
  }
  if (!ReadWorldPosition(position, point))
    throw EPlanError("coordinates \"" + Shown(position) + "\" of waypoint " + Shown(point.Ident) +
                     " not understood");
  return true;
}

// The departure or destination: ident from its ID element, else the entry that stands for it;
// position from its LLA element, else that entry's WorldPosition. False when the plan gives no
// position and navigation data may give one.
bool ReadAirport(xml_node plan, bool departure, const std::string& id, const TEntry* entry,
                 TWayPoint& point, bool navData) {
  const char* what = departure ? "departure" : "destination";
  point.Kind = kAirport;
  point.Ident = !id.empty() ? id : entry ? Ident(*entry) : std::string();
  if (point.Ident.empty())
    throw EPlanError(std::string("no ") + what + " airport: no " +
                     (departure ? "DepartureID" : "DestinationID") + " and the " +
                     (departure ? "first" : "last") + " waypoint is no airport");
  CheckWrittenTexts(point, departure ? "departure airport" : "destination airport");
  std::string position = Value(plan.child(departure ? "DepartureLLA" : "DestinationLLA"));
  if (position.empty() && entry) position = Value(entry->Node.child("WorldPosition"));
  if (position.empty()) {
    if (navData) return false;
    throw EPlanError(std::string("no coordinates for ") + what + " airport " + point.Ident);
  }
  if (!ReadWorldPosition(position, point))
    throw EPlanError("coordinates \"" + Shown(position) + "\" of " + what + " airport " +
                     point.Ident + " not understood");
  return true;
}

// What the resolution needs of a point read without position: its kind as the plan's type
// says (an unknown type asks for every kind), its region and its terminal area.
TRoutePoint ToBeResolved(const TWayPoint& point, const TEntry* entry) {
  TRoutePoint route;
  route.Ident = point.Ident;
  route.Airway = point.Airway;
  if (point.Kind == kAirport)
    route.Kind = TNavKind::Airport;
  else if (point.Kind == kFix)
    route.Kind = TNavKind::Intersection;
  else if (point.Kind == kVor)
    route.Kind = TNavKind::Vor;
  else if (point.Kind == kNdb)
    route.Kind = TNavKind::Ndb;
  else
    route.AnyKind = true;
  if (entry) {
    const xml_node icao = entry->Node.child("ICAO");
    route.Region = Value(icao.child("ICAORegion"));
    route.Airport = Value(icao.child("ICAOAirport"));
  }
  return route;
}

// The position of a route-file coordinate ("N48.354"), for distances.
double Degrees(const std::string& coordinate) {
  const double value = static_cast<double>(ReadNumber(std::string_view(coordinate).substr(1)));
  return coordinate[0] == 'S' || coordinate[0] == 'W' ? -value : value;
}

}  // namespace

bool ReadWorldPosition(std::string_view text, TWayPoint& point) {
  std::string_view rest = text, latitude, longitude, altitude;
  CutToken(rest, ',', latitude);
  CutToken(rest, ',', longitude);
  CutToken(rest, ',', altitude);
  if (!ConvertXmlCoordinate(latitude, true, point.Latitude) ||
      !ConvertXmlCoordinate(longitude, false, point.Longitude))
    return false;
  point.Altitude = ReadSingle(TrimView(altitude));
  return true;
}

void ConvertXmlPlan(const TXmlDocument& document, TLineList& output, TNavData* navData) {
  const xml_node root = document.Root();
  if (std::strcmp(root.name(), "SimBase.Document") != 0)
    throw EPlanError("not a flight plan: the root element is not SimBase.Document");
  const xml_node plan = root.child("FlightPlan.FlightPlan");
  if (!plan) throw EPlanError("no FlightPlan.FlightPlan element");

  std::vector<TEntry> entries;
  bool anyPosition =
      !Value(plan.child("DepartureLLA")).empty() || !Value(plan.child("DestinationLLA")).empty();
  for (xml_node node = plan.child("ATCWaypoint"); node; node = node.next_sibling("ATCWaypoint")) {
    entries.push_back({node, entries.size() + 1});
    if (!anyPosition) anyPosition = !Value(node.child("WorldPosition")).empty();
  }
  // Without navigation data to place its points, a plan with no position at all fails. Only a
  // plan in MSFS 2024's format is said to be one: any other may hold its positions where no
  // flight plan keeps them (attributes, other elements).
  if (!anyPosition && !navData) {
    if (Value(plan.child("AppVersion").child("AppVersionMajor")) == "12")
      throw EPlanError(
          "the plan carries no coordinates at all (plans saved by MSFS 2024, or by SimBrief for "
          "it, have none)");
    throw EPlanError(
        "the plan carries no coordinates at all (no WorldPosition, DepartureLLA or "
        "DestinationLLA element has a value)");
  }

  // The first and last entries stand for the airports when they are airports of the plan's
  // IDs (or the plan names none).
  const std::string departureId = Value(plan.child("DepartureID"));
  const std::string destinationId = Value(plan.child("DestinationID"));
  auto standsFor = [&](const TEntry& entry, const std::string& id) {
    return Kind(entry) == kAirport && (id.empty() || SameTextAscii(Ident(entry), id));
  };
  const std::size_t n = entries.size();
  const bool first = n > 0 && standsFor(entries.front(), departureId);
  const bool last = n > 0 && standsFor(entries.back(), destinationId);
  const std::size_t begin = first ? 1 : 0;
  const std::size_t end = std::max(begin, last ? n - 1 : n);

  // Procedure legs (MSFS 2020) are left out: a flight computer builds procedures from its own
  // database. Only the fixes where the route joins them stay, the SID's exit and the STAR's
  // entry, when they are named fixes.
  auto has = [](const TEntry& entry, const char* name) {
    return !Value(entry.Node.child(name)).empty();
  };
  std::size_t lastDepartureLeg = end, firstArrivalLeg = end;
  for (std::size_t i = begin; i < end; ++i) {
    if (has(entries[i], "DepartureFP")) lastDepartureLeg = i;
    if (firstArrivalLeg == end && has(entries[i], "ArrivalFP")) firstArrivalLeg = i;
  }
  auto leftOut = [&](std::size_t i) {
    const TEntry& entry = entries[i];
    const bool approach = has(entry, "ApproachTypeFP");
    if (!approach && !has(entry, "DepartureFP") && !has(entry, "ArrivalFP")) return false;
    const bool joint = (i == lastDepartureLeg || i == firstArrivalLeg);
    return !joint || approach || Kind(entry) == kUserPoint;
  };

  // Every point is read and checked in route order. Points without position take theirs from the
  // navigation data, each found near the one before it.
  std::vector<TWayPoint> points;
  std::vector<TRoutePoint> route;
  points.reserve(end - begin + 2);
  auto add = [&](TWayPoint&& read, bool placed, const TEntry* entry, bool wanted) {
    if (navData) {
      TRoutePoint& resolved = route.emplace_back();
      if (placed) {
        resolved.Placed = true;
        resolved.Latitude = Degrees(read.Latitude);
        resolved.Longitude = Degrees(read.Longitude);
      } else {
        resolved = ToBeResolved(read, entry);
        resolved.Wanted = wanted;
      }
    }
    points.push_back(std::move(read));
  };
  const bool hasNavData = navData != nullptr;
  const TEntry* const departureEntry = first ? &entries.front() : nullptr;
  const TEntry* const destinationEntry = last ? &entries.back() : nullptr;
  TWayPoint read;
  bool placed = ReadAirport(plan, true, departureId, departureEntry, read, hasNavData);
  add(std::move(read), placed, departureEntry, true);
  for (std::size_t i = begin; i < end; ++i) {
    if (leftOut(i)) continue;
    read = TWayPoint();
    placed = ReadPoint(entries[i], read, hasNavData);
    // Airports between the endpoints are not written, so they need no position.
    const bool wanted = read.Kind != kAirport;
    add(std::move(read), placed, &entries[i], wanted);
  }
  read = TWayPoint();
  placed = ReadAirport(plan, false, destinationId, destinationEntry, read, hasNavData);
  add(std::move(read), placed, destinationEntry, true);

  if (navData) {
    ResolveRoute(route, *navData);
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (route[i].FoundIn.empty()) continue;
      if (const char* invalid =
              PlaceWayPoint(route[i].Found, points[i].Kind == kAirport, points[i]))
        throw ENavDataError("the " + std::string(invalid) + " of " + Shown(points[i].Ident) +
                            " in " + route[i].FoundIn + " is not valid");
    }
    ExplainRoute(route, points, *navData);
  }
  WritePointRoute(points, output);
}

}  // namespace skarvel
