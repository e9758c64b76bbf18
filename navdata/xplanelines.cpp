// The lines of X-Plane's navigation data files, read as untrusted text.
#include "navdata/xplanelines.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text.h"

namespace skarvel {

namespace {

// Fields are separated by one or more blanks or tabs; any other byte below 33 counts as one too.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::size_t SplitXPlaneFields(std::string_view line, std::string_view* fields, std::size_t max) {
  std::size_t count = 0, at = 0;
  const std::size_t size = line.size();
  while (count < max) {
    while (at < size && IsBlank(line[at])) ++at;
    if (at == size) break;
    const std::size_t start = at;
    while (at < size && !IsBlank(line[at])) ++at;
    fields[count++] = line.substr(start, at - start);
  }
  return count;
}

namespace {

// The last field of line, or empty.
std::string_view LastField(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && IsBlank(line[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && !IsBlank(line[start - 1])) --start;
  return line.substr(start, end - start);
}

std::string_view AirportOf(std::string_view field) {
  return field == "ENRT" ? std::string_view() : field;
}

// A decimal number as apt.dat writes elevations: sign, digits, optional fraction; 0 otherwise.
double ReadDecimal(std::string_view text) {
  std::size_t at = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  const std::size_t digits = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  if (at == digits || text.size() - digits > 40) return 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
  }
  if (at != text.size()) return 0;
  return static_cast<double>(ReadNumber(text));
}

}  // namespace

std::string_view FirstField(std::string_view line) {
  std::string_view field;
  return SplitXPlaneFields(line, &field, 1) == 1 ? field : std::string_view();
}

bool ReadXPlaneDegrees(std::string_view text, bool latitude, double& value) {
  std::size_t at = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  const std::size_t whole = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  if (at == whole) return false;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction = ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    if (at == fraction) return false;
  }
  // Far more digits than any position needs are no position: they would only cost time.
  if (at != text.size() || text.size() > 40) return false;
  // The limit is checked on the text, as route files round it: 90.0000001 is beyond the pole.
  unsigned degrees = 0;
  std::size_t i = whole;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    degrees = degrees * 10 + static_cast<unsigned>(text[i] - '0');
    if (degrees > 180) return false;
  }
  const unsigned limit = latitude ? 90 : 180;
  if (degrees > limit) return false;
  if (degrees == limit && text.find_first_not_of("0", i + 1) != std::string_view::npos &&
      i < text.size())
    return false;
  value = static_cast<double>(ReadNumber(text));
  return true;
}

bool ReadXPlaneVersionLine(std::string_view line, int& version, std::string& cycle) {
  std::string_view fields[2];
  if (SplitXPlaneFields(line, fields, 2) < 1) return false;
  const std::string_view number = fields[0];
  if (number.empty() || number.size() > 6) return false;
  version = 0;
  for (char c : number) {
    if (!IsDigit(c)) return false;
    version = version * 10 + (c - '0');
  }
  cycle.clear();
  const std::size_t at = line.find("data cycle");
  if (at != std::string_view::npos) {
    std::size_t i = at + 10;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    while (i < line.size() && IsDigit(line[i]) && cycle.size() < 8) cycle += line[i++];
  }
  return true;
}

bool ReadFixLine(std::string_view line, TXPlanePoint& point) {
  std::string_view f[5];
  if (SplitXPlaneFields(line, f, 5) < 5) return false;
  double lat, lon;
  if (!ReadXPlaneDegrees(f[0], true, lat) || !ReadXPlaneDegrees(f[1], false, lon)) return false;
  point = {f[0], f[1], f[2], AirportOf(f[3]), f[4], TNavKind::Intersection};
  return true;
}

bool ReadNavLine(std::string_view line, TXPlanePoint& point) {
  std::string_view f[11];
  if (SplitXPlaneFields(line, f, 11) < 11) return false;
  TNavKind kind;
  if (f[0] == "2")
    kind = TNavKind::Ndb;
  else if (f[0] == "3" || (f[0] == "13" && LastField(line) != "DME-ILS"))
    kind = TNavKind::Vor;
  else
    return false;
  double lat, lon;
  if (!ReadXPlaneDegrees(f[1], true, lat) || !ReadXPlaneDegrees(f[2], false, lon)) return false;
  point = {f[1], f[2], f[7], AirportOf(f[8]), f[9], kind};
  return true;
}

