// X-Plane flight plans (.fms, versions 1100 and 3) into the lines of one route file.
#include "core/fmsplan.h"

#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/pointroute.h"
#include "core/text.h"
#include "core/waypoint.h"
#include "core/xmltext.h"

namespace skarvel {

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// One line of the plan: its number and its fields, the first six of them kept.
struct TFmsLine {
  std::size_t Number = 0;
  std::size_t Count = 0;                   // how many fields the line has
  std::array<std::string_view, 6> Fields;  // beyond Count: left from an earlier line
};

// The plan's lines that hold anything, one at a time, so that a long plan costs no memory per
// line. Every byte is checked as it is read: UTF-8 text, no control character but the tab.
class TFmsLines {
 public:
  explicit TFmsLines(std::string_view text) : Text(text) {}

  // The next line that holds anything; false at the end of the text.
  bool Next(TFmsLine& line) {
    while (At < Text.size() || !Ended) {
      line.Number = Number;
      line.Count = 0;
      std::size_t fieldStart = std::string_view::npos;
      const auto endField = [&](std::size_t at) {
        if (fieldStart == std::string_view::npos) return;
        if (line.Count < line.Fields.size())
          line.Fields[line.Count] = Text.substr(fieldStart, at - fieldStart);
        ++line.Count;
        fieldStart = std::string_view::npos;
      };
      for (;;) {
        if (At == Text.size()) {
          endField(At);
          Ended = true;
          break;
        }
        const unsigned char b = static_cast<unsigned char>(Text[At]);
        if (b == '\r' || b == '\n') {
          endField(At);
          At += (b == '\r' && At + 1 < Text.size() && Text[At + 1] == '\n') ? 2 : 1;
          break;
        }
        if (IsBlankOrTab(static_cast<char>(b))) {
          endField(At++);
          continue;
        }
        if (b < 32 || b == 127) FailAtLine(Number, "control character " + Hex2(b));
        const std::size_t length = Utf8Length(Text, At);
        if (length == 0) FailAtLine(Number, "byte " + Hex2(b) + " is not UTF-8 text");
        if (fieldStart == std::string_view::npos) fieldStart = At;
        At += length;
      }
      ++Number;
      if (line.Count > 0) return true;
    }
    return false;
  }

 private:
  std::string_view Text;
  std::size_t At = 0, Number = 1;
  bool Ended = false;  // the last line, which has no line break, was read
};

// A count: digits only, below a billion.
bool ReadCount(std::string_view text, std::size_t& count) {
  const char* const end = text.data() + text.size();
  return !text.empty() && text.size() <= 9 && std::from_chars(text.data(), end, count).ptr == end;
}

// A waypoint line: "type ident via altitude latitude longitude", without via in version 3.
TWayPoint ReadPoint(const TFmsLine& line, bool hasVia) {
  const std::size_t expected = hasVia ? 6 : 5;
  if (line.Count != expected)
    FailAtLine(line.Number, "a waypoint line has " + std::to_string(expected) +
                                " fields (type ident " + (hasVia ? "via " : "") +
                                "altitude latitude longitude), this one " +
                                std::to_string(line.Count));
  const std::string_view type = line.Fields[0];
  TWayPoint point;
  point.Ident = std::string(line.Fields[1]);
  std::size_t code = 0;
  if (!ReadCount(type, code))
    FailAtLine(line.Number,
               "type \"" + Shown(type) + "\" of waypoint " + point.Ident + " is not a number");
  // X-Plane's codes of the kinds a route file knows.
  static const std::pair<std::size_t, const char*> kKinds[] = {
      {1, kAirport}, {2, kNdb}, {3, kVor}, {11, kFix}, {28, kUserPoint}};
  for (const auto& [number, kind] : kKinds)
    if (code == number) point.Kind = kind;
  if (point.Kind.empty())
    FailAtLine(line.Number, "waypoint " + point.Ident + " has type " + std::string(type) +
                                ", which is none of 1, 2, 3, 11 and 28");
  std::size_t at = 2;
  if (hasVia) {
    const std::string_view via = line.Fields[at++];
    // The airway by which the point is reached; the others say there is none.
    if (via != "ADEP" && via != "ADES" && via != "DRCT") point.Airway = std::string(via);
  }
  const std::string_view altitude = line.Fields[at++];
  if (!IsDecimalNumber(altitude))
    FailAtLine(line.Number, "altitude \"" + Shown(altitude) + "\" of waypoint " + point.Ident +
                                " is not a number");
  point.Altitude = ReadSingle(altitude);
  const std::string_view latitude = line.Fields[at++], longitude = line.Fields[at++];
  ReadDecimalPosition(line.Number, latitude, longitude, point.Ident, point);
  return point;
}

}  // namespace

