// Finding the version block in executable bytes, every offset checked against the bytes at
// hand: a corrupt file finds nothing rather than reading out of bounds.
#include "tools/exeversion.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/versioninfo.h"
#include "platform/posix/versionblock.h"

namespace skarvel::tools {

namespace {

// Little-endian, low byte first: bytes 34 12 give 0x1234. The casts keep bytes above 0x7F from
// sign-extending into the upper bits. Nothing is bounds-checked here or in U32 and U64, so callers
// must have passed the range through Fits.
std::uint32_t U16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

std::uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// The upper half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
std::uint64_t U64(std::string_view b, std::size_t at) {
  return U32(b, at) | std::uint64_t{U32(b, at + 4)} << 32;
}

// Subtracting instead of adding at and length keeps huge values from a corrupt file from wrapping
// round. With 16 bytes, at 10 and length 6 fit, length 7 does not; an empty range at the very end
// fits.
bool Fits(std::string_view b, std::uint64_t at, std::uint64_t length) {
  return at <= b.size() && length <= b.size() - at;
}

// In an entry's name field this bit marks a text name instead of an id; in its target field, a
// further directory instead of a data entry.
constexpr std::uint32_t kSubdirectory = 0x80000000u;

// A PE image's view of one RVA range: the file bytes of the section holding it.
class TPeImage {
 public:
  // Only a view is kept, so the file's bytes must outlive the image and every view that At
  // returns.
  explicit TPeImage(std::string_view file) : File(file) {}

  // Must return true before At is used: it sets the section table's place and proves the whole
  // table lies within the file.
  bool Parse() {
    if (!Fits(File, 0, 0x40) || File.substr(0, 2) != "MZ") return false;
    const std::uint32_t pe = U32(File, 0x3C);
    if (!Fits(File, pe, 24) || File.substr(pe, 4) != std::string_view("PE\0\0", 4)) return false;
    Sections = U16(File, pe + 6);
    const std::uint32_t optionalSize = U16(File, pe + 20);
    const std::uint64_t optional = std::uint64_t{pe} + 24;
    if (!Fits(File, optional, optionalSize) || optionalSize < 2) return false;
    std::uint64_t directories = 0, count = 0;
    switch (U16(File, optional)) {
      case 0x10B:  // PE32
        if (optionalSize < 96) return false;
        count = U32(File, optional + 92);
        directories = optional + 96;
        break;
      case 0x20B:  // PE32+
        if (optionalSize < 112) return false;
        count = U32(File, optional + 108);
        directories = optional + 112;
        break;
      default:
        return false;
    }
    // The resource table is the third data directory.
    if (count < 3 || directories + 24 > optional + optionalSize) return false;
    // Directory entries take 8 bytes, so the third starts at 16; its first four bytes are the RVA.
    ResourceRva = U32(File, directories + 16);
    // Section headers follow the optional header at its declared size, which may exceed the fixed
    // part checked above.
    SectionTable = optional + optionalSize;
    return ResourceRva != 0 && Fits(File, SectionTable, std::uint64_t{Sections} * 40);
  }

  // The file bytes from rva to the end of its section's raw data.
  std::optional<std::string_view> At(std::uint32_t rva) const {
    for (std::uint32_t i = 0; i < Sections; ++i) {
      const std::uint64_t header = SectionTable + std::uint64_t{i} * 40;
      const std::uint32_t address = U32(File, header + 12);
      const std::uint32_t rawSize = U32(File, header + 16);
      const std::uint32_t rawOffset = U32(File, header + 20);
      // Testing rva < address first keeps the unsigned subtraction from wrapping. For address
      // 0x3000, rawSize 0x200 and rawOffset 0x1000, rva 0x3010 gives offset 0x1010 and a view of
      // 0x1F0 bytes.
      if (rva < address || rva - address >= rawSize) continue;
      const std::uint64_t offset = std::uint64_t{rawOffset} + (rva - address);
      // A section that claims more than a truncated file holds is cut at the file's end.
      const std::uint64_t end =
          std::min<std::uint64_t>(std::uint64_t{rawOffset} + rawSize, File.size());
      if (offset >= end) return std::nullopt;
      return File.substr(offset, end - offset);
    }
    return std::nullopt;
  }

  std::uint32_t ResourceRva = 0;

