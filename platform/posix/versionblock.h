// The version block read from executable bytes: where it lies in a PE or ELF file and how its
// values are found. Pure byte work, shared by the version operations and their fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skarvel::platform {

// Name of the ELF section in which our Linux executables carry their version block.
inline constexpr std::string_view kVersionSectionName = ".skarvel_version";

// The bytes of the version block an executable carries: the RT_VERSION resource (name 1, first
// language) of a PE32 or PE32+ file, or the section kVersionSectionName of a little-endian
// ELF32 or ELF64 file. Nothing when the file is neither or has no such block.
std::optional<std::string_view> FindVersionBlock(std::string_view file);

// The length the block's root node gives itself, when the block is a usable 32-bit
// VS_VERSIONINFO (key "VS_VERSION_INFO", length within the bytes at hand); 0 otherwise.
std::uint16_t VersionBlockLength(std::string_view block);

// VerQueryValueA over a buffer that holds a block of VersionBlockLength() bytes followed by at
// least that many plus 4 spare bytes, where text values are written as 8-bit text.
bool QueryVersionValue(unsigned char* block, const char* subBlock, void** buffer,
                       std::uint32_t* length);

// The display name of a language identifier, or a made-up name for one we do not know.
std::string LanguageName(std::uint32_t language);

}  // namespace skarvel::platform
