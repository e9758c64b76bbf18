// The version block on Linux: the program's own, linked in as data, and how its values are
// found. Pure byte work, shared by the version operations and their fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skarvel::platform {

// The running program's version block, the same bytes as the Windows build's RT_VERSION
// resource. Defined by the generated file of cmake/VersionBlock.cmake, which every executable
// links (skarvel::app_resources).
extern const unsigned char kVersionBlock[];
extern const std::size_t kVersionBlockSize;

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
