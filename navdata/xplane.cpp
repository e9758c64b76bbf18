// X-Plane 11 and 12 navigation data as a source of positions: each file read once, in one pass,
// and indexed by ident.
#include "navdata/xplane.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/text.h"
#include "navdata/xplanelines.h"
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
// No line of earth_fix.dat or earth_nav.dat is longer: a longer one holds no point, and a point's
// line is never read beyond this.
constexpr std::size_t kLongestLine = 4096;
// The buffer lines are read through: a line of this size or more is passed over unread.
constexpr std::size_t kBuffer = std::size_t{1} << 20;

std::string WithoutSeparator(std::string path) {
  while (path.size() > 1 && IsSystemSeparator(path.back())) path.pop_back();
  return path;
}

// A path of X-Plane's own, written with "/", in the platform's form.
std::string Native(std::string path) {
  for (char& c : path)
    if (c == '/') c = kFolderSeparator;
  return path;
}

// A file that cannot be used: what() fails a plan, Reason() follows the file's name where the
// file is skipped ("not X-Plane's apt.dat").
class EUnusable : public ENavDataError {
 public:
  EUnusable(const std::string& message, std::string reason)
      : ENavDataError(message), Why(std::move(reason)) {}
  const std::string& Reason() const { return Why; }

 private:
  std::string Why;
};

[[noreturn]] void TooLarge(const std::string& path, const std::string& why = "") {
  throw EUnusable(path + " is too large to be navigation data" + why,
                  "too large to be navigation data" + why);
}

[[noreturn]] void TooMany(const std::string& path, std::string_view ident) {
  throw ENavDataError(path + " cannot be read: more than " + std::to_string(kMostCandidates) +
                      " points named " + Shown(ident));
}

// The failure to read a file that is being handled (a file error, an unusable file), as a plan's
// message and as the reason alone. Rethrows any other error, such as a lack of memory: that one
// is nothing the file is to be blamed for.
struct TReadFailure {
  std::string Message, Reason;
};
TReadFailure ReadFailure() {
  try {
    throw;
  } catch (const EFileError& e) {
    return {e.what(), e.Reason()};
  } catch (const EUnusable& e) {
    return {e.what(), e.Reason()};
  }
}

