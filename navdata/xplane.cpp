// X-Plane 11 and 12 navigation data as a source of positions: each file read once, in one pass,
// and indexed by ident.
#include "navdata/xplane.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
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

// Files larger than this are no navigation data (X-Plane's own apt.dat is about 330 MB).
constexpr long long kLargestFile = 2'000'000'000LL;
constexpr std::size_t kChunk = std::size_t{1} << 20;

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

// The lines of the file from offset begin to end (a line start, or the file's end), in chunks of
// whole lines read into buffer (kChunk bytes): lines(data, size, offset) sees each line with its
// '\n' (the last line of the file may have none). A line of kChunk bytes or more is skipped (no
// line of these files is that long); longLine(offset) is told where it starts, before the lines
// after it. lines
// returns false to stop. A file of more than limit bytes is refused. Returns the offset reached:
// the file's size when read to its end.
template <class TLines, class TLongLine>
std::uint64_t ForEachLines(const std::string& path, char* buffer, TLines&& lines,
                           TLongLine&& longLine, long long limit, std::uint64_t begin = 0,
                           std::uint64_t end = kLargestFile + 1ULL) {
  constexpr std::size_t kRead = std::size_t{1} << 18;  // a read that stays in the cache
  TFile file(path);
  if (begin > 0 && std::fseek(file.Handle, static_cast<long>(begin), SEEK_SET) != 0)
    CannotRead(path, errno);
  std::uint64_t at = begin;  // the offset of buffer[0]
  std::size_t kept = 0;
  bool skipping = false;
  for (;;) {
    const std::uint64_t left = end - (at + kept);
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::min(kChunk - kept, kRead), left));
    const std::size_t got = want > 0 ? file.Read(buffer + kept, want) : 0;
    if (got == 0) {
      if (kept > 0 && !skipping) lines(buffer, kept, at);
      return at + kept;
    }
    if (at + kept + got > static_cast<std::uint64_t>(limit))
      throw ENavDataError(path + " is too large to be navigation data");
    const std::size_t filled = kept + got;
    std::size_t from = 0;
    if (skipping) {
      const void* found = std::memchr(buffer, '\n', filled);
      if (!found) {
        at += filled;
        kept = 0;
        continue;
      }
      from = static_cast<std::size_t>(static_cast<const char*>(found) - buffer) + 1;
      skipping = false;
    }
    // The last line end read: the lines before it are whole.
    std::size_t last = filled;
    while (last > from && last > kept && buffer[last - 1] != '\n') --last;
    if (last > from && buffer[last - 1] == '\n') {
      if (!lines(buffer + from, last - from, at + from)) return at + last;
      from = last;
    }
    kept = filled - from;
    if (kept == kChunk) {
      longLine(at);
      skipping = true;
      at += filled;
      kept = 0;
    } else {
      if (from > 0) std::memmove(buffer, buffer + from, kept);
      at += from;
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
  const std::uint64_t key = XPlaneKey(ident);
  return std::equal_range(index.begin(), index.end(), TKeyed{key, 0},
                          [](const TKeyed& a, const TKeyed& b) { return a.Key < b.Key; });
}

// Each line of data[0, size), which lies at offset at of its file, without its '\n', with its
// offset, to line; until stop is set.
template <class TLine>
void SplitLines(const char* data, std::size_t size, std::uint64_t at, TLine&& line,
                const bool& stop) {
  const char* const end = data + size;
  for (const char* p = data; p < end && !stop;) {
    const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* const lineEnd = found ? static_cast<const char*>(found) : end;
    line(std::string_view(p, static_cast<std::size_t>(lineEnd - p)),
         at + static_cast<std::uint64_t>(p - data));
    p = lineEnd + 1;
  }
}