bool IsFmsPlan(std::string_view bytes) {
  bytes = WithoutByteOrderMark(bytes);
  std::size_t i = 0;
  while (i < bytes.size() && IsBlankOrTab(bytes[i])) ++i;
  if (i == bytes.size() || (bytes[i] != 'I' && bytes[i] != 'A')) return false;
  while (++i < bytes.size() && IsBlankOrTab(bytes[i])) continue;
  return i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n';
}

void ConvertFmsPlan(std::string_view bytes, TLineList& output) {
  bytes = WithoutByteOrderMark(bytes);
  TFmsLines lines(bytes);
  TFmsLine line;
  if (!lines.Next(line) || line.Number != 1 || line.Count != 1 ||
      (line.Fields[0] != "I" && line.Fields[0] != "A"))
    FailAtLine(1, "an X-Plane plan starts with a line \"I\" or \"A\"");
  if (!lines.Next(line)) FailAtLine(2, "no version line");
  if (line.Count != 2 || !SameTextAscii(line.Fields[1], "version"))
    FailAtLine(line.Number, "the version line is not \"1100 Version\" or \"3 version\"");
  const bool version3 = line.Fields[0] == "3";
  if (!version3 && line.Fields[0] != "1100")
    FailAtLine(line.Number, "version " + Shown(line.Fields[0]) + " is not read (1100 and 3 are)");

  // The head: in version 1100 keyed lines up to NUMENR; in version 3 two numbers, the second one
  // less than the count of waypoint lines.
  std::size_t count = 0, countLine = 0;
  if (version3) {
    TFmsLine second;
    const bool first = lines.Next(line);
    if (!first || !lines.Next(second) || line.Count != 1 || second.Count != 1 ||
        !ReadCount(line.Fields[0], count))
      FailAtLine(first ? line.Number : 3,
                 "a version 3 plan has a number, then its count of waypoints less one, on lines of "
                 "their own");
    if (!ReadCount(second.Fields[0], count))
      FailAtLine(second.Number, "count \"" + Shown(second.Fields[0]) + "\" is not a number");
    ++count;
    countLine = second.Number;
  } else {
    for (std::size_t last = line.Number;; last = line.Number) {
      if (!lines.Next(line)) FailAtLine(last, "no NUMENR line before the plan ends");
      const std::string_view key = line.Fields[0];
      const std::string_view value = line.Count > 1 ? line.Fields[1] : std::string_view();
      // A route file starts and ends at airports; DEP and DES name points that are none.
      if (key == "DEP" || key == "DES")
        FailAtLine(line.Number,
                   std::string(key) + " " + Shown(value) + ": the plan " +
                       (key == "DEP" ? "starts" : "ends") +
                       " at a point that is no airport, and a route file needs airports "
                       "at both ends");
      if (key == "NUMENR") {
        if (line.Count != 2 || !ReadCount(value, count))
          FailAtLine(line.Number, "NUMENR is not followed by a count of waypoints");
        countLine = line.Number;
        break;
      }
    }
  }

  // The waypoint lines are read three times rather than held: counted, then each read and
  // checked in order, then read again as the route is written.
  const TFmsLines waypoints = lines;
  std::size_t found = 0;
  for (TFmsLines counted = waypoints; counted.Next(line);) ++found;
  if (found != count)
    FailAtLine(countLine, "the plan gives " + std::to_string(count) + " waypoint" +
                              (count == 1 ? "" : "s") + " here but has " + std::to_string(found) +
                              " waypoint line" + (found == 1 ? "" : "s"));
  TWayPoint first, last;
  std::size_t number = 0;
  for (TFmsLines checked = waypoints; checked.Next(line); ++number) {
    TWayPoint point = ReadPoint(line, !version3);
    if (number == 0) first = point;
    last = std::move(point);
  }
  TFmsLines written = waypoints;
  TWayPoint middle;
  WritePointRoute(
      found,
      [&](std::size_t i) -> const TWayPoint& {
        if (i == 0) return first;
        if (i + 1 == found) return last;
        if (i == 1) written.Next(line);  // the first waypoint line, already given
        written.Next(line);
        return middle = ReadPoint(line, !version3);
      },
      output);
}

}  // namespace skarvel
