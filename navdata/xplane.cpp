// X-Plane 11 and 12 navigation data as a source of positions and airways: its lines read as
// untrusted text, each file read once, in one pass, and indexed by ident.
#include "navdata/xplane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/text.h"
#include "core/waypoint.h"
#include "platform/filenames.h"
#include "platform/files.h"

namespace skarvel {

namespace {

// Files larger than these are no navigation data: X-Plane's own apt.dat is about 330 MB, its
// earth_fix.dat about 20 MB, a scenery_packs.ini a few KB.
constexpr std::uint64_t kLargestFile = 2'000'000'000;
constexpr std::uint64_t kLargestPointFile = kLargestFile / 2;
constexpr std::uint64_t kLargestPackList = 16 << 20;
// More points in one file, or airports in all, than any navigation data holds (X-Plane's has
// about 300,000 fixes and 40,000 airports): a hostile file's index would only take memory.
constexpr std::size_t kMostPoints = 4'000'000;
// No line of earth_fix.dat or earth_nav.dat is longer: a longer one holds no point.
constexpr std::size_t kLongestLine = 4096;
// The buffer lines are read through: a line of this size or more is passed over unread.
constexpr std::size_t kBuffer = std::size_t{1} << 20;

std::size_t SplitFields(std::string_view line, std::string_view* fields, std::size_t max) {
  std::size_t count = 0, at = 0;
  while (count < max) {
    while (at < line.size() && IsBlankOrControl(line[at])) ++at;
    if (at == line.size()) break;
    const std::size_t start = at;
    while (at < line.size() && !IsBlankOrControl(line[at])) ++at;
    fields[count++] = line.substr(start, at - start);
  }
  return count;
}

std::string_view FirstField(std::string_view line) {
  std::string_view field;
  return SplitFields(line, &field, 1) == 1 ? field : std::string_view();
}

std::string_view LastField(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && IsBlankOrControl(line[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && !IsBlankOrControl(line[start - 1])) --start;
  return line.substr(start, end - start);
}

std::string_view AirportOf(std::string_view field) {
  return field == "ENRT" ? std::string_view() : field;
}

// Decimal degrees within 90 (latitude) or 180, as X-Plane writes them: digits on both sides of a
// point. Far more digits than any position needs are none: they would only cost time.
bool ReadDegrees(std::string_view text, bool latitude, double& value) {
  TNumberText parts;
  if (text.size() > 40 || !IsDecimalNumber(text, &parts) || parts.Whole.empty() ||
      (parts.Point && parts.Fraction.empty()))
    return false;
  // The limit is checked on the text, as route files round it: 90.0000001 is beyond the pole.
  unsigned degrees = 0;
  for (const char c : parts.Whole) {
    degrees = degrees * 10 + static_cast<unsigned>(c - '0');
    if (degrees > 180) return false;
  }
  const unsigned limit = latitude ? 90 : 180;
  if (degrees > limit ||
      (degrees == limit && parts.Fraction.find_first_not_of('0') != std::string_view::npos))
    return false;
  // A text of at most 15 digits and 22 decimals, as X-Plane's are, is one division of two exact
  // doubles: the double nearest to it. A longer one is read at extended precision.
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (parts.Significant <= 15 && parts.Fraction.size() <= 22) {
    const double magnitude = static_cast<double>(parts.Digits) / kTens[parts.Fraction.size()];
    value = parts.Negative ? -magnitude : magnitude;
  } else {
    value = static_cast<double>(ReadNumber(text));
  }
  return true;
}

// An airport's elevation in feet: digits with an optional fraction ("12." too); 0 for any other
// text and beyond 40 bytes after the sign.
double Elevation(std::string_view text) {
  TNumberText parts;
  const std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+');
  if (text.size() - sign > 40 || !IsDecimalNumber(text, &parts) || parts.Whole.empty()) return 0;
  return static_cast<double>(ReadNumber(text));
}

// An ident's first eight bytes, upper-cased, as one number (0 for an empty ident, never for
// another ident made of fields): the key the files are indexed by.
std::uint64_t Key(std::string_view ident) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const char c = i < ident.size() ? UpperAscii(ident[i]) : '\0';
    key = key << 8 | static_cast<unsigned char>(c);
  }
  return key;
}

// The row code of an apt.dat line: its first field when that is one to four digits, else empty.
std::string_view Row(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && IsBlankOrControl(line[at])) ++at;
  const std::size_t start = at;
  while (at < line.size() && at - start < 5 && IsDigit(line[at])) ++at;
  if (at == start || at - start > 4 || (at < line.size() && !IsBlankOrControl(line[at]))) return {};
  return line.substr(start, at - start);
}

}  // namespace

bool ReadXPlaneVersionLine(std::string_view line, int& version, std::string& cycle) {
  const std::string_view number = FirstField(line);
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
  double lat, lon;
  if (SplitFields(line, f, 5) < 5 || !ReadDegrees(f[0], true, lat) ||
      !ReadDegrees(f[1], false, lon))
    return false;
  point = {f[0], f[1], f[2], AirportOf(f[3]), f[4], TNavKind::Intersection, lat, lon};
  return true;
}

bool ReadNavLine(std::string_view line, TXPlanePoint& point) {
  std::string_view f[11];
  if (SplitFields(line, f, 11) < 11) return false;
  TNavKind kind;
  if (f[0] == "2")
    kind = TNavKind::Ndb;
  else if (f[0] == "3" || (f[0] == "13" && LastField(line) != "DME-ILS"))
    kind = TNavKind::Vor;
  else
    return false;
  double lat, lon;
  if (!ReadDegrees(f[1], true, lat) || !ReadDegrees(f[2], false, lon)) return false;
  point = {f[1], f[2], f[7], AirportOf(f[8]), f[9], kind, lat, lon};
  return true;
}

