// Loading and saving line lists with the Windows file API.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace skarvel {

namespace {

// The text FileIdentity gives for an open file: its volume and its index there; empty when the
// system cannot tell.
std::string IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return {};
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
         ":" + std::to_string(info.nFileIndexLow);
}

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

// Temporary files are named .skarvel-PID-N.tmp and held open without sharing while written,
// so a later run can delete one only once its writer has ended; a minute's age also covers
// the moment between closing one and moving it into place.
std::string TemporaryName(const std::string& folder) {
  static const std::string pid = std::to_string(::GetCurrentProcessId());
  static unsigned long serial = 0;
  return folder + ".skarvel-" + pid + "-" + std::to_string(serial++) + ".tmp";
}

void RemoveStaleTemporaries(const std::string& folder) {
  static std::set<std::string> cleaned;
  if (!cleaned.insert(folder).second) return;
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((folder + ".skarvel-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  constexpr unsigned long long kMinute = 60ull * 10000000ull;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        ticks(now) - ticks(found.ftLastWriteTime) > kMinute)
      ::DeleteFileA((folder + found.cFileName).c_str());
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}

// A temporary file beside a route file, removed again unless Keep was called.
class TTemporary {
 public:
  TTemporary() = default;
  TTemporary(TTemporary&& other) noexcept
      : File(std::exchange(other.File, INVALID_HANDLE_VALUE)), Path(std::move(other.Path)) {
    other.Path.clear();
  }
  TTemporary& operator=(TTemporary&&) = delete;
  ~TTemporary() {
    if (File != INVALID_HANDLE_VALUE) ::CloseHandle(File);
    if (!Path.empty()) ::DeleteFileA(Path.c_str());
  }

  void Create(const std::string& folder, const std::string& path) {
    RemoveStaleTemporaries(folder);
    for (int attempt = 0;; ++attempt) {
      Path = TemporaryName(folder);
      File = ::CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      if (File != INVALID_HANDLE_VALUE) return;
      const DWORD error = ::GetLastError();
      Path.clear();
      if (error != ERROR_FILE_EXISTS || attempt == 100) Fail("write", path, error);
    }
  }
  HANDLE Get() const { return File; }
  const std::string& Name() const { return Path; }
  void Close(const std::string& path) {
    if (!::CloseHandle(std::exchange(File, INVALID_HANDLE_VALUE)))
      Fail("write", path, ::GetLastError());
  }
  void Keep() { Path.clear(); }

 private:
  HANDLE File = INVALID_HANDLE_VALUE;
  std::string Path;
};

}  // namespace

std::string ReadPlanFile(const std::string& path) {
  // Others may read the file while we do, but not change it under us.
  THandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) Fail("open", path, ::GetLastError());
  // A console (CON.pln), a pipe or a device would keep ReadFile waiting or never end.
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK)
    throw EFileError("read", path, "not a regular file");
  // Room for the whole file, within reason: a plan's text may end long before a large file does.
  // Each read asks for one byte more than is left of the file (nobody can change it while it is
  // open), so a plan read whole needs no second read to see its end; a string is never grown by
  // much more than it needs, as zeroing room that no read fills costs more than the read.
  constexpr std::size_t kChunk = 65536, kMostAsked = std::size_t{1} << 20,
                        kMostReserved = std::size_t{64} << 20;
  LARGE_INTEGER fileSize{};
  if (!::GetFileSizeEx(file.Get(), &fileSize)) fileSize.QuadPart = 0;
  const std::size_t size = static_cast<std::size_t>(
      std::min<unsigned long long>(static_cast<unsigned long long>(fileSize.QuadPart), kMostReserved));
  std::string bytes;
  bytes.reserve(size + 1);
  for (;;) {
    const std::size_t used = bytes.size();
    const std::size_t ask =
        PlanReadRoom(bytes, used, used <= size ? std::min(size + 1 - used, kMostAsked) : kChunk);
    DWORD got = 0;
    if (!::ReadFile(file.Get(), &bytes[used], static_cast<DWORD>(ask), &got, nullptr)) {
      const DWORD error = ::GetLastError();
      bytes.resize(used);
      Fail("read", path, error);
    }
    bytes.resize(used + got);
    if (got == 0 || (bytes.size() == size && got < ask)) {
      if (!CutPlanText(bytes, 0, true)) CheckPlanSize(bytes, path);
      return bytes;
    }
    if (CutPlanText(bytes, used, false)) return bytes;
    CheckPlanSize(bytes, path);
  }
}

bool RouteFileExists(const std::string& path) {
  // GetFileAttributesA does not follow a link: a link to a folder is a folder here too.
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    throw EFileError("cannot write " + path + ": a folder has that name");
  return true;
}

bool CreateNewFileWithLines(const TLineList& lines, const std::string& path,
                            std::string* identity) {
  TTemporary temp;
  temp.Create(FolderPart(path), path);
  WriteAll(temp.Get(), lines, path);
  // The file keeps its identity when it is moved into place.
  if (identity != nullptr) *identity = IdentityOf(temp.Get());
  temp.Close(path);
  // Without MOVEFILE_REPLACE_EXISTING the move never replaces what appeared meanwhile.
  if (!::MoveFileExA(temp.Name().c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
    Fail("write", path, error);
  }
  temp.Keep();
  return true;
}

struct TReplaceGroup::TImpl {
  struct TFile {
    std::string Path;
    TTemporary Temp;
  };
  std::vector<TFile> Files;
  std::size_t Bytes = 0;
};

TReplaceGroup::TReplaceGroup() : Impl(new TImpl) {}
TReplaceGroup::~TReplaceGroup() = default;

void TReplaceGroup::Add(const TLineList& lines, const std::string& path) {
  TImpl::TFile file{path, {}};
  file.Temp.Create(FolderPart(path), path);
  WriteAll(file.Temp.Get(), lines, path);
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.Temp.Get(), &size))
    Impl->Bytes += static_cast<std::size_t>(size.QuadPart);
  Impl->Files.push_back(std::move(file));
}

bool TReplaceGroup::Full() const {
  constexpr std::size_t kMaxFiles = 500, kMaxBytes = 64u << 20;
  return Impl->Files.size() >= kMaxFiles || Impl->Bytes >= kMaxBytes;
}

std::vector<std::string> TReplaceGroup::Commit() {
  // Windows flushes one file at a time; what the group buys is that the flushes follow each
  // other with no writing between them, and each file is complete and on the disk before
  // MoveFileExA replaces the old one.
  std::vector<std::string> errors;
  for (TImpl::TFile& file : Impl->Files) {
    try {
      if (!::FlushFileBuffers(file.Temp.Get())) Fail("write", file.Path, ::GetLastError());
      file.Temp.Close(file.Path);
      if (!::MoveFileExA(file.Temp.Name().c_str(), file.Path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail("write", file.Path, ::GetLastError());
      file.Temp.Keep();
      errors.emplace_back();
    } catch (const EFileError& e) {
      errors.emplace_back(e.what());
    }
  }
  Impl->Files.clear();
  Impl->Bytes = 0;
  return errors;
}

TPathKind PathKind(const std::string& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return TPathKind::Nothing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TPathKind::Folder : TPathKind::Other;
}

std::string FileIdentity(const std::string& path) {
  // Opening with no access right reads the identity of files that others hold open.
  THandle file(::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.Valid() ? IdentityOf(file.Get()) : std::string();
}

}  // namespace skarvel
