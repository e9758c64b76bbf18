// Reading plans and navigation data, writing route files: where Skarvel meets the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/linelist.h"
#include "platform/filenames.h"  // the paths these functions take

namespace skarvel {

// A file that cannot be opened, read, created or written; the message names the file and
// the reason (see FaultText).
class EFileError : public EError {
 public:
  using EError::EError;
  // "cannot <action> <path>: <reason>".
  EFileError(const std::string& action, const std::string& path, const std::string& reason)
      : EFileError("cannot " + action + " " + path + ": " + reason, reason) {}
  // A message of another shape ("PATH is not X-Plane's apt.dat") with its reason.
  EFileError(const std::string& message, std::string reason)
      : EError(message), Why(std::move(reason)) {}
  // The reason alone ("it is a folder"), for a message that names the file already; the whole
  // message when the error was made without one.
  const char* Reason() const { return Why.empty() ? what() : Why.c_str(); }

 private:
  std::string Why;
};

// Why a file operation failed, in the same words on every platform (FaultText). NoFolder and
// FolderAtName are said of a route file, NoFile and IsFolder of a plan.
enum class TFileFault {
  NoFile,
  NoFolder,
  PathNotFolder,
  IsFolder,
  FolderAtName,
  AccessDenied,
  ReadOnly,
  DiskFull,
  NoInodes,
  QuotaUsedUp,
  TooLarge,
  NameTooLong,
  LinkLoop,
  NotRegular,
  DeviceGone,
  TooManyOpen,
  InUse
};
const char* FaultText(TFileFault fault);

// The reason for one of the platform's error codes (errno; GetLastError on Windows) in the words
// of FaultText, the system's own text for the rare others. writing: the code came from writing
// a route file (a missing file then means that its folder does not exist, and a folder stands at
// the route file's name).
std::string ErrorReason(long code, bool writing);

// What each side gives ErrorReason: the fault each of its codes means (a missing file as NoFile,
// a folder as IsFolder), kFaultCodeCount of them, and its own text for any other code.
struct TFaultCode {
  long Code;
  TFileFault Fault;
};
extern const TFaultCode kFaultCodes[];
extern const std::size_t kFaultCodeCount;
std::string SystemErrorText(long code);

// A route file's temporary in folder (which ends in a separator or is empty), ".skarvel-PID-N.tmp"
// for the process pid writing it: the N-th of this run. The next run's first look into the
// folder removes those of ended runs (see LookAtRouteFile); no other name is ever touched.
std::string TemporaryName(const std::string& folder, unsigned long pid);
// The writer's process of a name TemporaryName gives, 0 for any other name.
unsigned long TemporaryOwner(std::string_view name);

// The plan's bytes, as read from path, up to the end of its text (see ReadPlanBytes). Only a file
// is read: a pipe, a device or a socket fails at once, without waiting for data ("not a regular
// file"), and opening never blocks. A text longer than kMostPlanBytes fails once that much is
// read. Throws EFileError naming the path and the reason.
std::string ReadPlanFile(const std::string& path);

// The most bytes a plan's text may hold: real plans hold a few hundred kilobytes. Reading stops
// one byte beyond it, so that a stream that never ends (UTF-16 zeros holding no end of text) or a
// huge file costs at most this much memory, and the plan fails.
constexpr std::size_t kMostPlanBytes = std::size_t{256} << 20;

// The plan's bytes from a source read in parts, up to the end of its text (PlanTextEnd,
// core/plan.h) and no further: the one read loop of plan files on every side and of standard
// input. size is the source's size where it is known, kUnknownSize otherwise; read(buffer, n)
// puts up to n bytes into buffer and gives how many, 0 at the end, and throws when it cannot.
// A text longer than kMostPlanBytes throws EFileError naming name ("the plan is larger than
// 256 MB, more than any flight plan") once that much is read.
constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);
std::string ReadPlanBytes(const std::string& name, std::size_t size,
                          const std::function<std::size_t(char*, std::size_t)>& read);