// "1 759 0 0 KDPA Dupage", "1302 datum_lat 41.907777778",
// "100 30.48 1 0 0.25 1 2 1 02L 41.894 -88.253 0 0 2 0 0 0 20R 41.919 -88.242 0 0 2 0 0 0".
void TAirportLines::Line(std::string_view line) {
  // Most lines of an apt.dat draw taxiways and pavement: their row code alone sends them away.
  const std::string_view row = Row(line);
  if (row.empty()) return;
  if (row == "1" || row == "16" || row == "17") {
    Finish();
    std::string_view f[5];
    if (SplitFields(line, f, 5) < 5 || f[4].size() > 16) return;
    Open = true;
    Current.Kind = TNavKind::Airport;
    Current.Ident.assign(f[4]);
    Current.Elevation = Elevation(f[1]);
  } else if (!Open) {
  } else if (row == "1302") {
    std::string_view f[3];
    if (SplitFields(line, f, 3) < 3 || f[2].size() > 40) return;
    if (f[1] == "datum_lat")
      DatumLat.assign(f[2]);
    else if (f[1] == "datum_lon")
      DatumLon.assign(f[2]);
    else if (f[1] == "icao_code")
      Current.Icao.assign(f[2]);
    else if (f[1] == "region_code")
      Current.Region.assign(f[2]);
  } else if (row == "100" || row == "101" || row == "102") {
    // Ends at fields 9/10 and 18/19 (land), 4/5 and 7/8 (water); a helipad at 2/3.
    std::string_view f[20];
    const std::size_t n = SplitFields(line, f, 20);
    const int priority = row == "100" ? 3 : row == "101" ? 2 : 1;
    const std::size_t a = priority == 3 ? 9 : priority == 2 ? 4 : 2;
    const std::size_t b = priority == 3 ? 18 : priority == 2 ? 7 : 2;
    double lat1, lon1, lat2, lon2;
    if (n <= b + 1 || priority < RunwayPriority || !ReadDegrees(f[a], true, lat1) ||
        !ReadDegrees(f[a + 1], false, lon1) || !ReadDegrees(f[b], true, lat2) ||
        !ReadDegrees(f[b + 1], false, lon2))
      return;
    const double length = DistanceMiles(lat1, lon1, lat2, lon2);
    if (priority == RunwayPriority && length <= RunwayLength) return;
    RunwayPriority = priority;
    RunwayLength = length;
    RunwayLat = (lat1 + lat2) / 2;
    // The middle of a runway across the 180th meridian lies on that meridian's side.
    RunwayLon = (lon1 + lon2) / 2;
    if (std::fabs(lon1 - lon2) > 180) RunwayLon += RunwayLon > 0 ? -180 : 180;
  } else if (row == "99") {
    Finish();
  }
}

void TAirportLines::Finish() {
  double lat, lon;
  if (Open && ReadDegrees(DatumLat, true, lat) && ReadDegrees(DatumLon, false, lon) &&
      (lat != 0 || lon != 0)) {
    Current.Latitude = lat;
    Current.Longitude = lon;
    Current.LatitudeText = DatumLat;
    Current.LongitudeText = DatumLon;
    Consumer(Current);
  } else if (Open && RunwayPriority > 0) {
    Current.Latitude = RunwayLat;
    Current.Longitude = RunwayLon;
    Consumer(Current);
  }
  Open = false;
  Current = TAirport();
  DatumLat.clear();
  DatumLon.clear();
  RunwayPriority = 0;
  RunwayLength = -1;
}

namespace {

std::string WithoutSeparator(std::string path) {
  while (path.size() > 1 && IsSystemSeparator(path.back())) path.pop_back();
  return path;
}

std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', kFolderSeparator);
  return path;
}

[[noreturn]] void TooLarge(const std::string& path, const std::string& why = "") {
  throw EFileError(path + " is too large to be navigation data" + why,
                   "too large to be navigation data" + why);
}

[[noreturn]] void TooMany(const std::string& path, std::string_view ident) {
  throw ENavDataError(path + " cannot be read: more than " + std::to_string(kMostCandidates) +
                      " points named " + Shown(ident));
}

// Runs read, which reads a file. Its failure (EFileError: any other error, such as a lack of
// memory, is not the file's fault) is kept in failure and fails this call and every later one
// with the same message: nothing is ever answered from part of a file.
template <class TRead>
void Remembered(std::string& failure, TRead&& read) {
  if (!failure.empty()) throw ENavDataError(failure);
  try {
    read();
  } catch (const EFileError& e) {
    failure = e.what();
    throw ENavDataError(failure);
  }
}

// Each line of the file from offset begin (a line start) to end, without its '\n', with its
// offset, to line(text, at) until it returns false; read through buffer (kBuffer bytes) in reads
// that stay in the cache.
template <class TLine>
void ForEachLine(TDataFile& file, char* buffer, TLine&& line, std::uint64_t begin = 0,
                 std::uint64_t end = std::numeric_limits<std::uint64_t>::max()) {
  constexpr std::size_t kRead = std::size_t{1} << 18;
  end = std::min(end, file.Size());
  std::uint64_t at = begin;  // the offset of buffer[0]
  std::size_t kept = 0;      // the bytes of a line begun in the last read
  bool skipping = false;     // within a line too long for the buffer
  for (;;) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::min(kRead, kBuffer - kept), end - std::min(end, at + kept)));
    const std::size_t got = want > 0 ? file.ReadAt(at + kept, buffer + kept, want) : 0;
    if (got == 0) {
      if (kept > 0 && !skipping) line(std::string_view(buffer, kept), at);
      return;
    }
    const char* start = buffer;
    const char* const filled = buffer + kept + got;
    while (const char* lineEnd = static_cast<const char*>(
               std::memchr(start, '\n', static_cast<std::size_t>(filled - start)))) {
      const std::string_view text(start, static_cast<std::size_t>(lineEnd - start));
      if (!skipping && !line(text, at + static_cast<std::uint64_t>(start - buffer))) return;
      skipping = false;
      start = lineEnd + 1;
    }
    kept = static_cast<std::size_t>(filled - start);
    at += static_cast<std::uint64_t>(start - buffer);
    if (skipping || kept == kBuffer) {  // no line end since the long line began
      skipping = true;
      at += kept;
      kept = 0;
    } else {
      std::memmove(buffer, start, kept);
    }
  }
}

