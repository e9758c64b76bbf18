// The four version-information operations: the Windows API itself.
#include "platform/version.h"

#include <windows.h>

namespace skarvel::platform {

std::uint32_t GetFileVersionInfoSizeA(const char* fileName, std::uint32_t* handle) {
  DWORD h = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(fileName, &h);
  if (handle) *handle = h;
  return size;
}

bool GetFileVersionInfoA(const char* fileName, std::uint32_t handle, std::uint32_t size,
                         void* data) {
  return ::GetFileVersionInfoA(fileName, handle, size, data) != FALSE;
}

bool VerQueryValueA(void* block, const char* subBlock, void** buffer, std::uint32_t* length) {
  UINT len = 0;
  const BOOL found = ::VerQueryValueA(block, subBlock, buffer, &len);
  if (length) *length = len;
  return found != FALSE;
}

std::uint32_t VerLanguageNameA(std::uint32_t language, char* name, std::uint32_t size) {
  return ::VerLanguageNameA(language, name, size);
}

}  // namespace skarvel::platform