std::uint64_t XPlaneKey(std::string_view ident) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const char c = i < ident.size() ? UpperAscii(ident[i]) : '\0';
    key = key << 8 | static_cast<unsigned char>(c);
  }
  return key;
}

std::string_view XPlaneRow(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  const std::size_t start = at;
  while (at < line.size() && at - start < 5 && IsDigit(line[at])) ++at;
  if (at == start || at - start > 4 || (at < line.size() && !IsBlank(line[at]))) return {};
  return line.substr(start, at - start);
}

namespace {

// Whether the line at data[at] (at below size) may be a row 1, 16, 17 or 1302.
bool MayBeAirportLine(const char* data, std::size_t size, std::size_t at) {
  const unsigned char first = static_cast<unsigned char>(data[at]);
  if (first <= 32) return true;
  if (first != '1') return false;
  if (at + 1 == size) return true;
  const unsigned char second = static_cast<unsigned char>(data[at + 1]);
  return second <= 32 || second == '3' || second == '6' || second == '7';
}

// The line starts after the line ends at data[from, size - 1), as the scalar twin finds them.
void FindScalar(const char* data, std::size_t size, std::size_t from,
                std::vector<std::size_t>& starts) {
  while (from + 1 < size) {
    const void* end = std::memchr(data + from, '\n', size - 1 - from);
    if (!end) return;
    from = static_cast<std::size_t>(static_cast<const char*>(end) - data) + 1;
    if (MayBeAirportLine(data, size, from)) starts.push_back(from);
  }
}

}  // namespace

void FindAirportLineStartsScalar(const char* data, std::size_t size,
                                 std::vector<std::size_t>& starts) {
  starts.clear();
  if (size == 0) return;
  if (MayBeAirportLine(data, size, 0)) starts.push_back(0);
  FindScalar(data, size, 0, starts);
}

void FindAirportLineStarts(const char* data, std::size_t size, std::vector<std::size_t>& starts) {
#if defined(__SSE2__)
  starts.clear();
  if (size == 0) return;
  if (MayBeAirportLine(data, size, 0)) starts.push_back(0);
  // Each step looks at the line ends of data[i, i + 16) and the two bytes after each.
  const __m128i newline = _mm_set1_epi8('\n'), one = _mm_set1_epi8('1');
  const __m128i blank = _mm_set1_epi8(32), three = _mm_set1_epi8('3');
  const __m128i six = _mm_set1_epi8('6'), seven = _mm_set1_epi8('7');
  std::size_t i = 0;
  for (; i + 18 <= size; i += 16) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 2));
    const __m128i ends = _mm_cmpeq_epi8(v0, newline);
    // A byte up to 32: the unsigned maximum with 32 is 32.
    const __m128i low1 = _mm_cmpeq_epi8(_mm_max_epu8(v1, blank), blank);
    const __m128i low2 = _mm_cmpeq_epi8(_mm_max_epu8(v2, blank), blank);
    const __m128i second =
        _mm_or_si128(_mm_or_si128(low2, _mm_cmpeq_epi8(v2, three)),
                     _mm_or_si128(_mm_cmpeq_epi8(v2, six), _mm_cmpeq_epi8(v2, seven)));
    const __m128i may = _mm_or_si128(low1, _mm_and_si128(_mm_cmpeq_epi8(v1, one), second));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(ends, may)));
    while (mask != 0) {
      starts.push_back(i + static_cast<std::size_t>(__builtin_ctz(mask)) + 1);
      mask &= mask - 1;
    }
  }
  FindScalar(data, size, i, starts);  // the line ends of the last 17 bytes at most
#else
  FindAirportLineStartsScalar(data, size, starts);
#endif
}