// Checks the header of an X-Plane data file, "I" or "A" then the version line, from the file's
// start; the offset of the version line, after which the data begins. cycle receives the cycle.
std::uint64_t ReadHeader(TDataFile& file, const char* name, int lowest, int highest,
                         std::string& cycle) {
  std::string start(4096, '\0');
  start.resize(file.ReadAt(0, start.data(), start.size()));
  std::string_view rest = WithoutByteOrderMark(start);
  int version = 0, seen = 0;
  while (!rest.empty() && seen < 2) {
    const std::uint64_t at = static_cast<std::uint64_t>(rest.data() - start.data());
    std::string_view line;
    CutToken(rest, '\n', line);
    const std::string_view first = FirstField(line);
    if (first.empty()) continue;
    if (++seen == 1) {
      if (first != "I" && first != "A") break;
    } else if (ReadXPlaneVersionLine(line, version, cycle) && version >= lowest &&
               version <= highest) {
      return at;
    } else if (version != 0) {
      const std::string why =
          "version " + std::to_string(version) + " is not one of X-Plane 11 or 12";
      throw EFileError(file.Path() + ": " + why, why);
    }
  }
  throw EFileError(file.Path() + " is not X-Plane's " + name, std::string("not X-Plane's ") + name);
}

// Numbers (line offsets, airports) by the Key of an ident: chains through a table of heads that
// grows with them (a sort would cost more than the reading, docs/performance.md).
class TKeyIndex {
 public:
  void Add(std::uint64_t key, std::uint32_t number) {
    if (Entries.size() >= 4 * Heads.size()) {  // four times the heads, every entry linked again
      Bits = Heads.empty() ? 8 : Bits + 2;
      Heads.assign(std::size_t{1} << Bits, 0);
      for (std::size_t i = 1; i <= Entries.size(); ++i) Link(i);
    }
    Entries.push_back({key, number, 0});
    Link(Entries.size());
  }
  // Newest first: each is its chain's head.
  void Truncate(std::size_t count) {
    for (; Entries.size() > count; Entries.pop_back())
      Heads[Bucket(Entries.back().Key)] = Entries.back().Next;
  }
  std::vector<std::uint32_t> Find(std::uint64_t key) const {
    std::vector<std::uint32_t> found;
    for (std::size_t i = Heads.empty() ? 0 : Heads[Bucket(key)]; i != 0; i = Entries[i - 1].Next)
      if (Entries[i - 1].Key == key) found.push_back(Entries[i - 1].Number);
    std::reverse(found.begin(), found.end());
    return found;
  }
  std::size_t Size() const { return Entries.size(); }

 private:
  struct TEntry {
    std::uint64_t Key;
    std::uint32_t Number;
    std::uint32_t Next;  // the entry added before it in its chain, from 1; 0 for none
  };
  // The top bits of the key times a large odd number: they depend on every byte of the ident.
  std::size_t Bucket(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - Bits));
  }
  void Link(std::size_t number) {
    std::uint32_t& head = Heads[Bucket(Entries[number - 1].Key)];
    Entries[number - 1].Next = head;
    head = static_cast<std::uint32_t>(number);
  }
  unsigned Bits = 0;
  std::deque<TEntry> Entries;  // never moved: each page is touched once, when it is filled
  std::vector<std::uint32_t> Heads;
};

// A point read from earth_fix.dat or earth_nav.dat as a candidate, its decimal texts kept.
TNavCandidate CandidateOf(const TXPlanePoint& p) {
  TNavCandidate c;
  c.Ident.assign(p.Ident);
  c.Region.assign(p.Region);
  c.Airport.assign(p.Airport);
  c.LatitudeText.assign(p.Latitude);
  c.LongitudeText.assign(p.Longitude);
  c.Latitude = p.LatitudeValue;
  c.Longitude = p.LongitudeValue;
  c.Kind = p.Kind;
  return c;
}

// earth_fix.dat or earth_nav.dat: its points' lines by ident, indexed in one pass the first time
// one is asked for; a line is read again, whole, only when its ident is asked for. earth_awy.dat
// is opened here too, and read whole by TAirwayTable.
struct TPointFile {
  enum TLines { Fixes, Navaids, Airways };
  TLines Holds = Fixes;
  std::string Path;
  std::unique_ptr<TDataFile> File;  // open from the source's opening on; null for no file
  std::uint64_t Begin = 0;          // the version line's offset
  bool Read = false;
  std::string Failure;  // why the file could not be read: every later look-up fails with it
  TKeyIndex Index;

  std::string Open(std::string path, const char* name) {
    Path = std::move(path);
    File = std::make_unique<TDataFile>(Path);
    std::string cycle;
    Begin = ReadHeader(*File, name, 1100, 1299, cycle);
    return cycle;
  }

