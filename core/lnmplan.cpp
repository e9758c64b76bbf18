// Little Navmap plans (.lnmpln) into the lines of one route file.
#include "core/lnmplan.h"

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/pointroute.h"
#include "core/text.h"
#include "core/xmldocument.h"

namespace skarvel {

namespace {

using pugi::xml_node;

// Reads each Waypoint element into a TWayPoint and passes the whole list on at once.
// ConvertLnmPlan finds the list and walks it, ReadPoint checks and fills one point, and KindOf
// maps the type's text, letter case disregarded, to a kind constant, or to null for a type it does
// not know. The points are collected before WritePointRoute is called, so a waypoint that fails
// ends the conversion with output untouched.
const char* KindOf(const std::string& type) {
  if (SameTextAscii(type, "AIRPORT")) return kAirport;
  if (SameTextAscii(type, "VOR")) return kVor;
  if (SameTextAscii(type, "NDB")) return kNdb;
  if (SameTextAscii(type, "WAYPOINT")) return kFix;
  if (SameTextAscii(type, "USER")) return kUserPoint;
  return nullptr;
}

// One Waypoint element; its children may come in any order.
TWayPoint ReadPoint(const TXmlDocument& document, xml_node waypoint, std::size_t position) {
  // Failures of this point are told at the line of its Waypoint element, even when a child is at
  // fault.
  const std::size_t line = document.LineOf(waypoint);
  TWayPoint point;
  point.Ident = TXmlDocument::Value(waypoint.child("Ident"));
  // Position counts from 1 over the Waypoint elements, so a third waypoint without ident becomes
  // WPT3.
  if (point.Ident.empty()) point.Ident = "WPT" + std::to_string(position);
  const std::string type = TXmlDocument::Value(waypoint.child("Type"));
  const char* kind = KindOf(type);
  if (kind == nullptr)
    FailAtLine(line, "waypoint " + Shown(point.Ident) +
                         (type.empty() ? std::string(" has no Type")
                                       : " has type \"" + Shown(type) +
                                             "\", which is none of AIRPORT, WAYPOINT, VOR, NDB and "
                                             "USER"));
  point.Kind = kind;
  point.Airway = TXmlDocument::Value(waypoint.child("Airway"));  // the airway leading here

  const xml_node pos = waypoint.child("Pos");
  const std::string latitude = TXmlDocument::Attribute(pos, "Lat");
  const std::string longitude = TXmlDocument::Attribute(pos, "Lon");
  if (latitude.empty() || longitude.empty())
    FailAtLine(line, "waypoint " + Shown(point.Ident) + " has no coordinates (Pos Lat and Lon)");
  ReadDecimalPosition(line, latitude, longitude, Shown(point.Ident), point);
  // Feet; a point without one stands at 0, as in the other plans.
  const std::string altitude = TXmlDocument::Attribute(pos, "Alt");
  if (!altitude.empty()) {
    // Tested first, so ReadSingle is given only text that passes as a decimal number.
    if (!IsDecimalNumber(altitude))
      FailAtLine(line, "altitude \"" + Shown(altitude) + "\" of waypoint " + Shown(point.Ident) +
                           " is not a number");
    point.Altitude = ReadSingle(altitude);
  }
  return point;
}

}  // namespace

void ConvertLnmPlan(const TXmlDocument& document, TLineList& output) {
  const xml_node plan = document.Root().child("Flightplan");
  // There is no element to take a line from here, so the message goes without one.
  if (!plan) throw EPlanError("no Flightplan element in the Little Navmap plan");
  const xml_node waypoints = plan.child("Waypoints");
  if (!waypoints) FailAtLine(document.LineOf(plan), "the Flightplan has no Waypoints element");
  // Procedures and Alternates are elements of their own: never part of this list.
  std::vector<TWayPoint> points;
  // Elements of other names in between are passed over and do not count in the numbering.
  for (xml_node waypoint = waypoints.child("Waypoint"); waypoint;
       waypoint = waypoint.next_sibling("Waypoint"))
    points.push_back(ReadPoint(document, waypoint, points.size() + 1));
  WritePointRoute(points, output);
}

}  // namespace skarvel
