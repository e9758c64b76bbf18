// X-Plane 11 and 12 navigation data as a source of positions: each file read once, in one pass,
// and indexed by ident.
#include "navdata/xplane.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/text.h"
#include "navdata/xplanelines.h"
#include "platform/filenames.h"
#include "platform/files.h"

namespace skarvel {

namespace {

// Files larger than this are no navigation data (X-Plane's own apt.dat is about 330 MB).
constexpr long long kLargestFile = 2'000'000'000LL;
constexpr std::size_t kChunk = std::size_t{1} << 20;

std::string Folder(std::string path) {
  if (!path.empty() && !IsPathSeparator(path.back()) && path.back() != '/')
    path += kFolderSeparator;
  return path;
}

std::string WithoutSeparator(std::string path) {
  while (path.size() > 1 && (IsPathSeparator(path.back()) || path.back() == '/')) path.pop_back();
  return path;
}

// A path of X-Plane's own, written with "/", in the platform's form.
std::string Native(std::string path) {
  for (char& c : path)
    if (c == '/') c = kFolderSeparator;
  return path;
}

[[noreturn]] void CannotRead(const std::string& path, int error) {
  throw ENavDataError("cannot read " + path + ": " +
                      (error != 0 ? std::strerror(error) : "read error"));
}

struct TFile {
  explicit TFile(const std::string& path) : Path(path) {
    errno = 0;
    Handle = std::fopen(path.c_str(), "rb");
    if (!Handle) CannotRead(path, errno);
  }
  ~TFile() { std::fclose(Handle); }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  // The file's size, or 0 when it cannot be told; the position is left at the start.
  std::size_t Size() {
    if (std::fseek(Handle, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(Handle);
    std::rewind(Handle);
    return size > 0 && size < kLargestFile / 2 ? static_cast<std::size_t>(size) : 0;
  }
  // Up to size bytes; 0 at the end. Throws on a read error.
  std::size_t Read(char* into, std::size_t size) {
    errno = 0;
    const std::size_t got = std::fread(into, 1, size, Handle);
    if (got == 0 && std::ferror(Handle)) CannotRead(Path, errno);
    return got;
  }
  std::string Path;
  std::FILE* Handle;
};

// Every line of the file, in one pass with a buffer of one chunk; a line longer than the buffer
// is skipped, as no line of these files is that long.
template <class TLine>
void ForEachLine(const std::string& path, TLine&& line) {
  TFile file(path);
  std::vector<char> buffer(kChunk);
  std::size_t kept = 0;
  bool skipping = false;
  long long total = 0;
  for (;;) {
    const std::size_t got = file.Read(buffer.data() + kept, buffer.size() - kept);
    if (got == 0) {
      if (kept > 0 && !skipping) line(std::string_view(buffer.data(), kept));
      return;
    }
    total += static_cast<long long>(got);
    if (total > kLargestFile) throw ENavDataError(path + " is too large to be navigation data");
    const std::size_t end = kept + got;
    std::size_t start = 0, from = kept;
    while (const void* found = std::memchr(buffer.data() + from, '\n', end - from)) {
      const std::size_t at =
          static_cast<std::size_t>(static_cast<const char*>(found) - buffer.data());
      if (!skipping) line(std::string_view(buffer.data() + start, at - start));
      skipping = false;
      start = from = at + 1;
    }
    kept = end - start;
    if (kept == buffer.size()) {
      skipping = true;
      kept = 0;
    } else if (start > 0) {
      std::memmove(buffer.data(), buffer.data() + start, kept);
    }
  }
}

// The header of an X-Plane data file: "I" or "A", then the version line. Reads only the start.
struct THeader {
  int Version = 0;
  std::string Cycle;
};

THeader ReadHeader(const std::string& path, const char* name, int lowest, int highest) {
  TFile file(path);
  std::string start(4096, '\0');
  start.resize(file.Read(start.data(), start.size()));
  THeader header;
  int seen = 0;
  std::string_view rest = start;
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
      throw ENavDataError(path + ": version " + std::to_string(header.Version) +
                          " is not one of X-Plane 11 or 12");
    }
  }
  throw ENavDataError(path + " is not X-Plane's " + name);
}

// An ident's first eight letters, upper-cased, as one number: the index's key.
std::uint64_t KeyOf(std::string_view ident) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    char c = i < ident.size() ? ident[i] : '\0';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    key = key << 8 | static_cast<unsigned char>(c);
  }
  return key;
}

struct TKeyed {
  std::uint64_t Key;
  std::uint32_t At;
  bool operator<(const TKeyed& other) const {
    return Key < other.Key || (Key == other.Key && At < other.At);
  }
};

// The entries of a sorted index whose key is ident's.
std::pair<std::vector<TKeyed>::const_iterator, std::vector<TKeyed>::const_iterator> Keyed(
    const std::vector<TKeyed>& index, std::string_view ident) {
  const std::uint64_t key = KeyOf(ident);
  return std::equal_range(index.begin(), index.end(), TKeyed{key, 0},
                          [](const TKeyed& a, const TKeyed& b) { return a.Key < b.Key; });
}

