// Loading and saving line lists: the only place the core's line lists meet the file system.
#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/linelist.h"
#include "platform/filenames.h"  // the paths these functions take

namespace skarvel {

// A file that cannot be opened, read, created or written; the message names the file and
// the operating system's reason.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // "cannot <action> <path>: <reason>".
  EFileError(const std::string& action, const std::string& path, const std::string& reason)
      : std::runtime_error("cannot " + action + " " + path + ": " + reason), Why(reason) {}
  // The reason alone ("it is a folder"), for a message that names the file already; the whole
  // message when the error was made without one.
  const char* Reason() const { return Why.empty() ? what() : Why.c_str(); }

 private:
  std::string Why;
};

// The plan's bytes, as read from path, up to the end of its text (see CutPlanText). Only a file
// is read: a pipe, a device or a socket fails at once, without waiting for data ("not a regular
// file"), and opening never blocks. A text longer than kMostPlanBytes fails (kPlanTooLarge)
// once that much is read. Throws EFileError naming the path and the reason.
std::string ReadPlanFile(const std::string& path);

// The most bytes a plan's text may hold: real plans hold a few hundred kilobytes. Reading stops
// one byte beyond it, so that a stream that never ends (UTF-16 zeros holding no end of text) or a
// huge file costs at most this much memory, and the plan fails with kPlanTooLarge.
constexpr std::size_t kMostPlanBytes = std::size_t{256} << 20;
inline constexpr char kPlanTooLarge[] = "the plan is larger than 256 MB, more than any flight plan";

// Makes room in bytes, used bytes read so far, for the next read of a plan and returns how much it
// may ask for: never more than one byte beyond kMostPlanBytes in all. bytes grows in doubling
// steps whose last lands there, so that a text at the limit never costs twice the limit.
inline std::size_t PlanReadRoom(std::string& bytes, std::size_t used, std::size_t ask) {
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

// Throws when the bytes of a text that has not ended are more than a plan may hold.
inline void CheckPlanSize(const std::string& bytes, const std::string& path) {
  if (bytes.size() > kMostPlanBytes) throw EFileError("read", path, kPlanTooLarge);
}

// A plan's text ends at its first NUL byte, unless its first bytes say it is UTF-16 text (a
// byte-order mark, or "<" beside a NUL), which holds NUL bytes by nature. Called as bytes arrive,
// after bytes[from...] arrived: where the text ended, or npos when it has not ended yet; atEnd
// when no more will come.
inline std::size_t PlanTextEnd(std::string_view bytes, std::size_t from, bool atEnd) {
  if (bytes.size() < 2 && !atEnd) return std::string_view::npos;  // too few yet to tell UTF-16
  const std::string_view start = bytes.substr(0, 2);
  if (start == "\xFF\xFE" || start == "\xFE\xFF" || start == std::string_view("<\0", 2) ||
      start == std::string_view("\0<", 2))
    return std::string_view::npos;
  return bytes.find('\0', from < 2 ? 0 : from);
}

// The same for bytes read into a string: true when the text has ended, with bytes cut there, so
// that nothing more need be read. The NUL that ended the text stays as the last byte: an XML
// plan holds none, and its reader says so rather than find the document cut short.
inline bool CutPlanText(std::string& bytes, std::size_t from, bool atEnd) {
  const std::size_t end = PlanTextEnd(bytes, from, atEnd);
  if (end == std::string_view::npos) return false;
  bytes.resize(end + 1);
  return true;
}

// Replaces lines with the file's lines (see TLineList::SetText), read as ReadPlanFile reads.
inline void LoadFromFile(TLineList& lines, const std::string& path) {
  lines.SetText(ReadPlanFile(path));
}

// What stands at a route file's name, links not followed: false when nothing does; true for a
// file, a link to a file or a link to nothing (the question is asked; a Yes writes the file the
// link names, so the link stays, as an editor would). Throws EFileError naming path ("a folder
// has that name") for a folder or a link to one: those are never replaced.
bool RouteFileExists(const std::string& path);

// Writes the list's whole text to an unnamed or temporary file in path's folder and gives it
// the name path only once it is complete, and only while nothing stands there: false, with
// nothing written and nothing left behind, when something appeared at path meanwhile.
// Throws EFileError naming path and the reason; then nothing is left behind either.
// identity, when given, receives the new file's FileIdentity, read from the file itself.
bool CreateNewFileWithLines(const TLineList& lines, const std::string& path,
                            std::string* identity = nullptr);

// Replaces files in groups. Each file is written to a temporary file beside the file it
// replaces (beside the file a link at path names); Commit flushes the whole group to the disk
// at once, then puts each in place of its old file. A crash, a full disk or a removed device
// at any moment leaves each file's old text or its new one, never a part, and no temporary
// file is left after a failure the program sees. A failure fails only its own file.
class TReplaceGroup {
 public:
  TReplaceGroup();
  ~TReplaceGroup();  // temporaries of a group never committed are removed
  TReplaceGroup(const TReplaceGroup&) = delete;
  TReplaceGroup& operator=(const TReplaceGroup&) = delete;

  // Writes the list's whole text to the file's temporary. Throws EFileError naming path and
  // the reason; the file is then not part of the group and nothing of it is left.
  void Add(const TLineList& lines, const std::string& path);
  // True when the group should be committed before another file joins it.
  bool Full() const;
  // Puts every file added since the last Commit in place: one text per Add, in order, empty
  // for a file now replaced, otherwise the EFileError message saying why it is not.
  std::vector<std::string> Commit();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
};

// One file through the steps above: created when nothing stands at path, otherwise replaced.
// Throws EFileError naming path and the reason.
inline void ReplaceFileWithLines(const TLineList& lines, const std::string& path) {
  if (!RouteFileExists(path) && CreateNewFileWithLines(lines, path)) return;
  TReplaceGroup group;
  group.Add(lines, path);
  const std::vector<std::string> errors = group.Commit();
  if (!errors[0].empty()) throw EFileError(errors[0]);
}

// What path names, links followed: nothing, a folder, or something else (a file, a device).
enum class TPathKind { Nothing, Folder, Other };
TPathKind PathKind(const std::string& path);

// True when path names an existing file; a folder does not count.
inline bool FileExists(const std::string& path) { return PathKind(path) == TPathKind::Other; }

// Tells files apart whatever the path that names them ("out/X.rte", "out//X.rte", "OUT\\x.rte"
// on Windows): the same text for the same file, the empty text when nothing is at path.
std::string FileIdentity(const std::string& path);

// True when path names an existing folder.
inline bool FolderExists(const std::string& path) { return PathKind(path) == TPathKind::Folder; }

}  // namespace skarvel
