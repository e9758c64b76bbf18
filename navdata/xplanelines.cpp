// The lines of X-Plane's navigation data files, read as untrusted text.
#include "navdata/xplanelines.h"

#include <cmath>

#include "core/text.h"

namespace skarvel {

namespace {

// The last field of line, or empty.
std::string_view LastField(std::string_view line) {
  // Blanks and control bytes at the end are dropped first, so a carriage return left on the line
  // does not become part of the field. A blank line ends with start and end both 0 and gives an
  // empty view.
  std::size_t end = line.size();
  while (end > 0 && IsBlankOrControl(line[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && !IsBlankOrControl(line[start - 1])) --start;
  return line.substr(start, end - start);
}

// ENRT stands where a terminal point names its airport, so it becomes an empty view.
std::string_view AirportOf(std::string_view field) {
  return field == "ENRT" ? std::string_view() : field;
}

// X-Plane's numbers are core's decimal numbers with digits on both sides of a point.
bool IsXPlaneNumber(std::string_view text, TNumberText& parts) {
  // Far more digits than any position or elevation needs are none: they would only cost time.
  return text.size() <= 40 && IsDecimalNumber(text, &parts) && !parts.Whole.empty() &&
         (!parts.Point || !parts.Fraction.empty());
}

}  // namespace

// The fields are views into line and live no longer than its bytes. Splitting stops at max, so a
// result equal to max means "at least that many"; entries past the count are left as they were.
std::size_t SplitXPlaneFields(std::string_view line, std::string_view* fields, std::size_t max) {
  std::size_t count = 0, at = 0;
  const std::size_t size = line.size();
  while (count < max) {
    while (at < size && IsBlankOrControl(line[at])) ++at;
    if (at == size) break;
    const std::size_t start = at;
    while (at < size && !IsBlankOrControl(line[at])) ++at;
    fields[count++] = line.substr(start, at - start);
  }
  return count;
}

std::string_view FirstField(std::string_view line) {
  std::string_view field;
  return SplitXPlaneFields(line, &field, 1) == 1 ? field : std::string_view();
}

// On false, value is left untouched, so the caller sets its own fallback, as Line does for the
// elevation.
bool ReadXPlaneNumber(std::string_view text, double& value) {
  TNumberText parts;
  if (!IsXPlaneNumber(text, parts)) return false;
  value = static_cast<double>(ReadNumber(text));
  return true;
}

bool ReadXPlaneDegrees(std::string_view text, bool latitude, double& value) {
  TNumberText parts;
  if (!IsXPlaneNumber(text, parts)) return false;
  // The limit is checked on the text, as route files round it: 90.0000001 is beyond the pole.
  unsigned degrees = 0;
  // Leaving the loop above 180 keeps a long run of digits from overflowing degrees, while leading
  // zeros do no harm: "0090" counts as 90.
  for (const char c : parts.Whole) {
    degrees = degrees * 10 + static_cast<unsigned>(c - '0');
    if (degrees > 180) return false;
  }
  // The sign plays no part here, as the limits are the same on both sides of zero. Exactly at the
  // limit only zeros may follow the point: "180.000" passes, "180.0001" does not.
  const unsigned limit = latitude ? 90 : 180;
  if (degrees > limit ||
      (degrees == limit && parts.Fraction.find_first_not_of('0') != std::string_view::npos))
    return false;
  value = static_cast<double>(ReadNumber(text));
  return true;
}

bool ReadXPlaneVersionLine(std::string_view line, int& version, std::string& cycle) {
  const std::string_view number = FirstField(line);
  // Six digits at most keep the version within an int.
  if (number.empty() || number.size() > 6) return false;
  version = 0;
  for (char c : number) {
    if (!IsDigit(c)) return false;
    version = version * 10 + (c - '0');
  }
  cycle.clear();
  const std::size_t at = line.find("data cycle");
  if (at != std::string_view::npos) {
    // Skips the ten characters of "data cycle". In "data cycle 2401, build" the comma ends the
    // digits and cycle becomes "2401"; without the phrase cycle stays empty and the line still
    // counts as read.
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
  // The name may be several words, so only the fields up to its first word have fixed places; the
  // type has to be taken from the end of the line.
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

// Packs the first eight bytes, in upper case, with the first byte highest and zeros behind a
// shorter ident: "ab" gives 0x4142000000000000. Keys therefore sort as the upper-case texts do,
// and idents that differ only in case or after the eighth byte share a key.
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
  while (at < line.size() && IsBlankOrControl(line[at])) ++at;
  // Up to five digits are taken though a row code has at most four: the fifth shows that the
  // number is too long, so "13020" gives an empty view instead of "1302".
  const std::size_t start = at;
  while (at < line.size() && at - start < 5 && IsDigit(line[at])) ++at;
  if (at == start || at - start > 4 || (at < line.size() && !IsBlankOrControl(line[at]))) return {};
  return line.substr(start, at - start);
}

// Keeps the best place seen so far for the open airport: a higher priority replaces a lower one
// whatever the lengths, and within one priority only a longer one does, so the first stays on a
// tie.
void TAirportLines::Runway(double lat1, double lon1, double lat2, double lon2, int priority) {
  if (priority < RunwayPriority) return;
  const double length = DistanceMiles(lat1, lon1, lat2, lon2);
  if (priority == RunwayPriority && length <= RunwayLength) return;
  RunwayPriority = priority;
  RunwayLength = length;
  RunwayLat = (lat1 + lat2) / 2;
  // The middle of a runway across the 180th meridian lies on that meridian's side.
  double lon = (lon1 + lon2) / 2;
  // Ends at 179.99 and -179.97 average to 0.01, on the far side of the globe; taking 180 away
  // gives -179.99, between them.
  if (std::fabs(lon1 - lon2) > 180) lon += lon > 0 ? -180 : 180;
  RunwayLon = lon;
}

// "1 759 0 0 KDPA Dupage", "1302 datum_lat 41.907777778",
// "100 30.48 1 0 0.25 1 2 1 02L 41.894 -88.253 0 0 2 0 0 0 20R 41.919 -88.242 0 0 2 0 0 0".
void TAirportLines::Line(std::string_view line) {
  // Most lines of an apt.dat draw taxiways and pavement: their row code alone sends them away.
  const std::string_view row = XPlaneRow(line);
  if (row.empty()) return;
  if (row == "1" || row == "16" || row == "17") {
    // The airport before is closed before this row is checked. If the row then opens none, the
    // rows after it are dropped by the test of Open rather than added to the wrong airport.
    Finish();
    std::string_view f[5];
    if (SplitXPlaneFields(line, f, 5) < 5 || f[4].size() > 16) return;
    Open = true;
    Current.Ident.assign(f[4]);
    if (!ReadXPlaneNumber(f[1], Current.Elevation)) Current.Elevation = 0;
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
    // A helipad has one point, so both ends use the same fields and its middle is the pad itself.
    const std::size_t a = priority == 3 ? 9 : priority == 2 ? 4 : 2;
    const std::size_t b = priority == 3 ? 18 : priority == 2 ? 7 : 2;
    // The last field needed is b + 1, so a land runway takes 20 fields, a water runway 9 and a
    // helipad 4; a shorter row is ignored.
    if (n <= b + 1) return;
    double lat1, lon1, lat2, lon2;
    if (ReadXPlaneDegrees(f[a], true, lat1) && ReadXPlaneDegrees(f[a + 1], false, lon1) &&
        ReadXPlaneDegrees(f[b], true, lat2) && ReadXPlaneDegrees(f[b + 1], false, lon2))
      Runway(lat1, lon1, lat2, lon2, priority);
  } else if (row == "99") {
    Finish();
  }
}

// Also does the reset between airports, and with none open it hands nothing on, so a repeated call
// is harmless.
void TAirportLines::Finish() {
  if (Open) {
    double lat, lon;
    bool placed = false;
    // Both datum texts must be readable; one alone, or a datum of 0, 0, counts as not given and
    // the runway is used instead.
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
    // The consumer gets Current itself, which is cleared right afterwards: it may move from it,
    // but must not keep the reference.
    if (placed) Consumer(Current);
  }
  Open = false;
  Current = TAirport();
  DatumLat.clear();
  DatumLon.clear();
  // With priority 0 the old RunwayLat and RunwayLon are not read, and a length of -1 is below any
  // real one.
  RunwayPriority = 0;
  RunwayLength = -1;
}

}  // namespace skarvel
