// The command line's FILE arguments as plans: a folder stands for the plans in it and, on
// Windows, a wildcard pattern for the files it matches.
#pragma once

#include <string>
#include <vector>

namespace skarvel {

// The arguments in order, each folder replaced by the plans in it (IsPlanFileName, not in its
// subfolders, sorted by name) and, where the program expands wildcards itself, each pattern by
// the files it matches (sorted by name). Any other argument stays as it is. An argument that
// stands for no file, or a folder that cannot be listed, adds a line to errors. missing gets one
// flag per path: true for an argument kept as it stands that names nothing (a mistyped name, a
// pattern a shell left unexpanded).
std::vector<std::string> ExpandFileArguments(const std::vector<std::string>& args,
                                             std::vector<std::string>& errors,
                                             std::vector<bool>& missing);

// --- one implementation per platform ---------------------------------------------------------

// True where no shell expands wildcards before the program starts (Windows).
extern const bool kProgramExpandsWildcards;

// The names of the files in folder that match pattern ("*" and "?" as the platform matches
// them), in no particular order. Folders and hidden files (a name starting with "." on Linux,
// the hidden or system attribute on Windows) do not count, as a shell's or cmd.exe's "*" leaves
// them out. The empty folder text means the current folder; otherwise it ends in a separator.
// A folder that does not exist gives no names; one that cannot be read throws EFileError
// ("cannot list FOLDER: reason").
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern);

}  // namespace skarvel
