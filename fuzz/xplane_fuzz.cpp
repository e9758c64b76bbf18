// Any bytes as the lines of X-Plane's earth_fix.dat, earth_nav.dat, apt.dat and earth_awy.dat:
// every line reader must hold, every point a reader accepts must give route-file coordinates, and
// every airway end must be a point of the data.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/navdata.h"
#include "core/text.h"
#include "core/xmlplan.h"
#include "navdata/xplane.h"

namespace {

using namespace skarvel;

void CheckPosition(std::string_view lat, std::string_view lon) {
  std::string a, b;
  if (!ConvertXmlCoordinate(lat, true, a) || !ConvertXmlCoordinate(lon, false, b)) std::abort();
}

namespace fs = std::filesystem;

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of fixes and navaids, idents of one letter, some of one ident and region twice; the
// input becomes its earth_awy.dat.
struct TDataFolder {
  fs::path Path;
  TDataFolder() {
    std::string name = (fs::temp_directory_path() / "skarvel-xplane-fuzz-XXXXXX").string();
    if (!mkdtemp(name.data())) std::abort();
    Path = name;
    Write(Path / "earth_fix.dat",
          "I\n1100 Version\n1.0 1.0 A ENRT ZZ\n2.0 2.0 A ENRT ZZ\n3.0 3.0 B ENRT ZZ\n"
          "4.0 4.0 C KXXX YY\n5.0 5.0 A ENRT YY\n99\n");
    Write(Path / "earth_nav.dat",
          "I\n1100 Version\n3 6.0 6.0 0 11400 130 1.000 V ENRT ZZ V VOR\n"
          "2 7.0 7.0 0 409 25 0.000 N ENRT ZZ N NDB\n3 8.0 8.0 0 11500 130 1.000 N ENRT ZZ N VOR\n"
          "99\n");
  }
  ~TDataFolder() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
};

// "ident region kind lat lon" of an airway's end, after checking that it is a point of the data.
std::string CheckedEnd(TNavSource& source, const TNavCandidate& end) {
  bool found = false;
  for (const TNavCandidate& c : source.Candidates(end.Ident, end.Kind))
    found = found || (c.Region == end.Region && c.LatitudeText == end.LatitudeText &&
                      c.LongitudeText == end.LongitudeText && c.Kind == end.Kind);
  if (!found || end.Kind == TNavKind::Airport) std::abort();
  CheckPosition(end.LatitudeText, end.LongitudeText);
  return end.Ident + " " + end.Region + " " + std::to_string(static_cast<int>(end.Kind)) + " " +
         end.LatitudeText + " " + end.LongitudeText;
}

// The segments of the airway name, checked, as text: the same when asked again in capitals.
void CheckAirway(TNavSource& source, const std::string& name) {
  std::string text[2];
  for (int asked = 0; asked < 2; ++asked) {
    try {
      for (const TAirwaySegment& s : source.AirwaySegments(asked ? UpperCase(name) : name)) {
        if (s.Direction != 'N' && s.Direction != 'F' && s.Direction != 'B') std::abort();
        text[asked] += CheckedEnd(source, s.From) + s.Direction + CheckedEnd(source, s.To) + "\n";
      }
    } catch (const ENavDataError& e) {
      // Only an input of more rows of one name than an airway may hold fails.
      if (std::string_view(e.what()).find("more than") == std::string_view::npos) std::abort();
      text[asked] = "failed";
    }
  }
  if (text[0] != text[1]) std::abort();
}

// The input as earth_awy.dat; each of its first words (split at blanks and '-') asked for. A
// source is opened for each input: the run takes far longer than the line readers' alone.
void CheckAirways(std::string_view input) {
  static const TDataFolder folder;
  Write(folder.Path / "earth_awy.dat", "I\n1100 Version\n" + std::string(input));
  const auto source = OpenXPlaneData(folder.Path.string());
  if (!source->HasAirways()) std::abort();
  std::set<std::string> names;
  std::string word;
  for (std::size_t at = 0; at <= input.size() && names.size() < 16; ++at) {
    if (at < input.size() && !IsBlankOrControl(input[at]) && input[at] != '-') {
      word += input[at];
    } else if (!word.empty()) {
      names.insert(word);
      word.clear();
    }
  }
  for (const std::string& name : names) CheckAirway(*source, name);
}

}  // namespace

// Built twice: once for the line readers, once (SKARVEL_FUZZ_AIRWAYS 1) for the airways, whose
// source opened for each input would leave the line readers a hundredth of the runs.
constexpr bool kAirways = SKARVEL_FUZZ_AIRWAYS;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (kAirways) {
    CheckAirways(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
  }
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  TAirportLines airports([](TAirportLines::TAirport& a) {
    if (!std::isfinite(a.Latitude) || !std::isfinite(a.Longitude) || std::fabs(a.Latitude) > 90 ||
        std::fabs(a.Longitude) > 180 || a.Ident.empty())
      std::abort();
    if (!a.LatitudeText.empty()) CheckPosition(a.LatitudeText, a.LongitudeText);
    TNavCandidate c;
    c.Latitude = a.Latitude;
    c.Longitude = a.Longitude;
    c.Elevation = a.Elevation;
    TWayPoint point;
    if (PlaceWayPoint(c, false, point)) std::abort();
  });
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    TXPlanePoint point;
    if (ReadFixLine(line, point)) CheckPosition(point.Latitude, point.Longitude);
    if (ReadNavLine(line, point)) CheckPosition(point.Latitude, point.Longitude);
    int version;
    std::string cycle;
    ReadXPlaneVersionLine(line, version, cycle);
    airports.Line(line);
  }
  airports.Finish();
  return 0;
}