// Every line of a small file (scenery_packs.ini), in one pass; a line longer than the buffer is
// skipped, as no line of these files is that long.
template <class TLine>
void ForEachLine(const std::string& path, TLine&& line) {
  const std::unique_ptr<char[]> buffer(new char[kChunk]);
  const bool never = false;
  ForEachLines(
      path, buffer.get(),
      [&](const char* data, std::size_t size, std::uint64_t at) {
        SplitLines(
            data, size, at, [&](std::string_view text, std::uint64_t) { line(text); }, never);
        return true;
      },
      [](std::uint64_t) {}, kLargestFile);
}

// The line of the file at offset at, up to its '\n' or the file's end.
std::string LineAt(TFile& file, std::uint64_t at) {
  if (std::fseek(file.Handle, static_cast<long>(at), SEEK_SET) != 0) CannotRead(file.Path, errno);
  std::string line;
  char part[256];
  while (const std::size_t got = file.Read(part, sizeof part)) {
    const void* end = std::memchr(part, '\n', got);
    if (end)
      return line.append(part, static_cast<std::size_t>(static_cast<const char*>(end) - part));
    line.append(part, got);
  }
  return line;
}

// An index of a file's lines by a key: a hash whose chains run from the line added last, with a
// table small enough to stay in the cache while it is made.
class TKeyIndex {
 public:
  // Room for about count lines without growing the table.
  void Reserve(std::size_t count) {
    Entries.reserve(count);
    while ((std::size_t{4} << Bits) < count) ++Bits;
  }
  void Add(std::uint64_t key, std::uint32_t at) {
    if (Heads.empty()) Heads.assign(std::size_t{1} << Bits, 0);
    Entries.push_back({key, at, 0});
    Link(static_cast<std::uint32_t>(Entries.size()));
    if (Entries.size() > 8 * Heads.size()) {
      Bits += 2;
      Heads.assign(std::size_t{1} << Bits, 0);
      for (std::uint32_t i = 1; i <= Entries.size(); ++i) Link(i);
    }
  }
  // The offsets of key's lines, in the order added.
  std::vector<std::uint32_t> Find(std::uint64_t key) const {
    std::vector<std::uint32_t> found;
    if (Heads.empty()) return found;
    for (std::uint32_t i = Heads[Bucket(key)]; i != 0; i = Entries[i - 1].Next)
      if (Entries[i - 1].Key == key) found.push_back(Entries[i - 1].At);
    std::reverse(found.begin(), found.end());
    return found;
  }

 private:
  struct Entry {
    std::uint64_t Key;
    std::uint32_t At;
    std::uint32_t Next;  // the entry added before it in its bucket, from 1; 0 for none
  };
  // The top bits of the key times a large odd number: they depend on every byte of the ident.
  std::size_t Bucket(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - Bits));
  }
  // Entry number (from 1) at the head of its bucket's chain.
  void Link(std::uint32_t number) {
    std::uint32_t& head = Heads[Bucket(Entries[number - 1].Key)];
    Entries[number - 1].Next = head;
    head = number;
  }
  unsigned Bits = 10;
  std::vector<Entry> Entries;
  std::vector<std::uint32_t> Heads;
};

// earth_fix.dat or earth_nav.dat: an index of its points' lines by ident, made in one pass; a
// line is read again, whole, only when its ident is asked for.
struct TPointFile {
  std::string Path;
  bool Navaids = false;
  bool Read = false;
  TKeyIndex Index;
  std::unique_ptr<TFile> Lines;  // open from the first look-up on

