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
};

// Replaces lines with the file's lines (see TLineList::SetText). The file is opened for
// reading only, and other programs may read it but not write it meanwhile.
void LoadFromFile(TLineList& lines, const std::string& path);

// Creates the file, or empties it when it exists, and writes the list's whole text.
void SaveToFile(const TLineList& lines, const std::string& path);

}  // namespace skarvel
