// File names as the platform writes them: its path separators and the parts of a path.
#pragma once

#include <string>
#include <string_view>

namespace skarvel {

// The characters that end a folder part in a path: backslash and ":" on Windows, "/" elsewhere.
extern const char kPathSeparators[];
// The separator put after a folder text that does not end in one: backslash on Windows, "/"
// elsewhere.
extern const char kFolderSeparator;

// Name without its extension: "a.b.pln" gives "a.b"; a name with no "." after its last
// backslash (or the platform's folder separator) is returned unchanged.
std::string StripExtension(std::string_view name);

// File-name parts, split at the platform's separators (kPathSeparators):
// the folder part up to and including the last separator, the empty text when there is none;
std::string ExtractFilePath(std::string_view path);
// the part after the last separator, the whole path when there is none;
std::string ExtractFileName(std::string_view path);
// the part from the last "." on when no separator follows it, dot included; empty otherwise.
std::string ExtractFileExt(std::string_view path);

// What the operating system itself takes as folder separators: those of kPathSeparators and,
// on Windows too, "/" (which the window's own name rules above do not split at).
bool IsSystemSeparator(char c);
// The folder part of a path as the operating system reads it, up to and including its last
// system separator; the empty text when there is none.
std::string ExtractSystemFolder(std::string_view path);
// The folder text ready for a file name to follow: kFolderSeparator added when it does not end
// in a system separator ("C:\Out" and ROUTE.pln must not give C:\OutROUTE.rte); the empty
// text, for the current folder, stays empty.
std::string WithFinalSeparator(std::string folder);

// True for the name of a plan the batch converts: the extension (ExtractFileExt) is one of
// kPlanExtensions, in any letter case. ".plnx" and a folder "x.pln/" are none.
bool IsPlanFileName(std::string_view path);

// True for a name a route file may be given on every system: no folder separator or other
// character Windows refuses, no control character, not "." or "..", no blank or "." at its
// end, no device name of Windows (CON, NUL, COM1 ...), at most 200 bytes.
bool IsSafeFileName(std::string_view name);

// The extensions of the plans read, as said to a user: ".pln, .lnmpln, .fms, .fpl".
extern const char kPlanExtensions[];

}  // namespace skarvel
