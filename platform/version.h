// The program's version as the window's caption shows it; on Linux also, until the window asks
// for CaptionVersion alone, the four version-information operations named as Windows names them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace skarvel::platform {

// The version the window's caption shows after the program's name, or nothing where it shows
// none. Windows: the FileVersion of the running executable's version resource, on the NT family
// only (GetVersionExA's dwPlatformId is VER_PLATFORM_WIN32_NT, not Windows 9x). Linux: the
// version the program was built as (SKARVEL_FILE_VERSION).
std::optional<std::string> CaptionVersion();

// Size in bytes of a buffer that holds the file's version block, 0 when the file has none or
// cannot be read. Sets *handle to 0; it is passed on unchanged to GetFileVersionInfoA.
std::uint32_t GetFileVersionInfoSizeA(const char* fileName, std::uint32_t* handle);

// Copies the file's version block into data (size bytes, as GetFileVersionInfoSizeA gave).
// False when the block cannot be read; the buffer then reads as an empty block.
bool GetFileVersionInfoA(const char* fileName, std::uint32_t handle, std::uint32_t size,
                         void* data);

// Finds the value at subBlock ("\\", "\\VarFileInfo\\Translation",
// "\\StringFileInfo\\040904E4\\FileVersion") in a block filled by GetFileVersionInfoA; names
// match regardless of letter case. Text values come out as zero-terminated 8-bit text kept in
// the block's spare half, which is why the block is not const. *length is the value's length:
// characters for text, bytes otherwise.
bool VerQueryValueA(void* block, const char* subBlock, void** buffer, std::uint32_t* length);

// Writes the display name of a language identifier into name (size bytes, zero-terminated,
// cut short to fit) and returns its length without the zero.
std::uint32_t VerLanguageNameA(std::uint32_t language, char* name, std::uint32_t size);

}  // namespace skarvel::platform
