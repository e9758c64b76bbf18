// Plan points: the TWayPoint record and the parsers that fill it from plan values.
#include "core/waypoint.h"

#include <algorithm>

#include "core/text.h"

namespace skarvel {

bool ExtendedWaypointLines = false;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Sum of two decimal digit strings, at least as wide as a (zero-padded).
std::string AddDecimal(std::string_view a, std::string_view b) {
  std::string r;
  int carry = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int d = carry;
    if (i < a.size()) d += a[a.size() - 1 - i] - '0';
    if (i < b.size()) d += b[b.size() - 1 - i] - '0';
    r += static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  std::reverse(r.begin(), r.end());
  return r;
}

void EraseFirst(std::string& s, char c) {
  const std::size_t p = s.find(c);
  if (p != std::string::npos) s.erase(p, 1);
}

}  // namespace

void CutToken(std::string_view& source, char delimiter, std::string_view& token) {
  const std::size_t p = source.find(delimiter);
  if (p == std::string_view::npos) {
    token = source;
    source = {};
  } else {
    token = source.substr(0, p);
    source.remove_prefix(p + 1);
  }
}

std::string ConvertCoordinate(std::string_view coordinate) {
  std::string text = Trim(coordinate);
  EraseFirst(text, '*');
  EraseFirst(text, '\'');
  std::string_view rest = text, degrees;
  CutToken(rest, ' ', degrees);

  const float minutes = ReadSingle(rest);
  const float quotient = minutes / 60.0f;  // one correctly rounded single division
  const std::string formatted = FormatFixed3(quotient);

  // The sign of negative minutes is dropped, as for a quotient below 1.000.
  std::string_view magnitude = formatted;
  if (!magnitude.empty() && magnitude.front() == '-') magnitude.remove_prefix(1);
  const std::size_t point = magnitude.find('.');
  const std::string_view whole = magnitude.substr(0, point);
  const std::string_view fraction = magnitude.substr(point);  // ".477"

  if (whole == "0") return std::string(degrees) + std::string(fraction);

  // Minutes of 59.97 and more reach the next degree. Where the degree text is a hemisphere
  // letter and digits (N48* 60' is N49.000), the whole degrees are carried into its number;
  // any other degree text is followed by the whole quotient, so no text names a point a
  // degree or more away from the plan's.
  const std::size_t letters = (!degrees.empty() && IsLetter(degrees.front())) ? 1 : 0;
  const std::string_view number = degrees.substr(letters);
  if (!number.empty() && std::all_of(number.begin(), number.end(), IsDigit))
    return std::string(degrees.substr(0, letters)) + AddDecimal(number, whole) +
           std::string(fraction);
  return std::string(degrees) + std::string(magnitude);
}

void ParseEndpoint(std::string_view value, TWayPoint& point) {
  std::string_view work = value, token;
  CutToken(work, ',', token);
  point.Ident = std::string(token);  // not trimmed: a blank after "=" stays in the identifier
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
  point.Ident = Trim(token);
  CutToken(work, ',', token);
  point.Kind = Trim(token);
  CutToken(work, ',', token);
  point.Latitude = ConvertCoordinate(TrimView(token));
  CutToken(work, ',', token);
  point.Longitude = ConvertCoordinate(TrimView(token));
  CutToken(work, ',', token);
  point.Altitude = ReadSingle(TrimView(token));
  point.Airway = Trim(work);
}

}  // namespace skarvel
