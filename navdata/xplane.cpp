// X-Plane 11 and 12 navigation data as a source of positions: each file read once, in one pass,
// and indexed by ident.
#include "navdata/xplane.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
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

// The lines of file from offset begin to end (a line start, or beyond the file's size), in
// chunks of whole lines read into buffer (kChunk bytes): lines(data, size, offset) sees each line
// with its '\n' (the last line of the file may have none). A line of kChunk bytes or more is
// passed over unread: no line of these files is that long.
template <class TLines>
void ForEachLines(TDataFile& file, char* buffer, TLines&& lines, std::uint64_t begin = 0,
                  std::uint64_t end = std::numeric_limits<std::uint64_t>::max()) {
  constexpr std::size_t kRead = std::size_t{1} << 18;  // a read that stays in the cache
  end = std::min(end, file.Size());
  std::uint64_t at = begin;  // the offset of buffer[0]
  std::size_t kept = 0;
  bool skipping = false;
  for (;;) {
    const std::uint64_t left = end > at + kept ? end - (at + kept) : 0;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::min(kChunk - kept, kRead), left));
    const std::size_t got = want > 0 ? file.ReadAt(at + kept, buffer + kept, want) : 0;
    if (got == 0) {
      if (kept > 0 && !skipping) lines(buffer, kept, at);
      return;
    }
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
      lines(buffer + from, last - from, at + from);
      from = last;
    }
    kept = filled - from;
    if (kept == kChunk) {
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

// The entries of index, sorted by keyOf(entry), whose key is key.
template <class TIndex, class TKeyOf>
std::pair<typename TIndex::const_iterator, typename TIndex::const_iterator> Keyed(
    const TIndex& index, std::uint64_t key, TKeyOf keyOf) {
  const auto first = std::lower_bound(index.begin(), index.end(), key,
                                      [&](const auto& e, std::uint64_t k) { return keyOf(e) < k; });
  const auto last = std::upper_bound(first, index.end(), key,
                                     [&](std::uint64_t k, const auto& e) { return k < keyOf(e); });
  return {first, last};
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

// The line of the file at offset at, up to its '\n' or the file's end; empty when it is longer
// than kLongestLine.
std::string LineAt(TDataFile& file, std::uint64_t at) {
  std::string line;
  char part[256];
  while (line.size() <= kLongestLine) {
    const std::size_t got = file.ReadAt(at + line.size(), part, sizeof part);
    const void* end = std::memchr(part, '\n', got);
    line.append(part, end ? static_cast<std::size_t>(static_cast<const char*>(end) - part) : got);
    if (end || got == 0) return line.size() <= kLongestLine ? line : std::string();
  }
  return {};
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
  // The offsets of key's lines, in the order added; when there are more than most, most + 1 of
  // them.
  std::vector<std::uint32_t> Find(std::uint64_t key, std::size_t most) const {
    std::vector<std::uint32_t> found;
    if (Heads.empty()) return found;
    for (std::uint32_t i = Heads[Bucket(key)]; i != 0 && found.size() <= most;
         i = Entries[i - 1].Next)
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

[[noreturn]] void TooMany(const std::string& path, std::string_view ident) {
  throw ENavDataError(path + " cannot be read: more than " + std::to_string(kMostCandidates) +
                      " points named " + Shown(ident));
}

// earth_fix.dat or earth_nav.dat: an index of its points' lines by ident, made in one pass; a
// line is read again, whole, only when its ident is asked for.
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
    if (!Failure.empty()) throw ENavDataError(Failure);
    std::vector<std::uint32_t> offsets;
    std::vector<std::string> lines;
    try {
      Load(buffer);
      offsets = Index.Find(XPlaneKey(ident), kMostCandidates);
      if (offsets.size() <= kMostCandidates)
        for (const std::uint32_t at : offsets) lines.push_back(LineAt(*File, at));
    } catch (...) {
      // Never half an index, nor an answer from part of the file.
      Failure = ReadFailure().Message;
      Index = TKeyIndex();
      throw ENavDataError(Failure);
    }
    if (offsets.size() > kMostCandidates) TooMany(Path, ident);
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
  void Load(char* buffer) {
    if (Read) return;
    try {
      if (File->Size() > kLargestPointFile) TooLarge(Path);
      Index.Reserve(static_cast<std::size_t>(
          std::min<std::uint64_t>(File->Size() / (Navaids ? 60 : 40), kMostPoints)));
      int header = 0;
      bool done = false;
      std::size_t points = 0;
      auto line = [&](std::string_view line, std::uint64_t at) {
        if (header < 2) {  // "I" or "A", then the version line, checked when opened
          if (!FirstField(line).empty()) ++header;
          return;
        }
        if (line.size() > kLongestLine) return;
        // Indexed by ident alone.
        std::string_view fields[8];
        const std::size_t count = SplitXPlaneFields(line, fields, Navaids ? 8 : 3);
        if (count == 1 && fields[0] == "99") {
          done = true;
          return;
        }
        if (Navaids ? count == 8 && (fields[0] == "2" || fields[0] == "3" || fields[0] == "13")
                    : count == 3) {
          if (++points > kMostPoints)
            TooLarge(Path, " (over " + std::to_string(kMostPoints) + " points)");
          Index.Add(XPlaneKey(fields[count - 1]), static_cast<std::uint32_t>(at));
        }
      };
      ForEachLines(*File, buffer, [&](const char* data, std::size_t size, std::uint64_t at) {
        SplitLines(data, size, at, line, done);
      });
    } catch (...) {
      Index = TKeyIndex();
      throw;
    }
    Read = true;
  }
};

class TXPlaneSource : public TNavSource {
 public:
  // root: the installation's folder, where an apt.dat that cannot be read is skipped; empty for
  // a folder that holds the files itself. skipped: what opening left unread.
  TXPlaneSource(std::string label, TPointFile fixes, TPointFile navaids, std::string root,
                std::vector<std::string> aptPaths, std::vector<std::string> skipped)
      : Label(std::move(label)),
        Fixes(std::move(fixes)),
        Navaids(std::move(navaids)),
        Root(std::move(root)),
        AptPaths(std::move(aptPaths)),
        AptFailures(AptPaths.size()),
        Skips(std::move(skipped)) {}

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
    if (kind == TNavKind::Airport) {
      LoadAirports();
      // Every airport whose ident or ICAO code is ident's, in the order read, when it is the
      // first placed airport of its own ident (X-Plane's scenery order).
      const std::uint64_t key = XPlaneKey(ident);
      std::vector<std::uint32_t> numbers;
      for (auto [i, end] = Idents(key); i != end; ++i) numbers.push_back(*i);
      for (auto [i, end] = Keyed(Starts.Icaos, key, [](const auto& icao) { return icao.second; });
           i != end; ++i)
        numbers.push_back(i->first);
      std::sort(numbers.begin(), numbers.end());
      numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
      if (numbers.size() > kMostCandidates)
        TooMany(AptPaths[Starts.Starts[numbers[kMostCandidates]].File], ident);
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

  // The numbers of the airports whose ident has key's, ascending.
  std::pair<std::vector<std::uint32_t>::const_iterator, std::vector<std::uint32_t>::const_iterator>
  Idents(std::uint64_t key) const {
    return Keyed(IdentIndex, key,
                 [this](std::uint32_t number) { return Starts.Starts[number].Ident; });
  }

  // Each apt.dat once, for where its airports start and their ICAO codes; an airport's lines are
  // read again, and whole, only when its ident or code is asked for. In an installation a file
  // that cannot be read is skipped, else it fails this look-up and every later one.
  void LoadAirports() {
    if (!AirportsFailure.empty()) throw ENavDataError(AirportsFailure);
    if (AirportsRead) return;
    try {
      for (std::uint32_t file = 0; file < AptPaths.size(); ++file) {
        const std::size_t starts = Starts.Starts.size(), icaos = Starts.Icaos.size();
        try {
          IndexAirports(file);
        } catch (...) {
          Starts.Starts.resize(starts);
          Starts.Icaos.resize(icaos);
          if (Root.empty()) throw;
          Skips.push_back(Relative(AptPaths[file]) + ": " + ReadFailure().Reason);
        }
      }
      IdentIndex.reserve(Starts.Starts.size());
      for (std::uint32_t i = 0; i < Starts.Starts.size(); ++i)
        if (Starts.Starts[i].Ident != 0) IdentIndex.push_back(i);
      std::sort(IdentIndex.begin(), IdentIndex.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t x = Starts.Starts[a].Ident, y = Starts.Starts[b].Ident;
        return x < y || (x == y && a < b);
      });
      std::sort(Starts.Icaos.begin(), Starts.Icaos.end(), [](const auto& a, const auto& b) {
        return a.second < b.second || (a.second == b.second && a.first < b.first);
      });
    } catch (...) {
      Starts = TAirportStarts();
      IdentIndex = {};
      Skips.resize(OpenSkips);
      AirportsFailure = ReadFailure().Message;
      throw ENavDataError(AirportsFailure);
    }
    AirportsRead = true;
  }

  void IndexAirports(std::uint32_t file) {
    const std::string& path = AptPaths[file];
    TDataFile data(path);
    if (data.Size() > kLargestFile) TooLarge(path);
    ReadHeader(data, "apt.dat", 1000, 1299);
    int header = 0;
    // The first two lines that are not empty are the header.
    auto lines = [&](const char* text, std::size_t size, std::uint64_t at) {
      while (header < 2 && size > 0) {
        const void* end = std::memchr(text, '\n', size);
        const std::size_t length =
            end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : size;
        if (!FirstField(std::string_view(text, length)).empty()) ++header;
        const std::size_t next = end ? length + 1 : size;
        text += next;
        size -= next;
        at += next;
      }
      if (size > 0) Starts.Lines(text, size, at, file);
      if (Starts.Starts.size() > kMostPoints)
        TooLarge(path, " (over " + std::to_string(kMostPoints) + " airports in all)");
    };
    ForEachLines(data, Buffer(), lines);
    Starts.Starts.push_back({static_cast<std::uint32_t>(data.Size()), file, 0});
  }

  // The airport that starts at Starts[number], read from its lines once; null when they give
  // none (no ident, no position).
  const TAirportLines::TAirport* Airport(std::uint32_t number) {
    const auto known = Parsed.find(number);
    if (known != Parsed.end()) return known->second ? &*known->second : nullptr;
    const TAirportStarts::TStart& start = Starts.Starts[number];
    std::string& failure = AptFailures[start.File];
    if (!failure.empty()) throw ENavDataError(failure);
    std::optional<TAirportLines::TAirport> airport;
    TAirportLines lines([&](TAirportLines::TAirport& a) {
      if (!airport) airport = std::move(a);
    });
    try {
      TDataFile data(AptPaths[start.File]);
      ForEachLines(
          data, Buffer(),
          [&](const char* text, std::size_t size, std::uint64_t) {
            for (std::string_view rest(text, size); !rest.empty();) {
              std::string_view line;
              CutToken(rest, '\n', line);
              lines.Line(line);
            }
          },
          start.At, Starts.Starts[number + 1].At);
    } catch (...) {
      failure = ReadFailure().Message;
      throw ENavDataError(failure);
    }
    lines.Finish();
    std::optional<TAirportLines::TAirport>& parsed = Parsed[number] = std::move(airport);
    return parsed ? &*parsed : nullptr;
  }

  // True when no airport read before Starts[number] and placed has the same ident.
  bool FirstOfItsIdent(std::uint32_t number, std::string_view ident) {
    for (auto [i, end] = Idents(XPlaneKey(ident)); i != end && *i < number; ++i) {
      const TAirportLines::TAirport* a = Airport(*i);
      if (a && SameTextAscii(a->Ident, ident)) return false;
    }
    return true;
  }

  // A path as the installation names it, where it is under the installation's folder.
  std::string Relative(const std::string& path) const {
    return path.compare(0, Root.size(), Root) == 0 ? path.substr(Root.size()) : path;
  }

  std::string Label;
  std::unique_ptr<char[]> Chunk;
  TPointFile Fixes, Navaids;
  std::string Root;
  std::vector<std::string> AptPaths;
  std::vector<std::string> AptFailures;  // why an apt.dat could not be read again, by file
  std::vector<std::string> Skips;        // "PATH: REASON" of each file left unread
  std::size_t OpenSkips = Skips.size();  // those of the opening
  bool AirportsRead = false;
  std::string AirportsFailure;  // why the airports cannot be read: every later look-up fails
  TAirportStarts Starts;
  std::vector<std::uint32_t> IdentIndex;  // the numbers of starts with an ident, by its key
  std::unordered_map<std::uint32_t, std::optional<TAirportLines::TAirport>> Parsed;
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
      const std::unique_ptr<char[]> buffer(new char[kChunk]);
      const bool never = false;
      auto line = [&](std::string_view line, std::uint64_t) {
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
      };
      ForEachLines(file, buffer.get(), [&](const char* data, std::size_t size, std::uint64_t at) {
        SplitLines(data, size, at, line, never);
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
  std::string data, installation;
  std::vector<std::string> airports, skipped;
  const std::string custom = root + Native("Custom Data/");
  const std::string standard = root + Native("Resources/default data/");
  if (HasFile(custom, "earth_fix.dat") && HasFile(custom, "earth_nav.dat") &&
      HasFile(custom, "earth_awy.dat")) {
    data = custom;
    installation = root;
  } else if (HasFile(standard, "earth_fix.dat")) {
    data = standard;
    installation = root;
  } else if (HasFile(root, "earth_fix.dat") || HasFile(root, "earth_nav.dat") ||
             HasFile(root, "apt.dat")) {
    data = root;
    if (HasFile(root, "apt.dat")) airports.push_back(root + "apt.dat");
  } else {
    throw ENavDataError(
        WithoutSeparator(folder) +
        " holds no X-Plane navigation data (earth_fix.dat, earth_nav.dat, apt.dat)");
  }
  if (!installation.empty()) airports = InstallationAirports(installation, skipped);
  TPointFile fixes, navaids;
  navaids.Navaids = true;
  std::string cycle;
  try {
    if (HasFile(data, "earth_fix.dat")) cycle = fixes.Open(data + "earth_fix.dat", "earth_fix.dat");
    if (HasFile(data, "earth_nav.dat")) {
      const std::string navCycle = navaids.Open(data + "earth_nav.dat", "earth_nav.dat");
      if (cycle.empty()) cycle = navCycle;
    }
  } catch (const EFileError& e) {
    throw ENavDataError(e.what());
  }
  std::string label = WithoutSeparator(data);
  if (!cycle.empty()) label += " (cycle " + cycle + ")";
  return std::make_unique<TXPlaneSource>(std::move(label), std::move(fixes), std::move(navaids),
                                         installation, std::move(airports), std::move(skipped));
}

}  // namespace skarvel