// earth_fix.dat or earth_nav.dat: the whole text, and an index of its points' lines by ident.
struct TPointFile {
  std::string Path;
  bool Navaids = false;
  bool Read = false;
  std::string Text;
  std::vector<TKeyed> Index;

  void Load() {
    if (Read || Path.empty()) return;
    Read = true;
    TFile file(Path);
    // Read straight into one allocation of the file's size (growing would touch twice its
    // memory); more than the size told, should the file grow meanwhile, is read on.
    Text.resize(file.Size() + kChunk);
    std::size_t used = 0;
    while (const std::size_t got = file.Read(&Text[used], Text.size() - used)) {
      used += got;
      if (static_cast<long long>(used) > kLargestFile / 2)
        throw ENavDataError(Path + " is too large to be navigation data");
      if (used == Text.size()) Text.resize(used + kChunk);
    }
    Text.resize(used);
    std::string_view rest = Text;
    int header = 0;
    Index.reserve(Text.size() / (Navaids ? 60 : 40));  // about a line's size
    while (!rest.empty()) {
      const std::size_t at = static_cast<std::size_t>(rest.data() - Text.data());
      std::string_view line;
      CutToken(rest, '\n', line);
      if (header < 2) {  // "I" or "A", then the version line, checked when opened
        if (!FirstField(line).empty()) ++header;
        continue;
      }
      // Indexed by ident alone; a line is read whole only when its ident is asked for.
      std::string_view fields[8];
      const std::size_t count = SplitXPlaneFields(line, fields, Navaids ? 8 : 3);
      if (count == 1 && fields[0] == "99") break;
      if (Navaids ? count == 8 && (fields[0] == "2" || fields[0] == "3" || fields[0] == "13")
                  : count == 3)
        Index.push_back({KeyOf(fields[count - 1]), static_cast<std::uint32_t>(at)});
    }
    std::sort(Index.begin(), Index.end());
  }