  void Find(std::string_view ident, TNavKind kind, std::vector<TNavCandidate>& found,
            char* buffer) {
    if (!File) return;
    Remembered(Failure, [&] {
      if (!Read) Load(buffer);
      const std::vector<std::uint32_t> offsets = Index.Find(Key(ident));
      if (offsets.size() > kMostCandidates) TooMany(Path, ident);
      const auto take = [&](std::string_view line, std::uint64_t) {
        TXPlanePoint p;
        if (line.size() <= kLongestLine &&
            (Holds == Navaids ? ReadNavLine(line, p) : ReadFixLine(line, p)) && p.Kind == kind &&
            SameTextAscii(p.Ident, ident))
          found.push_back(CandidateOf(p));
        return false;
      };
      for (const std::uint32_t at : offsets)
        ForEachLine(*File, buffer, take, at, at + kLongestLine + 1);
    });
  }

 private:
  // Never half an index: it is kept once the whole file is read.
  void Load(char* buffer) {
    if (File->Size() > kLargestPointFile) TooLarge(Path);
    TKeyIndex index;
    ForEachLine(
        *File, buffer,
        [&](std::string_view line, std::uint64_t at) {
          if (at == Begin || line.size() > kLongestLine) return true;
          // Indexed by ident alone: "lat lon ident ..." or "row lat lon ... ident ...".
          std::string_view f[8];
          const std::size_t count = SplitFields(line, f, Holds == Navaids ? 8 : 3);
          if (count == 1 && f[0] == "99") return false;
          if (Holds == Navaids ? count == 8 && (f[0] == "2" || f[0] == "3" || f[0] == "13")
                               : count == 3) {
            if (index.Size() == kMostPoints)
              TooLarge(Path, " (over " + std::to_string(kMostPoints) + " points)");
            index.Add(Key(f[count - 1]), static_cast<std::uint32_t>(at));
          }
          return true;
        },
        Begin);
    Index = std::move(index);
    Read = true;
  }
};

// earth_awy.dat read whole, the first time an airway is asked for: its rows by airway name, and
// each end placed in one pass over earth_fix.dat and earth_nav.dat, so that a batch of routes
// through thousands of airways reads each file once rather than a line per end. Ends are kept by
// the Keys of their ident and region: one of more than eight bytes is none (X-Plane's have five at
// most).
class TAirwayTable {
 public:
  // "TOBAK ED 11 SPESA ED 11 N 2 180 460 UL607-UZ650": ends of type 11 (fix), 2 (NDB) or 3
  // (VOR), direction N, F or B, the names joined by '-'.
  void Load(TPointFile& airways, TPointFile& fixes, TPointFile& navaids, char* buffer) {
    if (airways.File->Size() > kLargestPointFile) TooLarge(airways.Path);
    // Room for as many rows as the file may hold (its rows have some 40 bytes), taken at once
    // rather than grown and copied.
    const std::size_t rows = std::min<std::uint64_t>(airways.File->Size() / 32, kMostPoints);
    Rows.reserve(rows);
    Names.reserve(rows);
    Ends.reserve(rows);
    TRow last{kNoEnd, kNoEnd, 'N'};
    ForEachLine(
        *airways.File, buffer,
        [&](std::string_view line, std::uint64_t at) {
          std::string_view f[12];
          const std::size_t count = SplitFields(line, f, 12);
          if (count == 1 && f[0] == "99") return false;
          if (at == airways.Begin || line.size() > kLongestLine || count != 11 ||
              f[6].size() != 1 || std::string_view("NFB").find(f[6][0]) == std::string_view::npos)
            return true;
          // Rows in a row share ends (the file lists them by their first end): the last row's
          // are tried first.
          const TRow row{AddEnd(f[0], f[1], f[2], last.From), AddEnd(f[3], f[4], f[5], last.To),
                         f[6][0]};
          last = row;
          if (row.From == kNoEnd || row.To == kNoEnd) return true;
          // A row is kept when it names an airway: rows and ends are bounded by the names.
          const auto number = static_cast<std::uint32_t>(Rows.size());
          const std::size_t named = Names.size();
          for (std::string_view names = f[10], name; !names.empty();) {
            CutToken(names, '-', name);
            if (name.empty()) continue;
            if (Names.size() == kMostPoints)
              TooLarge(airways.Path, " (over " + std::to_string(kMostPoints) + " segments)");
            Names.push_back({Key(name), number, 0});
            if (name.size() > 8) {
              LongNames.push_back(UpperCase(name));
              Names.back().Long = static_cast<std::uint32_t>(LongNames.size());  // of kMostPoints
            }
          }
          if (Names.size() > named) Rows.push_back(row);
          return true;
        },
        airways.Begin);
    // By name, each name's rows in the file's order, a row once ("UL607-UL607").
    const auto order = [&](const TName& a) { return std::make_tuple(a.Key, a.Row, LongOf(a)); };
    std::sort(Names.begin(), Names.end(),
              [&](const TName& a, const TName& b) { return order(a) < order(b); });
    Names.erase(std::unique(Names.begin(), Names.end(),
                            [&](const TName& a, const TName& b) { return order(a) == order(b); }),
                Names.end());

    // Most ends are one point, of some 40 bytes of text.
    Points.reserve(Ends.size() + Ends.size() / 8);
    Texts.reserve(40 * Points.capacity());
    for (TPointFile* file : {&fixes, &navaids}) {
      if (!file->File) continue;
      const bool navaid = file->Holds == TPointFile::Navaids;
      ForEachLine(
          *file->File, buffer,
          [&](std::string_view line, std::uint64_t at) {
            if (at == file->Begin || line.size() > kLongestLine) return true;
            // Only the lines of an end are read whole: "lat lon ident airport region", "row lat
            // lon elevation frequency range variation ident airport region ...".
            std::string_view f[10];
            const std::size_t count = SplitFields(line, f, navaid ? 10 : 5);
            if (count == 1 && f[0] == "99") return false;
            if (count < (navaid ? 10u : 5u)) return true;
            const TNavKind kind = !navaid ? TNavKind::Intersection
                                  : f[0] == "2" ? TNavKind::Ndb
                                                : TNavKind::Vor;
            const std::uint32_t end = FindEnd(f[navaid ? 7 : 2], f[navaid ? 9 : 4], kind);
            TXPlanePoint p;
            if (end != kNoEnd && (navaid ? ReadNavLine(line, p) : ReadFixLine(line, p)) &&
                p.Kind == kind)
              Points.push_back(Keep(p, end));
            return true;
          },
          file->Begin);
    }
    // The points by end, each end's in the order read.
    First.assign(Ends.size() + 1, 0);
    for (const TPoint& point : Points) ++First[point.End + 1];
    for (std::size_t i = 1; i < First.size(); ++i) First[i] += First[i - 1];
    ByEnd.resize(Points.size());
    std::vector<std::uint32_t> next(First.begin(), First.end() - 1);
    for (std::size_t i = 0; i < Points.size(); ++i)
      ByEnd[next[Points[i].End]++] = static_cast<std::uint32_t>(i);  // of 2 x 4,000,000 lines
    Slots = {};
    Ends = {};
  }