// A file of outside data (navigation data) open for reading. Only a regular file opens: a FIFO,
// a device or a socket fails at once, without waiting for a writer ("not a regular file"), and a
// folder fails with "it is a folder"; opening never blocks. Throws EFileError ("cannot read
// PATH: REASON") when the file cannot be opened or read.
class TDataFile {
 public:
  explicit TDataFile(const std::string& path);
  ~TDataFile();
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;
  const std::string& Path() const { return Name; }
  // The file's size in bytes when it was opened.
  std::uint64_t Size() const { return Bytes; }
  // Up to size bytes from offset at into into; how many were read, 0 at the end.
  std::size_t ReadAt(std::uint64_t at, char* into, std::size_t size);

 private:
  std::string Name;
  std::uint64_t Bytes = 0;
  std::intptr_t Handle;  // the side's file descriptor or handle
};

// What stands at a route file's name, seen with one look before the file is written; what to do
// about it is the batch's decision.
struct TRouteFileLook {
  enum TKind {
    Nothing,   // no entry at all: the file can be created
    File,      // a file, or a link to one
    Dangling,  // a link to nothing: writing creates the file it names, the link stays
    Folder,    // a folder, or a link to one: never written
    Special,   // a FIFO, socket or device, or a link to one: never written
  } Kind;
  // Who the file there is, the same text for any path that names it ("out//X.rte", "OUT\\x.rte"
  // on Windows). For Nothing and Dangling, where no file is yet, the name that writing would
  // create, resolved (links followed, the folder made absolute), so that two names that would
  // create one file have one identity too.
  std::string Identity;
};
TRouteFileLook LookAtRouteFile(const std::string& path);

// Writes route files in groups, new ones and replacements alike. Each file is written to a
// temporary beside the file it makes (beside the file a link at path names); Commit flushes the
// whole group to the disk at once, then puts each in place and flushes each folder once. So once
// Commit has returned, every file it put in place is on the disk; a crash, a full disk or a removed
// device at any moment leaves each file's old text or its new one (or no file for a new one), never
// a part, and no temporary is left after a failure the program sees. A failure fails only its own
// file.
class TWriteGroup {
 public:
  TWriteGroup();
  ~TWriteGroup();  // temporaries of a group never committed are removed
  TWriteGroup(const TWriteGroup&) = delete;
  TWriteGroup& operator=(const TWriteGroup&) = delete;

  // A new file at path, where nothing stands now: Commit gives it that name only while nothing
  // stands there still (see TMayReplace).
  void Create(const TLineList& lines, const std::string& path, std::string* identity = nullptr) {
    Add(lines, path, identity, true);
  }
  // The file at path replaced, or the file a link at path names (created if it is not there).
  void Replace(const TLineList& lines, const std::string& path, std::string* identity = nullptr) {
    Add(lines, path, identity, false);
  }
  // True when the group should be committed before another file joins it.
  bool Full() const;
  // What became of a file at Commit: in place, kept (see TMayReplace), or failed with Error, the
  // EFileError message saying why.
  struct TOutcome {
    bool Kept = false;
    std::string Error;
  };
  // Asked at Commit about a new file whose name something took after the look (another program
  // wrote a file there): true puts the new file in place of it, as Replace would have; false
  // keeps what is there. file counts the group's files from 0 in the order they were added;
  // moreAsked tells whether another such question follows in this Commit. May throw EError,
  // which fails that file with its message.
  using TMayReplace = std::function<bool(std::size_t file, bool moreAsked)>;
  // Puts every file added since the last Commit in place: one outcome per Create or Replace, in
  // order. Without mayReplace, what took a new file's name is kept.
  std::vector<TOutcome> Commit(const TMayReplace& mayReplace = {});

 private:
  // Writes the list's whole text to the file's temporary. Throws EFileError naming path and the
  // reason; the file is then not part of the group and nothing of it is left. identity, when
  // given, receives the identity (see TRouteFileLook) the file will have once it is in place.
  void Add(const TLineList& lines, const std::string& path, std::string* identity, bool isNew);

  struct TImpl;
  std::unique_ptr<TImpl> Impl;
};

// What path names, links followed: nothing, a folder, or something else (a file, a device).
enum class TPathKind { Nothing, Folder, Other };
TPathKind PathKind(const std::string& path);

// True when path names an existing file; a folder does not count.
inline bool FileExists(const std::string& path) { return PathKind(path) == TPathKind::Other; }

// True when path names an existing folder.
inline bool FolderExists(const std::string& path) { return PathKind(path) == TPathKind::Folder; }

}  // namespace skarvel
