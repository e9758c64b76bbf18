// Version information on Windows: the text values of an executable's version resource, as lines,
// read through the Windows version functions. Only Windows programs and checks include this.
#pragma once

#include <cstdint>
#include <string>

#include "core/linelist.h"

namespace skarvel::platform {

// The value names queried, in this order (the sixth with a capital M).
extern const char* const VersionValueNames[10];

// Appends ten "Name=value" lines and "Language:<name>", or nothing when the file has no
// version resource. Lines already in the list stay.
void ReadVersionInfo(const std::string& fileName, TLineList& lines);

// The FileVersion value of the file's version resource, or empty when it has none.
std::string GetFileVersion(const std::string& fileName);

// Windows' display name of a language identifier ("English (United States)" for 0x0409).
std::string GetLanguageName(std::uint16_t language);

}  // namespace skarvel::platform