  // The segments of the airway name, each once (a segment of both levels is listed twice), in
  // the file's order; an end's point of several, the one nearest to the other end: the end with
  // fewer (the first on a tie) takes its first in file order, the other the one nearest to that.
  // A segment with an end found in neither file is left out.
  std::vector<TAirwaySegment> Segments(std::string_view name, const std::string& path) const {
    if (name.empty() || std::any_of(name.begin(), name.end(), IsBlankOrControl)) return {};
    const std::uint64_t key = Key(name);
    const std::string longName = name.size() > 8 ? UpperCase(name) : std::string();
    const auto byKey = [](const TName& a, std::uint64_t b) { return a.Key < b; };
    std::vector<std::uint32_t> rows;
    for (auto named = std::lower_bound(Names.begin(), Names.end(), key, byKey);
         named != Names.end() && named->Key == key; ++named)
      if (LongOf(*named) == longName) rows.push_back(named->Row);
    if (rows.size() > kMostSegments)
      throw ENavDataError(path + " cannot be read: more than " + std::to_string(kMostSegments) +
                          " segments of airway " + Shown(name));
    // A row whose ends and direction an earlier row of the name has is none.
    const auto segment = [&](std::uint32_t row) {
      return std::tie(Rows[row].From, Rows[row].To, Rows[row].Direction);
    };
    std::vector<std::uint32_t> order = rows;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return segment(a) < segment(b); });
    std::vector<std::uint32_t> repeated;
    for (std::size_t i = 1; i < order.size(); ++i)
      if (segment(order[i]) == segment(order[i - 1])) repeated.push_back(order[i]);
    std::sort(repeated.begin(), repeated.end());

    std::vector<TAirwaySegment> segments;
    segments.reserve(rows.size());
    for (const std::uint32_t number : rows) {
      const TRow& row = Rows[number];
      const std::uint32_t* from = ByEnd.data() + First[row.From];
      const std::uint32_t* to = ByEnd.data() + First[row.To];
      const std::size_t froms = First[row.From + 1] - First[row.From];
      const std::size_t tos = First[row.To + 1] - First[row.To];
      if (froms == 0 || tos == 0 ||
          std::binary_search(repeated.begin(), repeated.end(), number))
        continue;
      const bool fromFirst = froms <= tos;
      const TPoint& a = Points[fromFirst ? from[0] : to[0]];
      const std::uint32_t* others = fromFirst ? to : from;
      const auto nearer = [&](std::uint32_t x, std::uint32_t y) {
        return DistanceMiles(Points[x].Latitude, Points[x].Longitude, a.Latitude, a.Longitude) <
               DistanceMiles(Points[y].Latitude, Points[y].Longitude, a.Latitude, a.Longitude);
      };
      const TPoint& b = Points[*std::min_element(others, others + (fromFirst ? tos : froms), nearer)];
      segments.push_back(
          {Candidate(fromFirst ? a : b), Candidate(fromFirst ? b : a), row.Direction, 0});
    }
    return segments;
  }

 private:
  static constexpr std::uint32_t kNoEnd = static_cast<std::uint32_t>(-1);
  struct TRow {
    std::uint32_t From, To;  // numbers of the ends
    char Direction;
  };
  // A name of a row: its Key, and a name of more than eight bytes also upper-cased in
  // LongNames[Long - 1] (Long 0 for none).
  struct TName {
    std::uint64_t Key;
    std::uint32_t Row, Long;
  };
  std::string_view LongOf(const TName& name) const {
    return name.Long == 0 ? std::string_view() : std::string_view(LongNames[name.Long - 1]);
  }
  // An end: the Keys of its ident and region, and its kind.
  struct TEnd {
    std::uint64_t Ident, Region;
    TNavKind Kind;
    bool operator==(const TEnd& other) const {
      return Ident == other.Ident && Region == other.Region && Kind == other.Kind;
    }
    // Every bit of it depends on every byte of the end.
    std::uint64_t Hash() const {
      std::uint64_t h = Ident * 0x9E3779B97F4A7C15ULL ^
                        (Region + static_cast<std::uint64_t>(Kind)) * 0xC2B2AE3D27D4EB4FULL;
      h ^= h >> 32;
      h *= 0xD6E8FEB86659FD93ULL;
      return h ^ h >> 32;
    }
  };
  static constexpr std::uint64_t kFree = ~std::uint64_t{0};
  // A point of an end as read: its texts in Texts from Text on (ident, region, airport,
  // latitude, longitude, of Sizes bytes).
  struct TPoint {
    double Latitude, Longitude;
    std::uint32_t End;
    TNavKind Kind;
    std::size_t Text;
    std::uint16_t Sizes[5];
  };

  // Whether text is kept exactly by its Key: one to eight bytes, none of them blank or control.
  static bool IsKeyText(std::string_view text) {
    return !text.empty() && text.size() <= 8 &&
           std::none_of(text.begin(), text.end(), IsBlankOrControl);
  }

  // The slot of an end in Slots: where it is, or the free slot where it would go. A slot holds
  // the low half of its end's hash, to tell most other ends apart unread, and its number.
  std::size_t SlotOf(const TEnd& end) const {
    const std::size_t mask = Slots.size() - 1;
    const std::uint64_t hash = end.Hash(), tag = hash << 32;
    for (std::size_t i = static_cast<std::size_t>(hash >> 32) & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = Slots[i];
      if (slot == kFree || ((slot >> 32 << 32) == tag && Ends[slot & 0xFFFFFFFF] == end)) return i;
    }
  }

  // The number of an end, kNoEnd for one not kept.
  std::uint32_t FindEnd(std::string_view ident, std::string_view region, TNavKind kind) const {
    if (Slots.empty() || !IsKeyText(ident) || region.size() > 8) return kNoEnd;
    const std::uint64_t slot = Slots[SlotOf({Key(ident), Key(region), kind})];
    return slot == kFree ? kNoEnd : static_cast<std::uint32_t>(slot);
  }

  // The number of an end of a row, added when new; kNoEnd for a type that is none of 11, 2 or 3,
  // and for an end not kept. The end numbered guess, when it is that end, is found at once.
  std::uint32_t AddEnd(std::string_view ident, std::string_view region, std::string_view type,
                       std::uint32_t guess) {
    if (type != "11" && type != "2" && type != "3") return kNoEnd;
    const TNavKind kind = type == "11"  ? TNavKind::Intersection
                          : type == "2" ? TNavKind::Ndb
                                        : TNavKind::Vor;
    if (!IsKeyText(ident) || region.size() > 8) return kNoEnd;
    if (2 * (Ends.size() + 1) > Slots.size()) {  // at most half full: short runs of slots
      Slots.assign(Slots.empty() ? 1024 : 2 * Slots.size(), kFree);
      for (std::size_t i = 0; i < Ends.size(); ++i)
        Slots[SlotOf(Ends[i])] = Ends[i].Hash() << 32 | i;
    }
    const TEnd end{Key(ident), Key(region), kind};
    if (guess != kNoEnd && Ends[guess] == end) return guess;
    std::uint64_t& slot = Slots[SlotOf(end)];
    if (slot == kFree) {
      slot = end.Hash() << 32 | Ends.size();
      Ends.push_back(end);
    }
    return static_cast<std::uint32_t>(slot);  // of 2 x kMostPoints ends
  }

  TPoint Keep(const TXPlanePoint& p, std::uint32_t end) {
    TPoint point{p.LatitudeValue, p.LongitudeValue, end, p.Kind, Texts.size(), {}};
    const std::string_view texts[] = {p.Ident, p.Region, p.Airport, p.Latitude, p.Longitude};
    for (std::size_t i = 0; i < 5; ++i) {
      point.Sizes[i] = static_cast<std::uint16_t>(texts[i].size());  // of a line of 4096 bytes
      Texts.append(texts[i]);
    }
    return point;
  }

  TNavCandidate Candidate(const TPoint& point) const {
    TNavCandidate c;
    std::string* const texts[] = {&c.Ident, &c.Region, &c.Airport, &c.LatitudeText,
                                  &c.LongitudeText};
    for (std::size_t i = 0, at = point.Text; i < 5; at += point.Sizes[i++])
      texts[i]->assign(Texts, at, point.Sizes[i]);
    c.Latitude = point.Latitude;
    c.Longitude = point.Longitude;
    c.Kind = point.Kind;
    return c;
  }

  std::vector<TRow> Rows;
  std::vector<TName> Names;  // by Key, row and long name
  std::vector<std::string> LongNames;
  std::vector<TEnd> Ends;             // by number, while loading
  std::vector<std::uint64_t> Slots;  // the ends' table, while loading
  std::vector<TPoint> Points;         // in the order read
  std::vector<std::uint32_t> ByEnd;  // numbers of Points by end, each end's in the order read
  std::vector<std::uint32_t> First;  // the first of ByEnd of each end, and their end
  std::string Texts;
};