 private:
  std::string_view File;
  std::uint32_t Sections = 0;
  std::uint64_t SectionTable = 0;
};

// One entry of a resource directory at offset dir of the resource section: the entry with the
// given id, or the first entry when id is negative.
std::optional<std::uint32_t> ResourceEntry(std::string_view rsrc, std::uint32_t dir, long id,
                                           bool wantSubdirectory) {
  if (!Fits(rsrc, dir, 16)) return std::nullopt;
  // Named entries and id entries are counted separately but stand in one array, so the loop runs
  // over the sum.
  const std::uint32_t entries = U16(rsrc, dir + 12) + U16(rsrc, dir + 14);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = std::uint64_t{dir} + 16 + std::uint64_t{i} * 8;
    if (!Fits(rsrc, entry, 8)) return std::nullopt;
    const std::uint32_t name = U32(rsrc, entry);
    const std::uint32_t target = U32(rsrc, entry + 4);
    if (id >= 0 && ((name & kSubdirectory) || name != static_cast<std::uint32_t>(id))) continue;
    // A match of the wrong kind ends the search, so a data entry is never walked as a directory or
    // the reverse.
    if (((target & kSubdirectory) != 0) != wantSubdirectory) return std::nullopt;
    // Without the flag, the target is an offset from the start of the resource data, ready to be
    // the next call's dir.
    return target & ~kSubdirectory;
  }
  return std::nullopt;
}

std::optional<std::string_view> FindPeVersionBlock(std::string_view file) {
  TPeImage image(file);
  if (!image.Parse()) return std::nullopt;
  const std::optional<std::string_view> rsrc = image.At(image.ResourceRva);
  if (!rsrc) return std::nullopt;
  // Type RT_VERSION (16), name 1, then whichever language comes first.
  const auto names = ResourceEntry(*rsrc, 0, 16, true);
  const auto languages = names ? ResourceEntry(*rsrc, *names, 1, true) : std::nullopt;
  const auto data = languages ? ResourceEntry(*rsrc, *languages, -1, false) : std::nullopt;
  if (!data || !Fits(*rsrc, *data, 16)) return std::nullopt;
  const std::uint32_t size = U32(*rsrc, *data + 4);
  // Unlike the directory offsets, the data entry holds an RVA of the image, so it goes through the
  // section table again.
  const std::optional<std::string_view> bytes = image.At(U32(*rsrc, *data));
  if (!bytes || bytes->size() < size) return std::nullopt;
  return bytes->substr(0, size);
}

std::optional<std::string_view> FindElfVersionBlock(std::string_view file) {
  if (!Fits(file, 0, 0x34) ||
      file.substr(0, 4) !=
          "\x7F"
          "ELF" ||
      file[5] != 1)
    return std::nullopt;
  const bool is64 = file[4] == 2;
  if (!is64 && file[4] != 1) return std::nullopt;
  if (is64 && !Fits(file, 0, 0x40)) return std::nullopt;
  const std::uint64_t table = is64 ? U64(file, 0x28) : U32(file, 0x20);
  const std::uint32_t entrySize = U16(file, is64 ? 0x3A : 0x2E);
  const std::uint32_t count = U16(file, is64 ? 0x3C : 0x30);
  const std::uint32_t namesIndex = U16(file, is64 ? 0x3E : 0x32);
  // Larger entries are accepted because entrySize is the stride. The index test also rejects a
  // count of zero, and the product of two 16-bit values cannot overflow 64 bits.
  if (entrySize < (is64 ? 0x40u : 0x28u) || namesIndex >= count ||
      !Fits(file, table, std::uint64_t{count} * entrySize))
    return std::nullopt;
  struct TSection {
    std::uint32_t Name, Type;
    std::uint64_t Offset, Size;
  };
  // Reads unchecked: i must be below count, which the table check above covers.
  const auto section = [&](std::uint32_t i) {
    const std::uint64_t at = table + std::uint64_t{i} * entrySize;
    return is64 ? TSection{U32(file, at), U32(file, at + 4), U64(file, at + 0x18),
                           U64(file, at + 0x20)}
                : TSection{U32(file, at), U32(file, at + 4), U32(file, at + 0x10),
                           U32(file, at + 0x14)};
  };
  const TSection names = section(namesIndex);
  if (!Fits(file, names.Offset, names.Size)) return std::nullopt;
  const std::string_view nameTable = file.substr(names.Offset, names.Size);
  constexpr std::uint32_t kNoBits = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    const TSection s = section(i);
    // A section of type kNoBits occupies no bytes in the file, so its offset and size describe
    // nothing to read.
    if (s.Name >= nameTable.size() || s.Type == kNoBits) continue;
    const std::string_view name = nameTable.substr(s.Name);
    // Cutting at the zero compares the whole name, so a longer name that merely starts alike does
    // not match.
    if (name.substr(0, name.find('\0')) != kVersionSectionName) continue;
    if (!Fits(file, s.Offset, s.Size)) return std::nullopt;
    return file.substr(s.Offset, s.Size);
  }
  return std::nullopt;
}

}  // namespace

// The two formats start with different magic bytes, so at most one search can succeed. The result
// points into file.
std::optional<std::string_view> FindVersionBlock(std::string_view file) {
  if (auto block = FindPeVersionBlock(file)) return block;
  return FindElfVersionBlock(file);
}

void ReadExecutableVersionInfo(const std::string& fileName, TLineList& lines) {
  std::error_code error;
  // The error_code overload does not throw; a missing file or a directory leaves lines as they
  // were.
  if (!std::filesystem::is_regular_file(fileName, error)) return;
  std::ifstream in(fileName, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<std::string_view> block = FindVersionBlock(file);
  const std::uint16_t length = block ? platform::VersionBlockLength(*block) : 0;
  if (length == 0) return;
  // As GetFileVersionInfoA fills it: the block, then room for the 8-bit copies of its texts.
  std::vector<unsigned char> buffer(2 * std::size_t{length} + 4);
  // The buffer starts zeroed, so the room after the block stays zero: a length of 800 gives 1604
  // bytes, the last 804 of them zero.
  std::copy_n(block->data(), length, buffer.begin());
  ReadVersionBlock(buffer.data(), lines);
}

}  // namespace skarvel::tools
