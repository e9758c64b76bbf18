// Garmin flight plans (.fpl) into the lines of one route file.
#include "core/fplplan.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/errors.h"
#include "core/pointroute.h"
#include "core/text.h"
#include "core/xmldocument.h"

namespace skarvel {

namespace {

using pugi::xml_node;

const char* KindOf(const std::string& type) {
  if (SameTextAscii(type, "AIRPORT")) return kAirport;
  if (SameTextAscii(type, "VOR")) return kVor;
  if (SameTextAscii(type, "NDB")) return kNdb;
  if (SameTextAscii(type, "INT") || SameTextAscii(type, "INT-VRP")) return kFix;
  if (SameTextAscii(type, "USER WAYPOINT")) return kUserPoint;
  return nullptr;
}

// What a route point names a waypoint by: identifier, type (upper-cased) and country code; a
// missing country code is the empty one, as it is in the table.
using TKey = std::tuple<std::string, std::string, std::string>;

std::string Described(const TKey& key) {
  const auto& [ident, type, country] = key;
  return Shown(ident) + " (" + (type.empty() ? std::string("no type") : Shown(type)) +
         (country.empty() ? std::string() : ", " + Shown(country)) + ")";
}

TKey KeyOf(xml_node node, const char* ident, const char* type, const char* country) {
  return {TXmlDocument::Value(node.child(ident)), UpperCase(TXmlDocument::Value(node.child(type))),
          TXmlDocument::Value(node.child(country))};
}

// A waypoint of the table as a route point.
TWayPoint ReadPoint(const TXmlDocument& document, xml_node waypoint, const TKey& key) {
  const std::size_t line = document.LineOf(waypoint);
  TWayPoint point;
  point.Ident = std::get<0>(key);
  const char* kind = KindOf(std::get<1>(key));
  if (kind == nullptr)
    FailAtLine(line, "waypoint " + Described(key) +
                         " is none of AIRPORT, VOR, NDB, INT, INT-VRP and USER WAYPOINT");
  point.Kind = kind;
  const std::string latitude = TXmlDocument::Value(waypoint.child("lat"));
  const std::string longitude = TXmlDocument::Value(waypoint.child("lon"));
  if (latitude.empty() || longitude.empty())
    FailAtLine(line, "waypoint " + Shown(point.Ident) + " has no coordinates (lat and lon)");
  ReadDecimalPosition(line, latitude, longitude, Shown(point.Ident), point);
  // Metres; a point without one stands at 0, as in the other plans.
  const std::string elevation = TXmlDocument::Value(waypoint.child("elevation"));
  if (!elevation.empty()) {
    std::string feet;
    if (!MetresToFeet(elevation, feet))
      FailAtLine(line, "elevation \"" + Shown(elevation) + "\" of waypoint " + Shown(point.Ident) +
                           " is not a number");
    point.Altitude = ReadSingle(feet);
  }
  return point;
}

}  // namespace

bool MetresToFeet(std::string_view metres, std::string& feet) {
  TNumberText n;
  if (!IsDecimalNumber(metres, &n)) return false;
  // feet = metres / 0.3048 = N * 10000 / 3048 / 10^d, N the number's digits, d its decimals.
  std::string digits(n.Whole);
  digits.append(n.Fraction).append("0000");
  std::string quotient;
  unsigned remainder = 0;
  for (const char c : digits) {
    const unsigned value = remainder * 10 + static_cast<unsigned>(c - '0');
    quotient += static_cast<char>('0' + value / 3048);
    remainder = value % 3048;
  }
  const std::size_t d = n.Fraction.size();  // quotient has at least d + 4 digits
  std::string whole = quotient.substr(0, quotient.size() - d);
  // Half a foot or more: the first of the d dropped digits is 5 or more, or with none dropped,
  // the remainder is half the divisor or more (the remainder adds less than a unit to the
  // dropped digits, and half of 10^d units is a whole number of them).
  if (d > 0 ? quotient[quotient.size() - d] >= '5' : 2 * remainder >= 3048)
    whole = AddDecimal(whole, "1");
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  feet = (n.Negative && whole != "0" ? "-" : "") + whole;
  return true;
}

void ConvertFplPlan(const TXmlDocument& document, TLineList& output) {
  const xml_node root = document.Root();
  const xml_node table = root.child("waypoint-table");
  if (!table) throw EPlanError("no waypoint-table element in the Garmin plan");
  const xml_node route = root.child("route");
  if (!route) throw EPlanError("no route element in the Garmin plan");

  // The table by what route points name; an entry given twice must say the same.
  std::map<TKey, xml_node> waypoints;
  for (xml_node waypoint = table.child("waypoint"); waypoint;
       waypoint = waypoint.next_sibling("waypoint")) {
    const TKey key = KeyOf(waypoint, "identifier", "type", "country-code");
    const auto inserted = waypoints.emplace(key, waypoint);
    if (!inserted.second) {
      const xml_node earlier = inserted.first->second;
      auto same = [&](const char* name) {
        return TXmlDocument::Value(earlier.child(name)) ==
               TXmlDocument::Value(waypoint.child(name));
      };
      if (!same("lat") || !same("lon") || !same("elevation"))
        FailAtLine(
            document.LineOf(waypoint),
            "waypoint " + Described(key) + " is in the waypoint table twice, in different places");
    }
  }

  std::vector<TWayPoint> points;
  for (xml_node routePoint = route.child("route-point"); routePoint;
       routePoint = routePoint.next_sibling("route-point")) {
    const TKey key =
        KeyOf(routePoint, "waypoint-identifier", "waypoint-type", "waypoint-country-code");
    if (std::get<0>(key).empty())
      FailAtLine(document.LineOf(routePoint), "a route-point without waypoint-identifier");
    const auto found = waypoints.find(key);
    if (found == waypoints.end())
      FailAtLine(document.LineOf(routePoint),
                 "route point " + Described(key) + " is not in the waypoint table");
    points.push_back(ReadPoint(document, found->second, key));
  }
  WritePointRoute(points, output);
}

}  // namespace skarvel
