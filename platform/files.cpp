// The parts of reading and writing files that are the same on every side: the words for each
// reason a file operation fails, the names of temporaries and the loop that reads a plan.
#include "platform/files.h"

#include <algorithm>

#include "core/plan.h"
#include "core/text.h"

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
  // In the order of TFileFault.
  static const char* const kTexts[] = {
      "the file does not exist",
      "the folder does not exist",
      "a part of the folder path is not a folder",
      "it is a folder",
      "a folder has that name",
      "access denied",
      "the file system is read-only",
      "the disk is full",
      "the disk has no room for more files (no free inodes)",
      "the disk quota is used up",
      "the file is too large",
      "the name is too long",
      "too many levels of symbolic links",
      "not a regular file",
      "input/output error (was the device removed?)",
      "too many open files",
      "the file is in use",
  };
  return kTexts[static_cast<int>(fault)];
}

std::string ErrorReason(long code, bool writing) {
  for (std::size_t i = 0; i < kFaultCodeCount; ++i) {
    if (kFaultCodes[i].Code != code) continue;
    TFileFault fault = kFaultCodes[i].Fault;
    if (writing && fault == TFileFault::NoFile) fault = TFileFault::NoFolder;
    if (writing && fault == TFileFault::IsFolder) fault = TFileFault::FolderAtName;
    return FaultText(fault);
  }
  return SystemErrorText(code);
}

namespace {
constexpr std::string_view kTempPrefix = ".skarvel-", kTempSuffix = ".tmp";
}  // namespace

std::string TemporaryName(const std::string& folder, unsigned long pid) {
  static unsigned long serial = 0;
  return folder + std::string(kTempPrefix) + std::to_string(pid) + "-" + std::to_string(serial++) +
         std::string(kTempSuffix);
}

unsigned long TemporaryOwner(std::string_view name) {
  if (name.size() <= kTempPrefix.size() + kTempSuffix.size() ||
      name.substr(0, kTempPrefix.size()) != kTempPrefix ||
      name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
    return 0;
  name = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
  const std::size_t dash = name.find('-');
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 10 && std::all_of(text.begin(), text.end(), IsDigit);
  };
  if (dash == std::string_view::npos || !digits(name.substr(0, dash)) ||
      !digits(name.substr(dash + 1)))
    return 0;
  const unsigned long long pid = std::stoull(std::string(name.substr(0, dash)));
  return pid <= 0x7fffffff ? static_cast<unsigned long>(pid) : 0;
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