// Whether an apt.dat line may open an airport (rows 1, 16, 17) or give its ICAO code (row
// 1302): the first bytes tell, before the line is read as fields.
inline bool MayStartAirport(std::string_view line) {
  const unsigned char first = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
  if (first <= 32) return true;
  if (first != '1') return false;
  const unsigned char second = line.size() > 1 ? static_cast<unsigned char>(line[1]) : 0;
  return second <= 32 || second == '3' || second == '6' || second == '7';
}

class TXPlaneSource : public TNavSource {
 public:
  std::string Label;
  TPointFile Fixes, Navaids, Airways;
  // The installation's folder, where an apt.dat that cannot be read is skipped; empty for a
  // folder that holds the files itself.
  std::string Root;
  std::vector<std::string> AptPaths;
  std::vector<std::string> Skips;  // "PATH: REASON" of each file left unread

  std::string Name() const override { return Label; }

  std::string Skipped() const override {
    constexpr std::size_t kNamed = 3;
    std::string text;
    for (std::size_t i = 0; i < Skips.size() && i < kNamed; ++i)
      text += (i == 0 ? "skipped " : "; ") + Skips[i];
    if (Skips.size() > kNamed) text += "; and " + std::to_string(Skips.size() - kNamed) + " more";
    return text;
  }

