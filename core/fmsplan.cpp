// X-Plane flight plans (.fms, version 1100 and the older version 3) into the lines of one route
// file.
#include "core/fmsplan.h"

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/pointroute.h"
#include "core/text.h"
#include "core/waypoint.h"
#include "core/xmldocument.h"
#include "core/xmltext.h"

namespace skarvel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One line of the plan: its number and its fields.
struct TFmsLine {
  std::size_t Number;
  std::vector<std::string_view> Fields;
};

// The plan's lines that hold anything, each split into its fields. Every byte is checked first:
// UTF-8 text, no control character but the tab.
std::vector<TFmsLine> SplitLines(std::string_view text) {
  std::vector<TFmsLine> lines;
  std::size_t number = 1;
  TFmsLine current{1, {}};
  std::size_t fieldStart = std::string_view::npos;
  const auto endField = [&](std::size_t at) {
    if (fieldStart != std::string_view::npos)
      current.Fields.push_back(text.substr(fieldStart, at - fieldStart));
    fieldStart = std::string_view::npos;
  };
  const auto endLine = [&](std::size_t at) {
    endField(at);
    if (!current.Fields.empty()) lines.push_back(std::move(current));
    current = TFmsLine{++number, {}};
  };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\r' || b == '\n') {
      endLine(i);
      i += (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (IsBlank(static_cast<char>(b))) {
      endField(i);
      ++i;
      continue;
    }
    if (b < 32 || b == 127) FailAtLine(number, "control character " + Hex2(b));
    const std::size_t length = Utf8Length(text, i);
    if (length == 0) FailAtLine(number, "byte " + Hex2(b) + " is not UTF-8 text");
    if (fieldStart == std::string_view::npos) fieldStart = i;
    i += length;
  }
  endLine(text.size());
  return lines;
}

// A count: digits only, below a billion.
bool ReadCount(std::string_view text, std::size_t& count) {
  if (text.empty() || text.size() > 9) return false;
  count = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

// A waypoint line: "type ident via altitude latitude longitude", without via in version 3.
TWayPoint ReadPoint(const TFmsLine& line, bool hasVia) {
  const std::size_t expected = hasVia ? 6 : 5;
  if (line.Fields.size() != expected)
    FailAtLine(line.Number, "a waypoint line has " + std::to_string(expected) +
                                " fields (type ident " + (hasVia ? "via " : "") +
                                "altitude latitude longitude), this one " +
                                std::to_string(line.Fields.size()));
  const std::string_view type = line.Fields[0];
  TWayPoint point;
  point.Ident = std::string(line.Fields[1]);
  std::size_t code = 0;
  if (!ReadCount(type, code))
    FailAtLine(line.Number,
               "type \"" + Shown(type) + "\" of waypoint " + point.Ident + " is not a number");
  switch (code) {
    case 1:
      point.Kind = kAirport;
      break;
    case 2:
      point.Kind = kNdb;
      break;
    case 3:
      point.Kind = kVor;
      break;
    case 11:
      point.Kind = kFix;
      break;
    case 28:
      point.Kind = kUserPoint;
      break;
    default:
      FailAtLine(line.Number, "waypoint " + point.Ident + " has type " + std::string(type) +
                                  ", which is none of 1, 2, 3, 11 and 28");
  }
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
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    bytes.remove_prefix(kByteOrderMark.size());
  std::size_t i = 0;
  while (i < bytes.size() && IsBlank(bytes[i])) ++i;
  if (i == bytes.size() || (bytes[i] != 'I' && bytes[i] != 'A')) return false;
  for (++i; i < bytes.size() && IsBlank(bytes[i]); ++i) {
  }
  return i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n';
}

void ConvertFmsPlan(std::string_view bytes, TLineList& output) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    bytes.remove_prefix(kByteOrderMark.size());
  const std::vector<TFmsLine> lines = SplitLines(bytes);
  if (lines.empty() || lines[0].Number != 1 || lines[0].Fields.size() != 1 ||
      (lines[0].Fields[0] != "I" && lines[0].Fields[0] != "A"))
    FailAtLine(1, "an X-Plane plan starts with a line \"I\" or \"A\"");
  if (lines.size() < 2) FailAtLine(2, "no version line");
  const TFmsLine& head = lines[1];
  if (head.Fields.size() != 2 || !SameTextAscii(head.Fields[1], "version"))
    FailAtLine(head.Number, "the version line is not \"1100 Version\" or \"3 version\"");
  const bool version3 = head.Fields[0] == "3";
  if (!version3 && head.Fields[0] != "1100")
    FailAtLine(head.Number, "version " + Shown(head.Fields[0]) + " is not read (1100 and 3 are)");

  // The head: in version 1100 keyed lines up to NUMENR; in version 3 two numbers, the second one
  // less than the count of waypoint lines.
  std::size_t next = 2, count = 0, countLine = 0;
  if (version3) {
    if (lines.size() < 4 || lines[2].Fields.size() != 1 || lines[3].Fields.size() != 1 ||
        !ReadCount(lines[2].Fields[0], count))
      FailAtLine(lines.size() > 2 ? lines[2].Number : 3,
                 "a version 3 plan has a number, then its count of waypoints less one, on lines of "
                 "their own");
    if (!ReadCount(lines[3].Fields[0], count))
      FailAtLine(lines[3].Number, "count \"" + Shown(lines[3].Fields[0]) + "\" is not a number");
    ++count;
    countLine = lines[3].Number;
    next = 4;
  } else {
    for (;; ++next) {
      if (next == lines.size())
        FailAtLine(lines.back().Number, "no NUMENR line before the plan ends");
      const TFmsLine& line = lines[next];
      const std::string_view key = line.Fields[0];
      const std::string_view value = line.Fields.size() > 1 ? line.Fields[1] : std::string_view();
      // A route file starts and ends at airports; DEP and DES name points that are none.
      if (key == "DEP" || key == "DES")
        FailAtLine(line.Number,
                   std::string(key) + " " + Shown(value) + ": the plan " +
                       (key == "DEP" ? "starts" : "ends") +
                       " at a point that is no airport, and a route file needs airports "
                       "at both ends");
      if (key == "NUMENR") {
        if (line.Fields.size() != 2 || !ReadCount(value, count))
          FailAtLine(line.Number, "NUMENR is not followed by a count of waypoints");
        countLine = line.Number;
        ++next;
        break;
      }
    }
  }

  const std::size_t found = lines.size() - next;
  if (found != count)
    FailAtLine(countLine, "the plan gives " + std::to_string(count) + " waypoint" +
                              (count == 1 ? "" : "s") + " here but has " + std::to_string(found) +
                              " waypoint line" + (found == 1 ? "" : "s"));
  std::vector<TWayPoint> points;
  points.reserve(found);
  for (std::size_t i = next; i < lines.size(); ++i)
    points.push_back(ReadPoint(lines[i], !version3));
  WritePointRoute(points, output);
}

}  // namespace skarvel
