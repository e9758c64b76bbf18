// Loading and saving line lists: the only place the core's line lists meet the file system.
#pragma once

#include <stdexcept>
#include <string>

#include "core/linelist.h"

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

// Replaces lines with the file's lines (see TLineList::SetText). The file is opened for
// reading only, and other programs may read it but not write it meanwhile.
void LoadFromFile(TLineList& lines, const std::string& path);

// Creates the file, or empties it when it exists, and writes the list's whole text.
void SaveToFile(const TLineList& lines, const std::string& path);

// Writes the list's whole text to a new temporary file in path's folder and puts it in place
// of path only once it is complete and flushed (rename on Linux, MoveFileExA with
// replace-existing and write-through on Windows). On any failure the file at path stays as it
// was and no temporary file is left behind. Throws EFileError naming path and the reason.
// Where nothing is at path yet, the file may be written there directly instead, provided it is
// created exclusively and removed again on failure: nothing of the user's is at stake then.
void ReplaceFileWithLines(const TLineList& lines, const std::string& path);

// True when path names an existing file; a folder does not count.
bool FileExists(const std::string& path);

// Tells files apart whatever the path that names them ("out/X.rte", "out//X.rte", "OUT\\x.rte"
// on Windows): the same text for the same file, the empty text when nothing is at path.
std::string FileIdentity(const std::string& path);

// True when path names an existing folder.
bool FolderExists(const std::string& path);

// The characters that end a folder part in a path: backslash and ":" on Windows, "/" elsewhere.
extern const char kPathSeparators[];
// The separator put after a folder text that does not end in one: backslash on Windows, "/"
// elsewhere.
extern const char kFolderSeparator;

}  // namespace skarvel