  std::vector<TNavCandidate> Candidates(std::string_view ident, TNavKind kind) override {
    std::vector<TNavCandidate> found;
    if (!Buffer) Buffer.reset(new char[kBuffer]);
    if (kind != TNavKind::Airport) {
      (kind == TNavKind::Intersection ? Fixes : Navaids).Find(ident, kind, found, Buffer.get());
      return found;
    }
    LoadAirports();
    // Every airport whose ident or ICAO code is ident's, in the order read, when it is the
    // first placed airport of its own ident (X-Plane's scenery order). An airport may give one
    // code twice.
    std::vector<std::uint32_t> numbers = Airports.Find(Key(ident));
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (numbers.size() > kMostCandidates)
      TooMany(AptPaths[FileOf(numbers[kMostCandidates])], ident);
    for (const std::uint32_t number : numbers) {
      const TAirportLines::TAirport& a = Airport(number);
      if ((SameTextAscii(a.Ident, ident) || SameTextAscii(a.Icao, ident)) &&
          FirstOfItsIdent(number, a.Ident))
        found.push_back(a);
    }
    return found;
  }

  bool HasAirways() override { return Airways.File != nullptr; }

  std::vector<TAirwaySegment> AirwaySegments(std::string_view name) override {
    if (!Airways.File) return {};
    if (!Buffer) Buffer.reset(new char[kBuffer]);
    Remembered(Airways.Failure, [&] {
      if (AirwaysRead) return;
      AirwayTable = TAirwayTable();  // afresh, should an earlier reading have run out of memory
      AirwayTable.Load(Airways, Fixes, Navaids, Buffer.get());
      AirwaysRead = true;
    });
    return AirwayTable.Segments(name, Airways.Path);
  }

 private:
  // Each apt.dat once, for where its airports start and their idents and ICAO codes.
  void LoadAirports() {
    Remembered(AirportsFailure, [&] {
      if (AirportsRead) return;
      // Afresh, should an earlier reading have run out of memory.
      Starts.clear();
      FirstStarts.clear();
      Airports = TKeyIndex();
      AptFailures.assign(AptPaths.size(), "");
      std::vector<std::string> skips;
      for (std::uint32_t file = 0; file < AptPaths.size(); ++file) {
        const std::size_t starts = Starts.size(), keys = Airports.Size();
        FirstStarts.push_back(static_cast<std::uint32_t>(starts));
        try {
          IndexAirports(file);
        } catch (const EFileError& e) {
          Starts.resize(starts);
          Airports.Truncate(keys);
          if (Root.empty()) throw;
          const std::string& path = AptPaths[file];
          const bool under = path.compare(0, Root.size(), Root) == 0;
          skips.push_back((under ? path.substr(Root.size()) : path) + ": " + e.Reason());
        }
      }
      Skips.insert(Skips.end(), skips.begin(), skips.end());
      AirportsRead = true;
    });
  }

  // The airports of one apt.dat; a start without ident at its end, where its last airport ends.
  void IndexAirports(std::uint32_t file) {
    const std::string& path = AptPaths[file];
    TDataFile data(path);
    if (data.Size() > kLargestFile) TooLarge(path);
    std::string cycle;
    const std::uint64_t begin = ReadHeader(data, "apt.dat", 1000, 1299, cycle);
    std::uint64_t ident = 0;  // the key of the airport started last in this file, 0 for none
    ForEachLine(
        data, Buffer.get(),
        [&](std::string_view line, std::uint64_t at) {
          // Kept small, for the loop over every line: the few that may matter are read apart.
          if (at != begin && MayStartAirport(line))
            AirportLine(line, file, static_cast<std::uint32_t>(at), ident);
          return true;
        },
        begin);
    Starts.push_back(static_cast<std::uint32_t>(data.Size()));
  }

  // A line of an apt.dat that may start an airport or give its ICAO code, at offset at of its
  // file; ident: the key of the last airport started in the file.
  void AirportLine(std::string_view line, std::uint32_t file, std::uint32_t at,
                   std::uint64_t& ident) {
    const std::string_view row = Row(line);
    std::string_view f[5];
    if (row == "1" || row == "16" || row == "17") {
      // As TAirportLines reads them: five fields, an ident of up to 16 bytes.
      if (SplitFields(line, f, 5) < 5 || f[4].size() > 16) return;
      if (Starts.size() == kMostPoints)
        TooLarge(AptPaths[file], " (over " + std::to_string(kMostPoints) + " airports in all)");
      ident = Key(f[4]);
      Airports.Add(ident, static_cast<std::uint32_t>(Starts.size()));
      Starts.push_back(at);
    } else if (row == "1302" && ident != 0 && SplitFields(line, f, 3) == 3 && f[1] == "icao_code" &&
               f[2].size() <= 40 && Key(f[2]) != ident) {
      Airports.Add(Key(f[2]), static_cast<std::uint32_t>(Starts.size() - 1));
    }
  }

  // The airport that starts at Starts[number], read from its lines once; without ident when
  // they give none (no ident, no position).
  const TAirportLines::TAirport& Airport(std::uint32_t number) {
    const auto known = Parsed.find(number);
    if (known != Parsed.end()) return known->second;
    const std::uint32_t file = FileOf(number);
    TAirportLines::TAirport airport;
    TAirportLines lines([&](TAirportLines::TAirport& a) {
      if (airport.Ident.empty()) airport = std::move(a);
    });
    Remembered(AptFailures[file], [&] {
      TDataFile data(AptPaths[file]);
      const auto take = [&](std::string_view line, std::uint64_t) {
        lines.Line(line);
        return true;
      };
      ForEachLine(data, Buffer.get(), take, Starts[number], Starts[number + 1]);
    });
    lines.Finish();
    return Parsed[number] = std::move(airport);
  }

  std::uint32_t FileOf(std::uint32_t number) const {
    return static_cast<std::uint32_t>(
        std::upper_bound(FirstStarts.begin(), FirstStarts.end(), number) - FirstStarts.begin() - 1);
  }

