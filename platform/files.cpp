// The parts of reading and writing files that are the same on every side: the words for each
// reason a file operation fails, and the loop that reads a plan.
#include "platform/files.h"

#include <algorithm>

#include "core/plan.h"

namespace skarvel {

namespace {

// Makes room in bytes, used bytes read so far, for the next read of a plan and returns how much it
// may ask for: never more than one byte beyond kMostPlanBytes in all. bytes grows in doubling
// steps whose last lands there, so that a text at the limit never costs twice the limit.
std::size_t ReadRoom(std::string& bytes, std::size_t used, std::size_t ask) {
  ask = std::min(ask, kMostPlanBytes + 1 - std::min(used, kMostPlanBytes + 1));
  if (used + ask > bytes.capacity()) {
    std::size_t room = std::max(used + ask, 2 * bytes.capacity());
    if (room >= kMostPlanBytes) room = kMostPlanBytes + 1;
    std::string grown;  // reserved from empty: exactly room, where a string would double
    grown.reserve(room);
    grown.assign(bytes, 0, used);
    bytes.swap(grown);
  }
  bytes.resize(used + ask);
  return ask;
}

}  // namespace

const char* FaultText(TFileFault fault) {
  switch (fault) {
    case TFileFault::NoFile:
      return "the file does not exist";
    case TFileFault::NoFolder:
      return "the folder does not exist";
    case TFileFault::PathNotFolder:
      return "a part of the folder path is not a folder";
    case TFileFault::IsFolder:
      return "it is a folder";
    case TFileFault::FolderAtName:
      return "a folder has that name";
    case TFileFault::AccessDenied:
      return "access denied";
    case TFileFault::ReadOnly:
      return "the file system is read-only";
    case TFileFault::DiskFull:
      return "the disk is full";
    case TFileFault::NoInodes:
      return "the disk has no room for more files (no free inodes)";
    case TFileFault::QuotaUsedUp:
      return "the disk quota is used up";
    case TFileFault::TooLarge:
      return "the file is too large";
    case TFileFault::NameTooLong:
      return "the name is too long";
    case TFileFault::LinkLoop:
      return "too many levels of symbolic links";
    case TFileFault::NotRegular:
      return "not a regular file";
    case TFileFault::DeviceGone:
      return "input/output error (was the device removed?)";
    case TFileFault::TooManyOpen:
      return "too many open files";
    case TFileFault::InUse:
      return "the file is in use";

  }
  return "unknown error";
}

std::string ReadPlanBytes(const std::string& name, std::size_t size,
                          const std::function<std::size_t(char*, std::size_t)>& read) {
  // Room for the whole source, within reason: a plan's text may end long before a large file
  // does. Each read asks for one byte more than is left of a source of known size, so that a
  // plan read whole with room to spare needs no second read to see its end; a string is never
  // grown by much more than it needs, as zeroing room that no read fills costs more than the read.
  constexpr std::size_t kChunk = 65536, kMostAsked = std::size_t{1} << 20,
                        kMostReserved = std::size_t{64} << 20;
  const bool known = size != kUnknownSize;
  std::string bytes;
  bytes.reserve(known ? std::min(size + 1, kMostReserved) : kChunk);
  // A text that has not ended may hold no more than a plan may.
  auto checkSize = [&] {
    if (bytes.size() > kMostPlanBytes)
      throw EFileError("read", name, "the plan is larger than 256 MB, more than any flight plan");
  };
  for (;;) {
    const std::size_t used = bytes.size();
    const std::size_t ask = ReadRoom(
        bytes, used, known && used <= size ? std::min(size + 1 - used, kMostAsked) : kChunk);
    const std::size_t got = read(&bytes[used], ask);
    bytes.resize(used + got);
    if (got == 0 || (known && bytes.size() == size && got < ask)) {
      if (!CutPlanText(bytes, 0, true)) checkSize();
      return bytes;
    }
    if (CutPlanText(bytes, used, false)) return bytes;
    checkSize();
  }
}

}  // namespace skarvel