  void Find(std::string_view ident, TNavKind kind, std::vector<TNavCandidate>& found) {
    Load();
    const auto range = Keyed(Index, ident);
    TXPlanePoint point;
    for (auto i = range.first; i != range.second; ++i) {
      std::string_view line(Text.data() + i->At, Text.size() - i->At);
      line = line.substr(0, line.find('\n'));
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
};

class TXPlaneSource : public TNavSource {
 public:
  TXPlaneSource(std::string label, std::string fixPath, std::string navPath,
                std::vector<std::string> aptPaths)
      : Label(std::move(label)), AptPaths(std::move(aptPaths)) {
    Fixes.Path = std::move(fixPath);
    Navaids.Path = std::move(navPath);
    Navaids.Navaids = true;
  }

  std::string Name() const override { return Label; }

  std::vector<TNavCandidate> Candidates(std::string_view ident, TNavKind kind) override {
    std::vector<TNavCandidate> found;
    if (kind == TNavKind::Airport) {
      LoadAirports();
      const auto range = Keyed(AirportIndex, ident);
      for (auto i = range.first; i != range.second; ++i) {
        const TAirportLines::TAirport& a = Airports[i->At];
        if (!SameTextAscii(a.Ident, ident) && !SameTextAscii(a.Icao, ident)) continue;
        // An airport found by its ident and by its ICAO code is one candidate.
        if (i != range.first && (i - 1)->At == i->At) continue;
        TNavCandidate& c = found.emplace_back();
        c.Ident = a.Ident;
        c.Region = a.Region;
        c.Latitude = a.Latitude;
        c.Longitude = a.Longitude;
        c.LatitudeText = a.LatitudeText;
        c.LongitudeText = a.LongitudeText;
        c.Elevation = a.Elevation;
      }
    } else {
      (kind == TNavKind::Intersection ? Fixes : Navaids).Find(ident, kind, found);
    }
    return found;
  }

 private:
  void LoadAirports() {
    if (AirportsRead) return;
    AirportsRead = true;
    // Room for every airport of the world at once: only the pages used are ever touched.
    Airports.reserve(std::size_t{1} << 17);
    TAirportLines lines(
        [&](TAirportLines::TAirport& airport) { Airports.push_back(std::move(airport)); });
    for (const std::string& path : AptPaths) {
      ReadHeader(path, "apt.dat", 1000, 1299);
      int header = 0;
      ForEachLine(path, [&](std::string_view line) {
        if (header < 2) {
          if (!FirstField(line).empty()) ++header;
          return;
        }
        lines.Line(line);
      });
      lines.Finish();
    }
    // The first airport of an ident wins, as X-Plane's own scenery order says: the index sorts
    // airports of one ident in the order they were read, and the later ones leave it.
    std::vector<TKeyed> idents;
    idents.reserve(Airports.size());
    for (std::uint32_t i = 0; i < Airports.size(); ++i)
      idents.push_back({KeyOf(Airports[i].Ident), i});
    std::sort(idents.begin(), idents.end());
    AirportIndex.reserve(2 * Airports.size());
    for (std::size_t i = 0; i < idents.size(); ++i) {
      const TAirportLines::TAirport& airport = Airports[idents[i].At];
      bool first = true;
      for (std::size_t j = i; j > 0 && idents[j - 1].Key == idents[i].Key && first; --j)
        first = !SameTextAscii(Airports[idents[j - 1].At].Ident, airport.Ident);
      if (!first) continue;
      AirportIndex.push_back(idents[i]);
      if (!airport.Icao.empty() && !SameTextAscii(airport.Icao, airport.Ident))
        AirportIndex.push_back({KeyOf(airport.Icao), idents[i].At});
    }
    std::sort(AirportIndex.begin(), AirportIndex.end());
  }

  std::string Label;
  TPointFile Fixes, Navaids;
  std::vector<std::string> AptPaths;
  bool AirportsRead = false;
  std::vector<TAirportLines::TAirport> Airports;
  std::vector<TKeyed> AirportIndex;
};

bool HasFile(const std::string& folder, const char* name) { return FileExists(folder + name); }

// The apt.dat files of an installation, in the order X-Plane reads them.
std::vector<std::string> InstallationAirports(const std::string& root) {
  std::vector<std::string> paths;
  auto add = [&](const std::string& path) {
    if (FileExists(path) && std::find(paths.begin(), paths.end(), path) == paths.end())
      paths.push_back(path);
  };
  const std::string global12 =
      root + Native("Global Scenery/Global Airports/Earth nav data/apt.dat");
  const std::string packs = root + Native("Custom Scenery/scenery_packs.ini");
  if (FileExists(packs)) {
    ForEachLine(packs, [&](std::string_view line) {
      line = TrimView(line);
      constexpr std::string_view kPack = "SCENERY_PACK ";
      if (line.substr(0, kPack.size()) != kPack) return;
      std::string pack = Trim(line.substr(kPack.size()));
      if (pack.empty() || pack.size() > 1000) return;
      if (pack == "*GLOBAL_AIRPORTS*") return add(global12);
      if (pack.back() != '/') pack += '/';
      // Packs are named from the installation's folder, or by a full path.
      const bool absolute = pack[0] == '/' || (pack.size() > 2 && pack[1] == ':');
      add((absolute ? Native(pack) : root + Native(pack)) + Native("Earth nav data/apt.dat"));
    });
  }
  add(global12);
  add(root + Native("Custom Scenery/Global Airports/Earth nav data/apt.dat"));
  add(root + Native("Resources/default scenery/default apt dat/Earth nav data/apt.dat"));
  return paths;
}

}  // namespace

bool IsXPlaneFolder(const std::string& folder) {
  const std::string root = Folder(folder);
  return HasFile(root, Native("Custom Data/earth_fix.dat").c_str()) ||
         HasFile(root, Native("Resources/default data/earth_fix.dat").c_str()) ||
         HasFile(root, "earth_fix.dat") || HasFile(root, "earth_nav.dat") ||
         HasFile(root, "apt.dat");
}

std::unique_ptr<TNavSource> OpenXPlaneData(const std::string& folder) {
  const std::string root = Folder(folder);
  std::string data;
  std::vector<std::string> airports;
  const std::string custom = root + Native("Custom Data/");
  const std::string standard = root + Native("Resources/default data/");
  if (HasFile(custom, "earth_fix.dat") && HasFile(custom, "earth_nav.dat") &&
      HasFile(custom, "earth_awy.dat")) {
    data = custom;
    airports = InstallationAirports(root);
  } else if (HasFile(standard, "earth_fix.dat")) {
    data = standard;
    airports = InstallationAirports(root);
  } else if (HasFile(root, "earth_fix.dat") || HasFile(root, "earth_nav.dat") ||
             HasFile(root, "apt.dat")) {
    data = root;
    if (HasFile(root, "apt.dat")) airports.push_back(root + "apt.dat");
  } else {
    throw ENavDataError(
        WithoutSeparator(folder) +
        " holds no X-Plane navigation data (earth_fix.dat, earth_nav.dat, apt.dat)");
  }
  const std::string fixPath = HasFile(data, "earth_fix.dat") ? data + "earth_fix.dat" : "";
  const std::string navPath = HasFile(data, "earth_nav.dat") ? data + "earth_nav.dat" : "";
  std::string cycle;
  if (!fixPath.empty()) cycle = ReadHeader(fixPath, "earth_fix.dat", 1100, 1299).Cycle;
  if (!navPath.empty()) {
    const std::string navCycle = ReadHeader(navPath, "earth_nav.dat", 1100, 1299).Cycle;
    if (cycle.empty()) cycle = navCycle;
  }
  std::string label = WithoutSeparator(data);
  if (!cycle.empty()) label += " (cycle " + cycle + ")";
  return std::make_unique<TXPlaneSource>(std::move(label), fixPath, navPath, std::move(airports));
}

}  // namespace skarvel