  // True when no airport read before Starts[number] and placed has the same ident.
  bool FirstOfItsIdent(std::uint32_t number, std::string_view ident) {
    for (const std::uint32_t earlier : Airports.Find(Key(ident))) {
      if (earlier >= number) break;
      if (SameTextAscii(Airport(earlier).Ident, ident)) return false;
    }
    return true;
  }

  std::unique_ptr<char[]> Buffer;        // one buffer for reading every file
  std::vector<std::string> AptFailures;  // why an apt.dat could not be read again, by file
  bool AirportsRead = false;
  std::string AirportsFailure;  // why the airports cannot be read: every later look-up fails
  // Where airports start in their files, in the order read; each file's size after its last
  // airport, where that one ends (files are below 4 GB). An airport is known by its number here.
  std::deque<std::uint32_t> Starts;
  std::vector<std::uint32_t> FirstStarts;  // the number of each apt.dat's first start
  TKeyIndex Airports;                      // numbers of Starts by ident and by ICAO code
  std::unordered_map<std::uint32_t, TAirportLines::TAirport> Parsed;
  bool AirwaysRead = false;
  TAirwayTable AirwayTable;
};

bool HasFile(const std::string& folder, const char* name) { return FileExists(folder + name); }

// The apt.dat files of an installation, in the order X-Plane reads them. A scenery_packs.ini that
// cannot be read is skipped (and named in skipped): the global airports are read all the same.
std::vector<std::string> InstallationAirports(const std::string& root,
                                              std::vector<std::string>& skipped) {
  std::vector<std::string> paths;
  auto add = [&](const std::string& path) {
    if (FileExists(path) && std::find(paths.begin(), paths.end(), path) == paths.end())
      paths.push_back(path);
  };
  const std::string global12 =
      root + Native("Global Scenery/Global Airports/Earth nav data/apt.dat");
  const std::string packs = Native("Custom Scenery/scenery_packs.ini");
  if (FileExists(root + packs)) {
    try {
      TDataFile file(root + packs);
      if (file.Size() > kLargestPackList) TooLarge(root + packs);
      const std::unique_ptr<char[]> buffer(new char[kBuffer]);
      // "SCENERY_PACK Custom Scenery/KSEA Demo Area/"
      ForEachLine(file, buffer.get(), [&](std::string_view line, std::uint64_t) {
        line = TrimView(line);
        constexpr std::string_view kPack = "SCENERY_PACK ";
        if (line.substr(0, kPack.size()) != kPack) return true;
        std::string pack = Trim(line.substr(kPack.size()));
        if (pack.empty() || pack.size() > 1000) return true;
        if (pack == "*GLOBAL_AIRPORTS*") {
          add(global12);
          return true;
        }
        if (pack.back() != '/') pack += '/';
        // Packs are named from the installation's folder, or by a full path.
        const bool absolute = pack[0] == '/' || (pack.size() > 2 && pack[1] == ':');
        add((absolute ? Native(pack) : root + Native(pack)) + Native("Earth nav data/apt.dat"));
        return true;
      });
    } catch (const EFileError& e) {
      paths.clear();
      skipped.push_back(packs + ": " + e.Reason());
    }
  }
  add(global12);
  add(root + Native("Custom Scenery/Global Airports/Earth nav data/apt.dat"));
  add(root + Native("Resources/default scenery/default apt dat/Earth nav data/apt.dat"));
  return paths;
}

}  // namespace

bool IsXPlaneFolder(const std::string& folder) {
  const std::string root = WithFinalSeparator(folder);
  return FileExists(root + Native("Custom Data/earth_fix.dat")) ||
         FileExists(root + Native("Resources/default data/earth_fix.dat")) ||
         HasFile(root, "earth_fix.dat") || HasFile(root, "earth_nav.dat") ||
         HasFile(root, "apt.dat");
}

std::unique_ptr<TNavSource> OpenXPlaneData(const std::string& folder) {
  const std::string root = WithFinalSeparator(folder);
  auto source = std::make_unique<TXPlaneSource>();
  std::string data;
  const std::string custom = root + Native("Custom Data/");
  const std::string standard = root + Native("Resources/default data/");
  if (HasFile(custom, "earth_fix.dat") && HasFile(custom, "earth_nav.dat") &&
      HasFile(custom, "earth_awy.dat")) {
    data = custom;
    source->Root = root;
  } else if (HasFile(standard, "earth_fix.dat")) {
    data = standard;
    source->Root = root;
  } else if (HasFile(root, "earth_fix.dat") || HasFile(root, "earth_nav.dat") ||
             HasFile(root, "apt.dat")) {
    data = root;
    if (HasFile(root, "apt.dat")) source->AptPaths.push_back(root + "apt.dat");
  } else {
    throw ENavDataError(
        WithoutSeparator(folder) +
        " holds no X-Plane navigation data (earth_fix.dat, earth_nav.dat, apt.dat)");
  }
  if (!source->Root.empty()) source->AptPaths = InstallationAirports(root, source->Skips);
  source->Navaids.Holds = TPointFile::Navaids;
  source->Airways.Holds = TPointFile::Airways;
  std::string cycle;
  try {
    if (HasFile(data, "earth_fix.dat"))
      cycle = source->Fixes.Open(data + "earth_fix.dat", "earth_fix.dat");
    if (HasFile(data, "earth_nav.dat")) {
      const std::string navCycle = source->Navaids.Open(data + "earth_nav.dat", "earth_nav.dat");
      if (cycle.empty()) cycle = navCycle;
    }
    if (HasFile(data, "earth_awy.dat"))
      source->Airways.Open(data + "earth_awy.dat", "earth_awy.dat");
  } catch (const EFileError& e) {
    throw ENavDataError(e.what());
  }
  source->Label = WithoutSeparator(data) + (cycle.empty() ? "" : " (cycle " + cycle + ")");
  return source;
}

}  // namespace skarvel