// Runs read, which reads a file. Its failure (see ReadFailure) is kept in failure and fails this
// call and every later one with the same message: nothing is ever answered from part of a file.
template <class TRead>
void Remembered(std::string& failure, TRead&& read) {
  if (!failure.empty()) throw ENavDataError(failure);
  try {
    read();
  } catch (...) {
    failure = ReadFailure().Message;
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

// The header of an X-Plane data file: "I" or "A", then the version line. Reads only the start.
struct THeader {
  int Version = 0;
  std::string Cycle;
};

THeader ReadHeader(TDataFile& file, const char* name, int lowest, int highest) {
  std::string start(4096, '\0');
  start.resize(file.ReadAt(0, start.data(), start.size()));
  std::string_view rest = start;
  // A byte-order mark is an editor's residue, no part of the text.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  THeader header;
  int seen = 0;
  while (!rest.empty() && seen < 2) {
    std::string_view line;
    CutToken(rest, '\n', line);
    if (FirstField(line).empty()) continue;
    if (++seen == 1) {
      const std::string_view mark = FirstField(line);
      if (mark != "I" && mark != "A") break;
    } else if (ReadXPlaneVersionLine(line, header.Version, header.Cycle) &&
               header.Version >= lowest && header.Version <= highest) {
      return header;
    } else if (header.Version != 0) {
      const std::string why =
          "version " + std::to_string(header.Version) + " is not one of X-Plane 11 or 12";
      throw EUnusable(file.Path() + ": " + why, why);
    }
  }
  throw EUnusable(file.Path() + " is not X-Plane's " + name, std::string("not X-Plane's ") + name);
}

// True while line is one of the first two that are not empty: "I" or "A", then the version line,
// checked when the file was opened.
bool InHeader(std::string_view line, int& seen) {
  if (seen >= 2) return false;
  if (!FirstField(line).empty()) ++seen;
  return true;
}

// Numbers (line offsets, airports) by the XPlaneKey of an ident: chains through a table of heads
// that grows with them, so that a chain holds a few numbers. A sorted vector would cost a sort of
// every point of the file, several times the chains' price.
class TKeyIndex {
 public:
  void Add(std::uint64_t key, std::uint32_t number) {
    if (Entries.size() >= 4 * Heads.size()) {
      // Four times the heads, every entry linked again.
      Bits = Heads.empty() ? 8 : Bits + 2;
      Heads.assign(std::size_t{1} << Bits, 0);
      for (std::size_t i = 1; i <= Entries.size(); ++i) Link(i);
    }
    Entries.push_back({key, number, 0});
    Link(Entries.size());
  }
  // Drops the entries added after the first count, newest first: each is its chain's head.
  void Truncate(std::size_t count) {
    for (; Entries.size() > count; Entries.pop_back())
      Heads[Bucket(Entries.back().Key)] = Entries.back().Next;
  }
  // The numbers of key, in the order added.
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

// earth_fix.dat or earth_nav.dat: its points' lines by ident, indexed in one pass the first time
// one is asked for; a line is read again, whole, only when its ident is asked for.
struct TPointFile {
  std::string Path;
  bool Navaids = false;
  std::unique_ptr<TDataFile> File;  // open from the source's opening on; null for no file
  bool Read = false;
  std::string Failure;  // why the file could not be read: every later look-up fails with it
  TKeyIndex Index;

  // Opens the file and checks its header; the data cycle.
  std::string Open(std::string path, const char* name) {
    Path = std::move(path);
    File = std::make_unique<TDataFile>(Path);
    return ReadHeader(*File, name, 1100, 1299).Cycle;
  }

  void Find(std::string_view ident, TNavKind kind, std::vector<TNavCandidate>& found,
            char* buffer) {
    if (!File) return;
    std::vector<std::string> lines;
    Remembered(Failure, [&] {
      if (!Read) Load(buffer);
      const std::vector<std::uint32_t> offsets = Index.Find(XPlaneKey(ident));
      if (offsets.size() > kMostCandidates) TooMany(Path, ident);
      // Each line again, whole when it holds a point.
      for (const std::uint32_t at : offsets) {
        ForEachLine(
            *File, buffer,
            [&](std::string_view line, std::uint64_t) {
              lines.emplace_back(line.size() <= kLongestLine ? line : std::string_view());
              return false;
            },
            at, at + kLongestLine + 1);
      }
    });
    TXPlanePoint point;
    for (const std::string& line : lines) {
      if (!(Navaids ? ReadNavLine(line, point) : ReadFixLine(line, point))) continue;
      if (point.Kind != kind || !SameTextAscii(point.Ident, ident)) continue;
      TNavCandidate& c = found.emplace_back();
      c.Ident.assign(point.Ident);
      c.Region.assign(point.Region);
      c.Airport.assign(point.Airport);
      c.LatitudeText.assign(point.Latitude);
      c.LongitudeText.assign(point.Longitude);
      ReadXPlaneDegrees(point.Latitude, true, c.Latitude);
      ReadXPlaneDegrees(point.Longitude, false, c.Longitude);
    }
  }

 private:
  // Never half an index: it is kept once the whole file is read.
  void Load(char* buffer) {
    if (File->Size() > kLargestPointFile) TooLarge(Path);
    TKeyIndex index;
    int header = 0;
    ForEachLine(*File, buffer, [&](std::string_view line, std::uint64_t at) {
      if (InHeader(line, header) || line.size() > kLongestLine) return true;
      // Indexed by ident alone: "lat lon ident ..." or "row lat lon ... ident ...".
      std::string_view fields[8];
      const std::size_t count = SplitXPlaneFields(line, fields, Navaids ? 8 : 3);
      if (count == 1 && fields[0] == "99") return false;
      if (Navaids ? count == 8 && (fields[0] == "2" || fields[0] == "3" || fields[0] == "13")
                  : count == 3) {
        if (index.Size() == kMostPoints)
          TooLarge(Path, " (over " + std::to_string(kMostPoints) + " points)");
        index.Add(XPlaneKey(fields[count - 1]), static_cast<std::uint32_t>(at));
      }
      return true;
    });
    Index = std::move(index);
    Read = true;
  }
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
  TPointFile Fixes, Navaids;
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
    if (kind != TNavKind::Airport) {
      (kind == TNavKind::Intersection ? Fixes : Navaids).Find(ident, kind, found, Buffer());
      return found;
    }
    LoadAirports();
    // Every airport whose ident or ICAO code is ident's, in the order read, when it is the
    // first placed airport of its own ident (X-Plane's scenery order). An airport may give one
    // code twice.
    std::vector<std::uint32_t> numbers = Airports.Find(XPlaneKey(ident));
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

 private:
  // One buffer for reading every file, allocated once.
  char* Buffer() {
    if (!Chunk) Chunk.reset(new char[kBuffer]);
    return Chunk.get();
  }

  // Each apt.dat once, for where its airports start and their idents and ICAO codes; an
  // airport's lines are read again, and whole, only when its ident or code is asked for. In an
  // installation a file that cannot be read is skipped, else it fails this look-up and every
  // later one.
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
        } catch (...) {
          Starts.resize(starts);
          Airports.Truncate(keys);
          if (Root.empty()) throw;
          skips.push_back(Relative(AptPaths[file]) + ": " + ReadFailure().Reason);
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
    ReadHeader(data, "apt.dat", 1000, 1299);
    int header = 0;
    std::uint64_t ident = 0;  // the key of the airport started last in this file, 0 for none
    ForEachLine(data, Buffer(), [&](std::string_view line, std::uint64_t at) {
      // Kept small, for the loop over every line: the few that may matter are read apart.
      if (!InHeader(line, header) && MayStartAirport(line))
        AirportLine(line, file, static_cast<std::uint32_t>(at), ident);
      return true;
    });
    Starts.push_back(static_cast<std::uint32_t>(data.Size()));
  }

  // A line of an apt.dat that may start an airport or give its ICAO code, at offset at of its
  // file; ident: the key of the last airport started in the file.
  void AirportLine(std::string_view line, std::uint32_t file, std::uint32_t at,
                   std::uint64_t& ident) {
    const std::string_view row = XPlaneRow(line);
    std::string_view f[5];
    if (row == "1" || row == "16" || row == "17") {
      // As TAirportLines reads them: five fields, an ident of up to 16 bytes.
      if (SplitXPlaneFields(line, f, 5) < 5 || f[4].size() > 16) return;
      if (Starts.size() == kMostPoints)
        TooLarge(AptPaths[file], " (over " + std::to_string(kMostPoints) + " airports in all)");
      ident = XPlaneKey(f[4]);
      Airports.Add(ident, static_cast<std::uint32_t>(Starts.size()));
      Starts.push_back(at);
    } else if (row == "1302" && ident != 0 && SplitXPlaneFields(line, f, 3) == 3 &&
               f[1] == "icao_code" && f[2].size() <= 40 && XPlaneKey(f[2]) != ident) {
      Airports.Add(XPlaneKey(f[2]), static_cast<std::uint32_t>(Starts.size() - 1));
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
      ForEachLine(
          data, Buffer(),
          [&](std::string_view line, std::uint64_t) {
            lines.Line(line);
            return true;
          },
          Starts[number], Starts[number + 1]);
    });
    lines.Finish();
    return Parsed[number] = std::move(airport);
  }

  // The apt.dat that Starts[number] lies in.
  std::uint32_t FileOf(std::uint32_t number) const {
    return static_cast<std::uint32_t>(
        std::upper_bound(FirstStarts.begin(), FirstStarts.end(), number) - FirstStarts.begin() - 1);
  }

  // True when no airport read before Starts[number] and placed has the same ident.
  bool FirstOfItsIdent(std::uint32_t number, std::string_view ident) {
    for (const std::uint32_t earlier : Airports.Find(XPlaneKey(ident))) {
      if (earlier >= number) break;
      if (SameTextAscii(Airport(earlier).Ident, ident)) return false;
    }
    return true;
  }

  // A path as the installation names it, where it is under the installation's folder.
  std::string Relative(const std::string& path) const {
    return path.compare(0, Root.size(), Root) == 0 ? path.substr(Root.size()) : path;
  }

  std::unique_ptr<char[]> Chunk;
  std::vector<std::string> AptFailures;  // why an apt.dat could not be read again, by file
  bool AirportsRead = false;
  std::string AirportsFailure;  // why the airports cannot be read: every later look-up fails
  // Where airports start in their files, in the order read; each file's size after its last
  // airport, where that one ends (files are below 4 GB). An airport is known by its number here.
  std::deque<std::uint32_t> Starts;
  std::vector<std::uint32_t> FirstStarts;  // the number of each apt.dat's first start
  TKeyIndex Airports;                      // numbers of Starts by ident and by ICAO code
  std::unordered_map<std::uint32_t, TAirportLines::TAirport> Parsed;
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
    } catch (...) {
      const std::string reason = ReadFailure().Reason;
      paths.clear();
      skipped.push_back(packs + ": " + reason);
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
  return HasFile(root, Native("Custom Data/earth_fix.dat").c_str()) ||
         HasFile(root, Native("Resources/default data/earth_fix.dat").c_str()) ||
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
  source->Navaids.Navaids = true;
  std::string cycle;
  try {
    if (HasFile(data, "earth_fix.dat"))
      cycle = source->Fixes.Open(data + "earth_fix.dat", "earth_fix.dat");
    if (HasFile(data, "earth_nav.dat")) {
      const std::string navCycle = source->Navaids.Open(data + "earth_nav.dat", "earth_nav.dat");
      if (cycle.empty()) cycle = navCycle;
    }
  } catch (const EFileError& e) {
    throw ENavDataError(e.what());
  }
  source->Label = WithoutSeparator(data) + (cycle.empty() ? "" : " (cycle " + cycle + ")");
  return source;
}

}  // namespace skarvel
