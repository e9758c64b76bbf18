// XML flight plans (FSX, Prepar3D, MSFS 2020 and 2024) into the lines of one route file.
#include "core/xmlplan.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/navdata.h"
#include "core/route.h"
#include "core/text.h"
#include "core/xmldocument.h"
#include "core/xmltext.h"

namespace skarvel {

namespace {

using pugi::xml_node;

// ---- Coordinates -------------------------------------------------------------------------

// A cursor over one coordinate field; blanks between the parts are optional.
struct TScanner {
  std::string_view Text;
  std::size_t At = 0;

  bool End() const { return At == Text.size(); }
  void SkipBlanks() {
    while (At < Text.size() && Text[At] == ' ') ++At;
  }
  bool Take(std::string_view what) {
    if (Text.substr(At, what.size()) != what) return false;
    At += what.size();
    return true;
  }
  std::string_view Digits() {
    const std::size_t start = At;
    while (At < Text.size() && IsDigit(Text[At])) ++At;
    return Text.substr(start, At - start);
  }
};

// The value of a digit string when it is below limit, else limit.
unsigned SmallValue(std::string_view digits, unsigned limit) {
  unsigned value = 0;
  for (char d : digits) {
    value = value * 10 + static_cast<unsigned>(d - '0');
    if (value >= limit) return limit;
  }
  return value;
}

bool AllZero(std::string_view digits) {
  return digits.find_first_not_of('0') == std::string_view::npos;
}

// floor(k * 0.digits) and the digits of what is left below 1, exactly.
unsigned MultiplyFraction(std::string_view digits, unsigned k, std::string& rest) {
  rest.assign(digits.size(), '0');
  unsigned carry = 0;
  for (std::size_t i = digits.size(); i > 0; --i) {
    const unsigned v = static_cast<unsigned>(digits[i - 1] - '0') * k + carry;
    rest[i - 1] = static_cast<char>('0' + v % 10);
    carry = v / 10;
  }
  return carry;
}

// 1 when 0.a + 0.b reaches 1, else 0.
unsigned FractionSumCarry(std::string_view a, std::string_view b) {
  unsigned carry = 0;
  for (std::size_t i = std::max(a.size(), b.size()); i > 0; --i) {
    const unsigned da = i <= a.size() ? static_cast<unsigned>(a[i - 1] - '0') : 0;
    const unsigned db = i <= b.size() ? static_cast<unsigned>(b[i - 1] - '0') : 0;
    carry = (da + db + carry) / 10;
  }
  return carry;
}

// Adds one to a digit string, keeping its width ("089" -> "090", "9" -> "10").
std::string Increment(std::string digits) {
  for (std::size_t i = digits.size(); i > 0; --i) {
    if (digits[i - 1] != '9') {
      ++digits[i - 1];
      return digits;
    }
    digits[i - 1] = '0';
  }
  return "1" + digits;
}

std::string Thousandths(unsigned t) {
  return std::string{'.', static_cast<char>('0' + t / 100), static_cast<char>('0' + t / 10 % 10),
                     static_cast<char>('0' + t % 10)};
}

// Hemisphere letter, degrees, a degree mark, then whole minutes ' and optional seconds ", or
// decimal minutes '.
bool ConvertDegreesMinutes(std::string_view text, bool latitude, std::string& result) {
  TScanner s{text};
  const char hemisphere = UpperAscii(text[0]);
  if (latitude ? hemisphere != 'N' && hemisphere != 'S' : hemisphere != 'E' && hemisphere != 'W')
    return false;
  s.At = 1;
  s.SkipBlanks();
  const std::string_view degrees = s.Digits();
  if (degrees.empty()) return false;
  s.SkipBlanks();
  if (!s.Take("\xC2\xB0") && !s.Take("*")) return false;
  s.SkipBlanks();
  const std::string_view minutes = s.Digits();
  if (minutes.empty()) return false;
  std::string_view minutesFraction, seconds, secondsFraction;
  const bool decimalMinutes = s.Take(".");
  if (decimalMinutes) {
    minutesFraction = s.Digits();
    if (minutesFraction.empty()) return false;
  }
  s.SkipBlanks();
  if (!s.Take("'")) return false;
  s.SkipBlanks();
  if (!decimalMinutes && !s.End()) {
    seconds = s.Digits();
    if (seconds.empty()) return false;
    if (s.Take(".")) {
      secondsFraction = s.Digits();
      if (secondsFraction.empty()) return false;
    }
    s.SkipBlanks();
    if (!s.Take("\"")) return false;
    s.SkipBlanks();
  }
  if (!s.End()) return false;

  const unsigned limit = latitude ? 90 : 180;
  const unsigned m = SmallValue(minutes, 60), sec = SmallValue(seconds, 60);
  const unsigned deg = SmallValue(degrees, limit + 1);
  if (m >= 60 || sec >= 60 || deg > limit) return false;
  if (deg == limit && !(AllZero(minutes) && AllZero(minutesFraction) && AllZero(seconds) &&
                        AllZero(secondsFraction)))
    return false;

  // The fraction of a degree is (60 m + s) / 3600; in thousandths, rounded half up, that is
  // floor((floor(300 m + 5 s) + 9) / 18), and the floor needs only exact decimal digits.
  std::string restM, restS;
  const unsigned whole = 300 * m + 5 * sec + MultiplyFraction(minutesFraction, 300, restM) +
                         MultiplyFraction(secondsFraction, 5, restS) +
                         FractionSumCarry(restM, restS);
  unsigned t = (whole + 9) / 18;
  std::string degreeText(degrees);
  if (t >= 1000) {
    t -= 1000;
    degreeText = Increment(std::move(degreeText));
  }
  result = hemisphere + degreeText + Thousandths(t);
  return true;
}

// Signed decimal degrees: 54.285833 or -130.444678.
bool ConvertDecimalDegrees(std::string_view text, bool latitude, std::string& result) {
  TScanner s{text};
  const bool minus = s.Take("-");
  if (!minus) s.Take("+");
  std::string_view whole = s.Digits(), fraction;
  if (s.Take(".")) fraction = s.Digits();
  if ((whole.empty() && fraction.empty()) || !s.End()) return false;

  const unsigned limit = latitude ? 90 : 180;
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  const unsigned deg = SmallValue(whole, limit + 1);
  if (deg > limit || (deg == limit && !AllZero(fraction))) return false;
  // The sign of the value before rounding: -0.0 is north, -0.0004 south.
  const bool negative = minus && !(AllZero(whole) && AllZero(fraction));

  unsigned t = 0;
  for (std::size_t i = 0; i < 3; ++i)
    t = t * 10 + (i < fraction.size() ? static_cast<unsigned>(fraction[i] - '0') : 0);
  if (fraction.size() > 3 && fraction[3] >= '5') ++t;  // ties away from zero
  std::string degreeText = whole.empty() ? "0" : std::string(whole);
  if (t >= 1000) {
    t -= 1000;
    degreeText = Increment(std::move(degreeText));
  }
  result =
      (latitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E')) + degreeText + Thousandths(t);
  return true;
}

// ---- The plan ----------------------------------------------------------------------------

class TXmlPlan {
 public:
  explicit TXmlPlan(const TXmlDocument& document) : Document(document) {}

  void Convert(TLineList& output, TNavData* navData);

 private:
  struct TEntry {
    xml_node Node;
    std::size_t Position;  // among all ATCWaypoint entries, from 1
  };

  std::string Ident(const TEntry& entry) const;
  std::string Kind(const TEntry& entry) const;
  static std::string Value(xml_node element) { return TXmlDocument::Value(element); }
  static std::string Attribute(xml_node element, const char* name) {
    return TXmlDocument::Attribute(element, name);
  }
  bool ReadPoint(const TEntry& entry, TWayPoint& point, bool navData) const;
  bool ReadAirport(bool departure, const std::string& id, const TEntry* entry, TWayPoint& point,
                   bool navData) const;
  TRoutePoint ToBeResolved(const TWayPoint& point, const TEntry* entry) const;

  const TXmlDocument& Document;
  xml_node Plan;
};

std::string TXmlPlan::Ident(const TEntry& entry) const {
  std::string ident = Value(entry.Node.child("ICAO").child("ICAOIdent"));
  if (ident.empty()) ident = Attribute(entry.Node, "id");
  if (ident.empty()) ident = "WPT" + std::to_string(entry.Position);
  return ident;
}

// The first letter of the type, upper-cased: only airports become "A".
std::string TXmlPlan::Kind(const TEntry& entry) const {
  const std::string type = Value(entry.Node.child("ATCWaypointType"));
  if (type.empty()) return {};
  std::size_t length = 1;  // a letter beyond ASCII stays whole
  const unsigned char lead = static_cast<unsigned char>(type[0]);
  if (lead >= 0xF0)
    length = 4;
  else if (lead >= 0xE0)
    length = 3;
  else if (lead >= 0xC0)
    length = 2;
  std::string kind = type.substr(0, length);
  kind[0] = UpperAscii(kind[0]);
  return kind;
}

// An en-route point: ident, kind, airway and position, each checked. False when the plan gives
// no position and navigation data may give one.
bool TXmlPlan::ReadPoint(const TEntry& entry, TWayPoint& point, bool navData) const {
  point.Ident = Ident(entry);
  point.Kind = Kind(entry);
  point.Airway = Value(entry.Node.child("ATCAirway"));
  // Airports between the endpoints are read but not written: only written texts must be lines.
  if (point.Kind != "A") CheckWrittenTexts(point);
  const std::string position = Value(entry.Node.child("WorldPosition"));
  if (position.empty()) {
    // A user point is only where the plan says it is.
    if (navData && point.Kind != "U") return false;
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
bool TXmlPlan::ReadAirport(bool departure, const std::string& id, const TEntry* entry,
                           TWayPoint& point, bool navData) const {
  const char* what = departure ? "departure" : "destination";
  point.Kind = "A";
  point.Ident = !id.empty() ? id : entry ? Ident(*entry) : std::string();
  if (point.Ident.empty())
    throw EPlanError(std::string("no ") + what + " airport: no " +
                     (departure ? "DepartureID" : "DestinationID") + " and the " +
                     (departure ? "first" : "last") + " waypoint is no airport");
  if (HasControlCharacter(point.Ident))
    throw EPlanError(std::string(what) + " airport \"" + Shown(point.Ident) +
                     "\" has a control character in its ident");
  std::string position = Value(Plan.child(departure ? "DepartureLLA" : "DestinationLLA"));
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
TRoutePoint TXmlPlan::ToBeResolved(const TWayPoint& point, const TEntry* entry) const {
  TRoutePoint route;
  route.Ident = point.Ident;
  if (point.Kind == "A")
    route.Kind = TNavKind::Airport;
  else if (point.Kind == "I")
    route.Kind = TNavKind::Intersection;
  else if (point.Kind == "V")
    route.Kind = TNavKind::Vor;
  else if (point.Kind == "N")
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

void TXmlPlan::Convert(TLineList& output, TNavData* navData) {
  const xml_node root = Document.Root();
  if (std::strcmp(root.name(), "SimBase.Document") != 0)
    throw EPlanError("not a flight plan: the root element is not SimBase.Document");
  Plan = root.child("FlightPlan.FlightPlan");
  if (!Plan) throw EPlanError("no FlightPlan.FlightPlan element");

  std::vector<TEntry> entries;
  bool anyPosition =
      !Value(Plan.child("DepartureLLA")).empty() || !Value(Plan.child("DestinationLLA")).empty();
  for (xml_node node = Plan.child("ATCWaypoint"); node; node = node.next_sibling("ATCWaypoint")) {
    entries.push_back({node, entries.size() + 1});
    if (!anyPosition) anyPosition = !Value(node.child("WorldPosition")).empty();
  }
  // Without navigation data to place its points, a plan with no position at all fails. Only a
  // plan in MSFS 2024's format is said to be one: any other may hold its positions where no
  // flight plan keeps them (attributes, other elements).
  if (!anyPosition && !navData) {
    if (Value(Plan.child("AppVersion").child("AppVersionMajor")) == "12")
      throw EPlanError(
          "the plan carries no coordinates at all (plans saved by MSFS 2024, or by SimBrief for "
          "it, have none)");
    throw EPlanError(
        "the plan carries no coordinates at all (no WorldPosition, DepartureLLA or "
        "DestinationLLA element has a value)");
  }

  // The first and last entries stand for the airports when they are airports of the plan's
  // IDs (or the plan names none).
  const std::string departureId = Value(Plan.child("DepartureID"));
  const std::string destinationId = Value(Plan.child("DestinationID"));
  auto standsFor = [&](const TEntry& entry, const std::string& id) {
    return Kind(entry) == "A" && (id.empty() || SameTextAscii(Ident(entry), id));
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
    return !joint || approach || Kind(entry) == "U";
  };

  // Every check comes before the first line goes to output.
  TBlockList blocks;
  blocks.Text.reserve(512 + 64 * entries.size());  // about a block per entry, grown once
  TWayPoint departure;
  const bool departurePlaced =
      ReadAirport(true, departureId, first ? &entries.front() : nullptr, departure, navData);
  if (!navData) WriteAirportBlock(blocks, departure, true);
  TWayPoint point;
  if (!navData) {
    for (std::size_t i = begin; i < end; ++i) {
      if (leftOut(i)) continue;
      ReadPoint(entries[i], point, false);
      WriteEnrouteBlock(blocks, point);
    }
    ReadAirport(false, destinationId, last ? &entries.back() : nullptr, point, false);
    WriteAirportBlock(blocks, point, false);
  } else {
    // Points without position take theirs from the navigation data, each found near the one
    // before it; the route is written once all of them are placed.
    std::vector<TWayPoint> points;
    std::vector<TRoutePoint> route;
    auto add = [&](TWayPoint&& read, bool placed, const TEntry* entry, bool wanted) {
      TRoutePoint& resolved = route.emplace_back();
      if (placed) {
        resolved.Placed = true;
        resolved.Latitude = Degrees(read.Latitude);
        resolved.Longitude = Degrees(read.Longitude);
      } else {
        resolved = ToBeResolved(read, entry);
        resolved.Wanted = wanted;
      }
      points.push_back(std::move(read));
    };
    add(std::move(departure), departurePlaced, first ? &entries.front() : nullptr, true);
    for (std::size_t i = begin; i < end; ++i) {
      if (leftOut(i)) continue;
      TWayPoint read;
      const bool placed = ReadPoint(entries[i], read, true);
      // Airports between the endpoints are not written, so they need no position.
      const bool wanted = read.Kind != "A";
      add(std::move(read), placed, &entries[i], wanted);
    }
    TWayPoint destination;
    const bool destinationPlaced = ReadAirport(
        false, destinationId, last ? &entries.back() : nullptr, destination, true);
    add(std::move(destination), destinationPlaced, last ? &entries.back() : nullptr, true);
    ResolveRoute(route, *navData);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const char* invalid = route[i].FoundIn.empty()
                                ? nullptr
                                : PlaceWayPoint(route[i].Found, points[i].Kind == "A", points[i]);
      if (invalid)
        throw ENavDataError("the " + std::string(invalid) + " of " + Shown(points[i].Ident) +
                            " in " + route[i].FoundIn + " is not valid");
      if (i == 0)
        WriteAirportBlock(blocks, points[i], true);
      else if (i + 1 == points.size())
        WriteAirportBlock(blocks, points[i], false);
      else
        WriteEnrouteBlock(blocks, points[i]);
    }
  }

  WriteRouteHeader(output);
  WriteRouteBlocks(output, std::move(blocks));
}

}  // namespace

bool ConvertXmlCoordinate(std::string_view text, bool latitude, std::string& result) {
  text = TrimView(text);
  if (text.empty()) return false;
  const char c = UpperAscii(text[0]);
  if (c >= 'A' && c <= 'Z') return ConvertDegreesMinutes(text, latitude, result);
  return ConvertDecimalDegrees(text, latitude, result);
}

bool ReadWorldPosition(std::string_view text, TWayPoint& point) {
  std::string_view rest = text, latitude, longitude, altitude;
  CutToken(rest, ',', latitude);
  CutToken(rest, ',', longitude);
  CutToken(rest, ',', altitude);
  std::string lat, lon;
  if (!ConvertXmlCoordinate(latitude, true, lat) || !ConvertXmlCoordinate(longitude, false, lon))
    return false;
  point.Latitude = std::move(lat);
  point.Longitude = std::move(lon);
  point.Altitude = ReadSingle(TrimView(altitude));
  return true;
}

void ConvertXmlPlan(std::string bytes, TLineList& output, TNavData* navData) {
  const TXmlDocument document(std::move(bytes));
  ConvertXmlPlan(document, output, navData);
}

void ConvertXmlPlan(const TXmlDocument& document, TLineList& output, TNavData* navData) {
  TXmlPlan(document).Convert(output, navData);
}

}  // namespace skarvel
