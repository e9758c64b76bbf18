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

// One file through the route writing steps: created when nothing stands at path, otherwise
// replaced in a group of one. Throws EFileError naming path and the reason.
inline void ReplaceFileWithLines(const TLineList& lines, const std::string& path) {
  const TRouteFileLook::TKind kind = LookAtRouteFile(path).Kind;
  if (kind == TRouteFileLook::Folder)
    throw EFileError("write", path, FaultText(TFileFault::FolderAtName));
  if (kind == TRouteFileLook::Nothing && CreateNewFileWithLines(lines, path)) return;
  TReplaceGroup group;
  group.Add(lines, path);
  const std::vector<std::string> errors = group.Commit();
  if (!errors[0].empty()) throw EFileError(errors[0]);
}

}  // namespace skarvel::test
