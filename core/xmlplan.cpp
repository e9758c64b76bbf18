// XML flight plans (FSX, Prepar3D, MSFS 2020 and 2024) into the lines of one route file.
#include "core/xmlplan.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/route.h"
#include "core/text.h"
#include "core/xmltext.h"

namespace skarvel {

namespace {

using pugi::xml_node;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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

// Shown inside a message: at most 60 bytes, control characters as "?".
std::string Shown(std::string_view text) {
  constexpr std::size_t kShown = 60;
  std::string shown(text.substr(0, kShown));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  if (text.size() > kShown) shown += "...";
  return shown;
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

// pugixml leaves references and line ends alone (we resolve them ourselves, so that an unknown
// entity fails the plan) and keeps the text of an element in the element, which halves the
// nodes of a plan.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_embed_pcdata;

const char* ParseProblem(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_unrecognized_tag:
      return "a tag that is not understood";
    case pugi::status_bad_pi:
      return "bad processing instruction or declaration";
    case pugi::status_bad_comment:
      return "bad comment";
    case pugi::status_bad_cdata:
      return "bad CDATA section";
    case pugi::status_bad_doctype:
      return "bad document type declaration";
    case pugi::status_bad_pcdata:
      return "bad text";
    case pugi::status_bad_start_element:
      return "bad start tag";
    case pugi::status_bad_attribute:
      return "bad attribute";
    case pugi::status_bad_end_element:
      return "bad end tag";
    case pugi::status_end_element_mismatch:
      return "end tag does not match";
    case pugi::status_no_document_element:
      return "no root element";
    default:
      return "not understood";
  }
}

// ---- The document's memory ----------------------------------------------------------------

// pugixml's memory, counted, so that a document may take only a share of its plan's size: a node
// costs pugixml some 64 bytes, and a file of nothing but empty elements ("<a/>", 4 bytes) would
// otherwise cost sixteen times its size. Real plans need less than three times theirs.
constexpr std::size_t kDocumentShare = 4, kDocumentAllowance = std::size_t{1} << 20;
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);  // the block's size, aligned
thread_local std::size_t DocumentUsed = 0;
thread_local std::size_t DocumentLimit = SIZE_MAX;
thread_local bool DocumentRefused = false;

void* AllocateDocument(std::size_t size) {
  if (size > DocumentLimit - std::min(DocumentLimit, DocumentUsed)) {
    DocumentRefused = true;
    return nullptr;
  }
  void* block = std::malloc(size + kBlockHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  DocumentUsed += size;
  return static_cast<char*>(block) + kBlockHeader;
}

void FreeDocument(void* memory) {
  if (memory == nullptr) return;
  char* const block = static_cast<char*>(memory) - kBlockHeader;
  DocumentUsed -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

// Puts pugixml's memory through the two functions above, before the first document exists.
void CountDocumentMemory() {
  static const bool counted =
      (pugi::set_memory_management_functions(AllocateDocument, FreeDocument), true);
  (void)counted;
}

// While it lives, documents may take no more than limit bytes more than they hold already.
class TDocumentBudget {
 public:
  explicit TDocumentBudget(std::size_t limit) {
    DocumentLimit = DocumentUsed + limit;
    DocumentRefused = false;
  }
  ~TDocumentBudget() { DocumentLimit = SIZE_MAX; }
  TDocumentBudget(const TDocumentBudget&) = delete;
  TDocumentBudget& operator=(const TDocumentBudget&) = delete;
  static bool Refused() { return DocumentRefused; }
};

[[noreturn]] void NotWellFormed(std::size_t line, const std::string& why) {
  throw EPlanError("not a well-formed XML plan (line " + std::to_string(line) + ": " + why + ")");
}

class TXmlPlan {
 public:
  // nulLine: the line of a NUL byte the plan's bytes were cut at, or 0.
  TXmlPlan(std::string bytes, std::size_t nulLine)
      : Text(XmlPlanToUtf8(std::move(bytes))), Breaks(Text) {
    // In place: pugixml only ends names and values with NULs in Text, and Breaks keeps its lines.
    pugi::xml_parse_result parsed;
    {
      const TDocumentBudget budget(kDocumentShare * Text.size() + kDocumentAllowance);
      parsed = Document.load_buffer_inplace(Text.data(), Text.size(), kParseOptions,
                                            pugi::encoding_utf8);
      if (parsed.status == pugi::status_out_of_memory && TDocumentBudget::Refused())
        throw EPlanError("not a flight plan: more XML elements and attributes than any plan of "
                         "its size holds");
    }
    if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
    // A document cut short by a NUL byte is named by it; one complete before it (a file padded
    // with zeros) is read as before.
    if (!parsed && nulLine != 0) NotWellFormed(nulLine, "a NUL byte, which XML does not allow");
    if (!parsed)
      NotWellFormed(Breaks.LineAt(static_cast<std::size_t>(parsed.offset)),
                    ParseProblem(parsed.status));
    CheckWellFormed();
  }

  void Convert(TLineList& output);

 private:
  struct TEntry {
    xml_node Node;
    std::size_t Position;  // among all ATCWaypoint entries, from 1
  };

  void CheckWellFormed() const;
  std::size_t LineOf(const char* inText) const {
    return Breaks.LineAt(static_cast<std::size_t>(inText - Text.data()));
  }
  std::string Ident(const TEntry& entry) const;
  std::string Kind(const TEntry& entry) const;
  static std::string Value(xml_node element);
  static std::string Attribute(xml_node element, const char* name);
  void ReadPoint(const TEntry& entry, TWayPoint& point) const;
  void ReadAirport(bool departure, const std::string& id, const TEntry* entry,
                   TWayPoint& point) const;

  std::string Text;  // the plan as UTF-8, parsed in place: the document's names and values
  TLineBreaks Breaks;
  pugi::xml_document Document;
  xml_node Plan;
};

// References are checked in every value of the plan, used or not: a plan that refers to an
// entity XML does not define is no XML plan, and its text would be guessed at.
void TXmlPlan::CheckWellFormed() const {
  const xml_node root = Document.document_element();
  std::string resolved, why;
  std::size_t bad = 0;
  std::vector<std::pair<const char*, const char*>> names;  // an element's attributes
  auto check = [&](const char* value, bool attribute) {
    if (*value && !ResolveReferences(value, attribute, resolved, bad, why))
      NotWellFormed(LineOf(value + bad), why);
  };

  for (xml_node node = root.next_sibling(); node; node = node.next_sibling())
    if (node.type() == pugi::node_element)
      NotWellFormed(LineOf(node.name()), "a second root element");

  // Every node once, in document order, without recursion: plans may nest deeply.
  xml_node node = root;
  while (node) {
    if (node.type() == pugi::node_element) {
      check(node.value(), false);  // the element's own text
      names.clear();
      for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        check(a.value(), true);
        names.emplace_back(a.name(), a.value());
      }
      if (names.size() > 1) {
        std::sort(names.begin(), names.end(),
                  [](const auto& x, const auto& y) { return std::strcmp(x.first, y.first) < 0; });
        for (std::size_t i = 1; i < names.size(); ++i)
          if (std::strcmp(names[i - 1].first, names[i].first) == 0)
            NotWellFormed(LineOf(names[i].second),
                          "attribute " + Shown(names[i].first) + " given twice");
      }
    } else if (node.type() == pugi::node_pcdata) {
      check(node.value(), false);
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != root && !node.next_sibling()) node = node.parent();
    if (!node || node == root) break;
    node = node.next_sibling();
  }
}

// The element's text, references resolved, trimmed; "" for a missing element.
std::string TXmlPlan::Value(xml_node element) {
  if (!element) return {};
  std::string text, part, why;
  std::size_t bad;
  ResolveReferences(element.value(), false, text, bad, why);  // checked when the plan was read
  for (xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata) {
      ResolveReferences(child.value(), false, part, bad, why);
      text += part;
    } else if (child.type() == pugi::node_cdata) {
      text += child.value();
    }
  }
  return std::string(TrimXml(text));
}

std::string TXmlPlan::Attribute(xml_node element, const char* name) {
  std::string text, why;
  std::size_t bad;
  ResolveReferences(element.attribute(name).value(), true, text, bad, why);
  return std::string(TrimXml(text));
}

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

// An en-route point: ident, kind, airway and position, each checked.
void TXmlPlan::ReadPoint(const TEntry& entry, TWayPoint& point) const {
  point.Ident = Ident(entry);
  point.Kind = Kind(entry);
  point.Airway = Value(entry.Node.child("ATCAirway"));
  // Airports between the endpoints are read but not written: only written texts must be lines.
  if (point.Kind != "A") {
    if (HasControlCharacter(point.Ident))
      throw EPlanError("waypoint \"" + Shown(point.Ident) +
                       "\" has a control character in its ident");
    if (HasControlCharacter(point.Airway))
      throw EPlanError("airway \"" + Shown(point.Airway) + "\" of waypoint " + point.Ident +
                       " has a control character");
  }
  const std::string position = Value(entry.Node.child("WorldPosition"));
  if (position.empty()) throw EPlanError("waypoint " + Shown(point.Ident) + " has no coordinates");
  if (!ReadWorldPosition(position, point))
    throw EPlanError("coordinates \"" + Shown(position) + "\" of waypoint " + Shown(point.Ident) +
                     " not understood");
}

// The departure or destination: ident from its ID element, else the entry that stands for it;
// position from its LLA element, else that entry's WorldPosition.
void TXmlPlan::ReadAirport(bool departure, const std::string& id, const TEntry* entry,
                           TWayPoint& point) const {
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
  if (position.empty())
    throw EPlanError(std::string("no coordinates for ") + what + " airport " + point.Ident);
  if (!ReadWorldPosition(position, point))
    throw EPlanError("coordinates \"" + Shown(position) + "\" of " + what + " airport " +
                     point.Ident + " not understood");
}

void TXmlPlan::Convert(TLineList& output) {
  const xml_node root = Document.document_element();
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
  // Only a plan in MSFS 2024's format is said to be one: any other may hold its positions where
  // no flight plan keeps them (attributes, other elements).
  if (!anyPosition && Value(Plan.child("AppVersion").child("AppVersionMajor")) == "12")
    throw EPlanError(
        "the plan carries no coordinates at all (plans saved by MSFS 2024, or by SimBrief for "
        "it, have none)");
  if (!anyPosition)
    throw EPlanError(
        "the plan carries no coordinates at all (no WorldPosition, DepartureLLA or "
        "DestinationLLA element has a value)");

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
  ReadAirport(true, departureId, first ? &entries.front() : nullptr, departure);
  WriteAirportBlock(blocks, departure, true);
  TWayPoint point;
  for (std::size_t i = begin; i < end; ++i) {
    if (leftOut(i)) continue;
    ReadPoint(entries[i], point);
    WriteEnrouteBlock(blocks, point);
  }
  TWayPoint destination;
  ReadAirport(false, destinationId, last ? &entries.back() : nullptr, destination);
  WriteAirportBlock(blocks, destination, false);

  output.Add("Converted by Skarvel");
  output.Add("");
  output.Add(IntToStr(blocks.Count));
  output.Add("");
  // One item: saving adds one more CR LF, the route file's last empty line.
  output.Add(std::move(blocks.Text));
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

void ConvertXmlPlan(std::string bytes, TLineList& output) {
  CountDocumentMemory();
  // Text in a single-byte encoding or UTF-8 ends at a NUL byte, as a key=value plan's does; UTF-16
  // holds NUL bytes by nature.
  const std::string_view start = std::string_view(bytes).substr(0, 2);
  std::size_t nulLine = 0;
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos && start != "\xFF\xFE" && start != "\xFE\xFF" &&
      start != std::string_view("<\0", 2) && start != std::string_view("\0<", 2)) {
    nulLine = 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + nul, '\n'));
    bytes.resize(nul);
  }
  TXmlPlan(std::move(bytes), nulLine).Convert(output);
}

}  // namespace skarvel
