// Version blocks read out of executable files, a Windows PE file or one of our Linux ELF files:
// what skarvel-versioninfo, the tests and the Windows CI stage use to compare the builds. The
// programs themselves never read a file for their own version.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/linelist.h"

namespace skarvel::tools {

// Name of the ELF section in which our Linux executables carry their version block.
inline constexpr std::string_view kVersionSectionName = ".skarvel_version";

// The bytes of the version block an executable carries: the RT_VERSION resource (name 1, first
// language) of a PE32 or PE32+ file, or the section kVersionSectionName of a little-endian
// ELF32 or ELF64 file. Nothing when the file is neither or has no such block. Every offset is
// checked against the bytes at hand: a corrupt file finds nothing.
std::optional<std::string_view> FindVersionBlock(std::string_view file);

// The version information lines (as ReadVersionInfo gives them) of the file's block found by
// FindVersionBlock and read by our own block reader; nothing when the file cannot be read or
// has no usable block.
void ReadExecutableVersionInfo(const std::string& fileName, TLineList& lines);

// The lines as skarvel-versioninfo gives them: the Windows API on Windows
// (versioninfo_win32.cpp), ReadExecutableVersionInfo elsewhere (versioninfo_posix.cpp).
void ReadToolVersionInfo(const std::string& fileName, TLineList& lines);

}  // namespace skarvel::tools
