// Plan points: the TWayPoint record and the parsers that fill it from plan values.
#include "core/waypoint.h"

#include <algorithm>

#include "core/text.h"

namespace skarvel {

bool ExtendedWaypointLines = false;

namespace {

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

}  // namespace

void CutToken(std::string_view& source, char delimiter, std::string_view& token) {
  // A plain loop: tokens are a few bytes long, too short for a library search to pay off.
  std::size_t p = 0;
  while (p < source.size() && source[p] != delimiter) ++p;
  token = source.substr(0, p);
  source.remove_prefix(p < source.size() ? p + 1 : p);
}

std::string ConvertCoordinate(std::string_view coordinate) {
  // The trimmed text without its first "*" and its first "'", in one pass into a buffer on the
  // stack (on the heap only for texts longer than any real coordinate); the degree text ends at
  // the first blank, the minutes follow it.
  const std::string_view trimmed = TrimView(coordinate);
  char small[64];
  std::string large;
  char* clean = small;
  if (trimmed.size() > sizeof small) {
    large.resize(trimmed.size());
    clean = large.data();
  }
  std::size_t size = 0, blank = std::string_view::npos;
  bool star = false, quote = false;
  for (const char c : trimmed) {
    if (c > '*') {  // digits, letters, the point: not one of the three bytes looked for
      clean[size++] = c;
    } else if (c == '*' && !star) {
      star = true;
    } else if (c == '\'' && !quote) {
      quote = true;
    } else {
      if (c == ' ' && blank == std::string_view::npos) blank = size;
      clean[size++] = c;
    }
  }
  const std::string_view text(clean, size);
  const std::string_view degrees = text.substr(0, blank);
  const std::string_view rest =
      blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);

  const float minutes = ReadSingle(rest);
  const float quotient = minutes / 60.0f;  // one correctly rounded single division
  char formatted[kFixed3Room];
  std::string_view magnitude(formatted, FormatFixed3(quotient, formatted));

  // The sign of negative minutes is dropped, as for a quotient below 1.000.
  if (!magnitude.empty() && magnitude.front() == '-') magnitude.remove_prefix(1);
  // A finite quotient (ReadSingle refuses infinities) always ends in a point and three digits.
  const std::string_view whole = magnitude.substr(0, magnitude.size() - 4);
  const std::string_view fraction = magnitude.substr(magnitude.size() - 4);  // ".477"

  if (whole == "0") return std::string(degrees).append(fraction);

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