void TAirportStarts::Lines(const char* data, std::size_t size, std::uint64_t at,
                           std::uint32_t file) {
  FindAirportLineStarts(data, size, Found);
  std::string_view f[5];
  for (const std::size_t start : Found) {
    const void* end = std::memchr(data + start, '\n', size - start);
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - (data + start))
            : size - start;
    const std::string_view line(data + start, length);
    const std::string_view row = XPlaneRow(line);
    if (row == "1" || row == "16" || row == "17") {
      // As TAirportLines reads them: five fields, an ident of up to 16 bytes.
      if (SplitXPlaneFields(line, f, 5) == 5 && f[4].size() <= 16)
        Starts.push_back({static_cast<std::uint32_t>(at + start), file, XPlaneKey(f[4])});
    } else if (row == "1302" && !Starts.empty() && Starts.back().Ident != 0 &&
               SplitXPlaneFields(line, f, 3) == 3 && f[1] == "icao_code" && f[2].size() <= 40) {
      Icaos.emplace_back(static_cast<std::uint32_t>(Starts.size() - 1), XPlaneKey(f[2]));
    }
  }
}

void TAirportLines::Runway(double lat1, double lon1, double lat2, double lon2, int priority) {
  if (priority < RunwayPriority) return;
  const double length = DistanceMiles(lat1, lon1, lat2, lon2);
  if (priority == RunwayPriority && length <= RunwayLength) return;
  RunwayPriority = priority;
  RunwayLength = length;
  RunwayLat = (lat1 + lat2) / 2;
  // The middle of a runway across the 180th meridian lies on that meridian's side.
  double lon = (lon1 + lon2) / 2;
  if (std::fabs(lon1 - lon2) > 180) lon += lon > 0 ? -180 : 180;
  RunwayLon = lon;
}

void TAirportLines::Line(std::string_view line) {
  // Most lines of an apt.dat draw taxiways and pavement: their row code alone sends them away.
  const std::string_view row = XPlaneRow(line);
  if (row.empty()) return;
  if (row == "1" || row == "16" || row == "17") {
    Finish();
    std::string_view f[5];
    if (SplitXPlaneFields(line, f, 5) < 5 || f[4].size() > 16) return;
    Open = true;
    Current.Ident.assign(f[4]);
    Current.Elevation = ReadDecimal(f[1]);
    return;
  }
  if (!Open) return;
  if (row == "1302") {
    std::string_view f[3];
    if (SplitXPlaneFields(line, f, 3) < 3 || f[2].size() > 40) return;
    if (f[1] == "datum_lat")
      DatumLat.assign(f[2]);
    else if (f[1] == "datum_lon")
      DatumLon.assign(f[2]);
    else if (f[1] == "icao_code")
      Current.Icao.assign(f[2]);
    else if (f[1] == "region_code")
      Current.Region.assign(f[2]);
  } else if (row == "100" || row == "101" || row == "102") {
    // Land runway ends at fields 9/10 and 18/19, water runway ends at 4/5 and 7/8, a helipad at
    // 2/3.
    std::string_view f[20];
    const std::size_t n = SplitXPlaneFields(line, f, 20);
    const int priority = row == "100" ? 3 : row == "101" ? 2 : 1;
    const std::size_t a = priority == 3 ? 9 : priority == 2 ? 4 : 2;
    const std::size_t b = priority == 3 ? 18 : priority == 2 ? 7 : 2;
    if (n <= b + 1) return;
    double lat1, lon1, lat2, lon2;
    if (ReadXPlaneDegrees(f[a], true, lat1) && ReadXPlaneDegrees(f[a + 1], false, lon1) &&
        ReadXPlaneDegrees(f[b], true, lat2) && ReadXPlaneDegrees(f[b + 1], false, lon2))
      Runway(lat1, lon1, lat2, lon2, priority);
  } else if (row == "99") {
    Finish();
  }
}

void TAirportLines::Finish() {
  if (Open) {
    double lat, lon;
    bool placed = false;
    if (ReadXPlaneDegrees(DatumLat, true, lat) && ReadXPlaneDegrees(DatumLon, false, lon) &&
        (lat != 0 || lon != 0)) {
      Current.Latitude = lat;
      Current.Longitude = lon;
      Current.LatitudeText = DatumLat;
      Current.LongitudeText = DatumLon;
      placed = true;
    } else if (RunwayPriority > 0) {
      Current.Latitude = RunwayLat;
      Current.Longitude = RunwayLon;
      placed = true;
    }
    if (placed) Consumer(Current);
  }
  Open = false;
  Current = TAirport();
  DatumLat.clear();
  DatumLon.clear();
  RunwayPriority = 0;
  RunwayLength = -1;
}

}  // namespace skarvel
