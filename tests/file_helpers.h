// The tests' shortcuts over the platform's file functions, on every platform (the Windows checks
// use them too): one file written or read whole.
#pragma once

#include <string>
#include <vector>

#include "core/linelist.h"
#include "platform/files.h"

namespace skarvel::test {

// Replaces lines with the file's lines (see TLineList::SetText), read as ReadPlanFile reads.
inline void LoadFromFile(TLineList& lines, const std::string& path) {
  lines.SetText(ReadPlanFile(path));
}

// One file through the route writing steps, in a group of one: created when nothing stands at
// path, otherwise replaced. Throws EFileError naming path and the reason.
inline void ReplaceFileWithLines(const TLineList& lines, const std::string& path) {
  const TRouteFileLook::TKind kind = LookAtRouteFile(path).Kind;
  if (kind == TRouteFileLook::Folder)
    throw EFileError("write", path, FaultText(TFileFault::FolderAtName));
  TWriteGroup group;
  if (kind == TRouteFileLook::Nothing)
    group.Create(lines, path);
  else
    group.Replace(lines, path);
  // A file that took a new file's name meanwhile is replaced too.
  const std::string error = group.Commit([](std::size_t, bool) { return true; })[0].Error;
  if (!error.empty()) throw EFileError(error);
}

}  // namespace skarvel::test
