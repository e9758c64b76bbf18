// Loading and saving line lists with the Windows file API.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

namespace skarvel {

const char kPathSeparators[] = "\\:";
const char kFolderSeparator = '\\';

namespace {

// The system's own text for an error code, without the line break and full stop it ends with.
std::string SystemReason(DWORD error) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason;
  if (length > 0 && text) reason.assign(text, length);
  if (text) ::LocalFree(text);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' ||
                             reason.back() == ' ' || reason.back() == '.'))
    reason.pop_back();
  if (reason.empty()) reason = "error " + std::to_string(error);
  return reason;
}

[[noreturn]] void Fail(const char* what, const std::string& path, DWORD error) {
  throw EFileError(what, path, SystemReason(error));
}

class THandle {
 public:
  explicit THandle(HANDLE handle) : Handle(handle) {}
  ~THandle() {
    if (Handle != INVALID_HANDLE_VALUE) ::CloseHandle(Handle);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return Handle; }
  bool Valid() const { return Handle != INVALID_HANDLE_VALUE; }
  // Closes now, so that a failure to close can be reported; true on success.
  bool Close() { return ::CloseHandle(std::exchange(Handle, INVALID_HANDLE_VALUE)) != FALSE; }

 private:
  HANDLE Handle;
};

void WriteAll(HANDLE file, const TLineList& lines, const std::string& path) {
  lines.WriteText([&](const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
      DWORD put = 0;
      if (!::WriteFile(file, data + done, chunk, &put, nullptr))
        Fail("write", path, ::GetLastError());
      if (put == 0) Fail("write", path, ERROR_WRITE_FAULT);
      done += put;
    }
    return true;
  });
}

// The folder part of path, separators included: where a temporary file beside it goes.
std::string FolderPart(const std::string& path) {
  const std::size_t last = path.find_last_of(kPathSeparators);
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

DWORD Attributes(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

}  // namespace

void LoadFromFile(TLineList& lines, const std::string& path) {
  // Others may read the file while we do, but not change it under us.
  THandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) Fail("open", path, ::GetLastError());
  std::string bytes;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0)
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr))
      Fail("read", path, ::GetLastError());
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  lines.SetText(bytes);
}

void SaveToFile(const TLineList& lines, const std::string& path) {
  THandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) Fail("create", path, ::GetLastError());
  WriteAll(file.Get(), lines, path);
  if (!file.Close()) Fail("write", path, ::GetLastError());
}

void ReplaceFileWithLines(const TLineList& lines, const std::string& path) {
  std::string folder = FolderPart(path);
  char temp[MAX_PATH + 1] = {};
  // GetTempFileNameA creates the file, so the name is ours until we remove or move it.
  if (!::GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "skv", 0, temp))
    Fail("create a temporary file for", path, ::GetLastError());
  const std::string tempPath = temp;
  try {
    THandle file(::CreateFileA(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) Fail("write", path, ::GetLastError());
    WriteAll(file.Get(), lines, path);
    if (!::FlushFileBuffers(file.Get())) Fail("write", path, ::GetLastError());
    if (!file.Close()) Fail("write", path, ::GetLastError());
    if (!::MoveFileExA(tempPath.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      Fail("replace", path, ::GetLastError());
  } catch (...) {
    ::DeleteFileA(tempPath.c_str());
    throw;
  }
}

bool FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FileIdentity(const std::string& path) {
  // Opening with no access right reads the identity of files that others hold open.
  THandle file(::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !::GetFileInformationByHandle(file.Get(), &info)) return {};
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
         ":" + std::to_string(info.nFileIndexLow);
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace skarvel