  void Load(char* buffer) {
    if (Read || Path.empty()) return;
    Read = true;
    int header = 0;
    bool done = false;
    auto line = [&](std::string_view line, std::uint64_t at) {
      if (header < 2) {  // "I" or "A", then the version line, checked when opened
        if (!FirstField(line).empty()) ++header;
        return;
      }
      // Indexed by ident alone.
      std::string_view fields[8];
      const std::size_t count = SplitXPlaneFields(line, fields, Navaids ? 8 : 3);
      if (count == 1 && fields[0] == "99") {
        done = true;
        return;
      }
      if (Navaids ? count == 8 && (fields[0] == "2" || fields[0] == "3" || fields[0] == "13")
                  : count == 3)
        Index.Add(XPlaneKey(fields[count - 1]), static_cast<std::uint32_t>(at));
    };
    Index.Reserve(static_cast<std::size_t>(TFile(Path).Size() / (Navaids ? 60 : 40)));
    std::unique_ptr<TFile> whole;
    ForEachLines(
        Path, buffer,
        [&](const char* data, std::size_t size, std::uint64_t at) {
          SplitLines(data, size, at, line, done);
          return true;  // read to the end all the same: a file too large is refused
        },
        [&](std::uint64_t at) {  // a line longer than the buffer, read whole
          if (done) return;
          if (!whole) whole = std::make_unique<TFile>(Path);
          line(LineAt(*whole, at), at);
        },
        kLargestFile / 2);
  }

  void Find(std::string_view ident, TNavKind kind, std::vector<TNavCandidate>& found,
            char* buffer) {
    Load(buffer);
    TXPlanePoint point;
    for (const std::uint32_t at : Index.Find(XPlaneKey(ident))) {
      if (!Lines) Lines = std::make_unique<TFile>(Path);
      const std::string line = LineAt(*Lines, at);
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
      // Every airport whose ident or ICAO code is ident's, in the order read, when it is the
      // first placed airport of its own ident (X-Plane's scenery order).
      std::vector<std::uint32_t> numbers;
      for (const std::vector<TKeyed>* index : {&IdentIndex, &IcaoIndex})
        for (auto [i, end] = Keyed(*index, ident); i != end; ++i) numbers.push_back(i->At);
      std::sort(numbers.begin(), numbers.end());
      numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
      for (const std::uint32_t number : numbers) {
        const TAirportLines::TAirport* a = Airport(number);
        if (!a || (!SameTextAscii(a->Ident, ident) && !SameTextAscii(a->Icao, ident))) continue;
        if (!FirstOfItsIdent(number, a->Ident)) continue;
        TNavCandidate& c = found.emplace_back();
        c.Ident = a->Ident;
        c.Region = a->Region;
        c.Latitude = a->Latitude;
        c.Longitude = a->Longitude;
        c.LatitudeText = a->LatitudeText;
        c.LongitudeText = a->LongitudeText;
        c.Elevation = a->Elevation;
      }
    } else {
      (kind == TNavKind::Intersection ? Fixes : Navaids).Find(ident, kind, found, Buffer());
    }
    return found;
  }

 private:
  // One buffer for reading every file, allocated once.
  char* Buffer() {
    if (!Chunk) Chunk.reset(new char[kChunk]);
    return Chunk.get();
  }

  // Each apt.dat once, for where its airports start and their ICAO codes; an airport's lines are
  // read again, and whole, only when its ident or code is asked for.
  void LoadAirports() {
    if (AirportsRead) return;
    AirportsRead = true;
    for (std::uint32_t file = 0; file < AptPaths.size(); ++file) {
      const std::string& path = AptPaths[file];
      ReadHeader(path, "apt.dat", 1000, 1299);
      int header = 0;
      // The first two lines that are not empty are the header.
      auto lines = [&](const char* data, std::size_t size, std::uint64_t at) {
        while (header < 2 && size > 0) {
          const void* end = std::memchr(data, '\n', size);
          const std::size_t length =
              end ? static_cast<std::size_t>(static_cast<const char*>(end) - data) : size;
          if (!FirstField(std::string_view(data, length)).empty()) ++header;
          const std::size_t next = end ? length + 1 : size;
          data += next;
          size -= next;
          at += next;
        }
        if (size > 0) Starts.Lines(data, size, at, file);
        return true;
      };
      // Room for an airport in every 2 KB without moving them (X-Plane's has one in 8 KB).
      const std::size_t room = Starts.Starts.size() + TFile(path).Size() / 2048 + 16;
      if (room > Starts.Starts.capacity())
        Starts.Starts.reserve(std::max(room, 2 * Starts.Starts.capacity()));
      const std::uint64_t size = ForEachLines(
          path, Buffer(), lines, [](std::uint64_t) {}, kLargestFile);
      Starts.Starts.push_back({size, 0, file});
    }
    IdentIndex.reserve(Starts.Starts.size());
    for (std::uint32_t i = 0; i < Starts.Starts.size(); ++i)
      if (Starts.Starts[i].Ident != 0) IdentIndex.push_back({Starts.Starts[i].Ident, i});
    std::sort(IdentIndex.begin(), IdentIndex.end());
    IcaoIndex.reserve(Starts.Icaos.size());
    for (const auto& [start, icao] : Starts.Icaos) IcaoIndex.push_back({icao, start});
    std::sort(IcaoIndex.begin(), IcaoIndex.end());
  }

  // The airport that starts at Starts[number], read from its lines once; null when they give
  // none (no ident, no position).
  const TAirportLines::TAirport* Airport(std::uint32_t number) {
    const auto known = Parsed.find(number);
    if (known != Parsed.end()) return known->second ? &*known->second : nullptr;
    std::optional<TAirportLines::TAirport>& airport = Parsed[number];
    const TAirportStarts::TStart& start = Starts.Starts[number];
    if (start.Ident == 0) return nullptr;
    TAirportLines lines([&](TAirportLines::TAirport& a) {
      if (!airport) airport = std::move(a);
    });
    // A file that cannot be read again leaves the airport unknown, for the next look-up to try.
    struct TForget {
      std::unordered_map<std::uint32_t, std::optional<TAirportLines::TAirport>>& Parsed;
      std::uint32_t Number;
      bool Done = false;
      ~TForget() {
        if (!Done) Parsed.erase(Number);
      }
    } forget{Parsed, number};
    ForEachLines(
        AptPaths[start.File], Buffer(),
        [&](const char* data, std::size_t size, std::uint64_t) {
          for (std::string_view rest(data, size); !rest.empty();) {
            std::string_view line;
            CutToken(rest, '\n', line);
            lines.Line(line);
          }
          return true;
        },
        [](std::uint64_t) {}, kLargestFile, start.At, Starts.Starts[number + 1].At);
    lines.Finish();
    forget.Done = true;
    return airport ? &*airport : nullptr;
  }

  // True when no airport read before Starts[number] and placed has the same ident.
  bool FirstOfItsIdent(std::uint32_t number, std::string_view ident) {
    for (auto [i, end] = Keyed(IdentIndex, ident); i != end && i->At < number; ++i) {
      const TAirportLines::TAirport* a = Airport(i->At);
      if (a && SameTextAscii(a->Ident, ident)) return false;
    }
    return true;
  }

  std::string Label;
  std::unique_ptr<char[]> Chunk;
  TPointFile Fixes, Navaids;
  std::vector<std::string> AptPaths;
  bool AirportsRead = false;
  TAirportStarts Starts;
  std::vector<TKeyed> IdentIndex, IcaoIndex;  // by the number of the airport's start
  std::unordered_map<std::uint32_t, std::optional<TAirportLines::TAirport>> Parsed;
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
  const std::string root = WithFinalSeparator(folder);
  return HasFile(root, Native("Custom Data/earth_fix.dat").c_str()) ||
         HasFile(root, Native("Resources/default data/earth_fix.dat").c_str()) ||
         HasFile(root, "earth_fix.dat") || HasFile(root, "earth_nav.dat") ||
         HasFile(root, "apt.dat");
}

std::unique_ptr<TNavSource> OpenXPlaneData(const std::string& folder) {
  const std::string root = WithFinalSeparator(folder);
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
