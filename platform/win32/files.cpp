// Reading plans and navigation data, writing route files: the Windows file API.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"

namespace skarvel {

// ERROR_DISK_QUOTA_EXCEEDED is missing from some SDKs' headers.
const TFaultCode kFaultCodes[] = {
    {ERROR_FILE_NOT_FOUND, TFileFault::NoFile},
    {ERROR_PATH_NOT_FOUND, TFileFault::NoFile},
    {ERROR_DIRECTORY, TFileFault::PathNotFolder},
    {ERROR_ACCESS_DENIED, TFileFault::AccessDenied},
    {ERROR_WRITE_PROTECT, TFileFault::ReadOnly},
    {ERROR_DISK_FULL, TFileFault::DiskFull},
    {ERROR_HANDLE_DISK_FULL, TFileFault::DiskFull},
    {1295, TFileFault::QuotaUsedUp},
    {ERROR_FILE_TOO_LARGE, TFileFault::TooLarge},
    {ERROR_FILENAME_EXCED_RANGE, TFileFault::NameTooLong},
    {ERROR_BUFFER_OVERFLOW, TFileFault::NameTooLong},
    {ERROR_CANT_RESOLVE_FILENAME, TFileFault::LinkLoop},
    {ERROR_NOT_READY, TFileFault::DeviceGone},
    {ERROR_DEVICE_NOT_CONNECTED, TFileFault::DeviceGone},
    {ERROR_CRC, TFileFault::DeviceGone},
    {ERROR_TOO_MANY_OPEN_FILES, TFileFault::TooManyOpen},
    {ERROR_SHARING_VIOLATION, TFileFault::InUse},
    {ERROR_LOCK_VIOLATION, TFileFault::InUse},
};
const std::size_t kFaultCodeCount = std::size(kFaultCodes);

// The system's own text, without the line break and full stop it ends with.
std::string SystemErrorText(long code) {
  const DWORD error = static_cast<DWORD>(code);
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

namespace {

// The identity of an open file (see TRouteFileLook): its volume and its index there; empty when the
// system cannot tell.
std::string IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return {};
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
         ":" + std::to_string(info.nFileIndexLow);
}

[[noreturn]] void Fail(const char* what, const std::string& path, DWORD error, bool writing) {
  throw EFileError(what, path, ErrorReason(static_cast<long>(error), writing));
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
  HANDLE Release() { return std::exchange(Handle, INVALID_HANDLE_VALUE); }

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
        Fail("write", path, ::GetLastError(), true);
      if (put == 0) Fail("write", path, ERROR_WRITE_FAULT, true);
      done += put;
    }
    return true;
  });
}

DWORD Attributes(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

// A temporary is held open without sharing while it is written, so no other run can delete it
// then; one is a dead run's when its writer's process is gone and nothing holds it.
bool ProcessLives(unsigned long pid) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours to open
  const bool lives = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return lives;
}

void RemoveStaleTemporaries(const std::string& folder) {
  static std::set<std::string> cleaned;
  if (!cleaned.insert(folder).second) return;
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((folder + ".skarvel-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const unsigned long owner = TemporaryOwner(found.cFileName);
    // DeleteFileA fails on a file its writer still holds open.
    if (owner != 0 && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !ProcessLives(owner))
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
      Path = TemporaryName(folder, ::GetCurrentProcessId());
      File = ::CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      if (File != INVALID_HANDLE_VALUE) return;
      const DWORD error = ::GetLastError();
      Path.clear();
      if (error != ERROR_FILE_EXISTS || attempt == 100) Fail("write", path, error, true);
    }
  }
  HANDLE Get() const { return File; }
  const std::string& Name() const { return Path; }
  void Close(const std::string& path) {
    if (!::CloseHandle(std::exchange(File, INVALID_HANDLE_VALUE)))
      Fail("write", path, ::GetLastError(), true);
  }
  void Keep() { Path.clear(); }

 private:
  HANDLE File = INVALID_HANDLE_VALUE;
  std::string Path;
};

// The identity of a name where no file is yet: the full path, in capitals (Windows names are
// blind to letter case). Never equal to the identity of a file.
std::string NameIdentity(const std::string& path) {
  std::vector<char> full(MAX_PATH);
  DWORD length;
  while ((length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                      nullptr)) > full.size())
    full.resize(length);
  return "name:" + UpperCase(length > 0 ? std::string(full.data(), length) : path);
}

// A file on a disk opened for reading, others sharing it as share allows; anything else fails at
// once. A failure to open is told as openAction ("cannot open PATH: ..."), the others as reading.
HANDLE OpenRegularFile(const std::string& path, DWORD share, const char* openAction) {
  THandle file(::CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = ::GetLastError();
    // A folder cannot be opened as a file: say what it is, as on every side.
    const DWORD attributes = Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw EFileError("read", path, FaultText(TFileFault::IsFolder));
    Fail(openAction, path, error, false);
  }
  // A console (CON.pln), a pipe or a device would keep ReadFile waiting or never end.
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK)
    throw EFileError("read", path, FaultText(TFileFault::NotRegular));
  return file.Release();
}

}  // namespace

std::string ReadPlanFile(const std::string& path) {
  // Others may read the file while we do, but not change it under us.
  THandle file(OpenRegularFile(path, FILE_SHARE_READ, "open"));
  // A size beyond what a std::size_t holds (a 32-bit program) is left unknown.
  LARGE_INTEGER size{};
  const bool known = ::GetFileSizeEx(file.Get(), &size) && size.QuadPart >= 0 &&
                     static_cast<unsigned long long>(size.QuadPart) < kUnknownSize;
  return ReadPlanBytes(
      path, known ? static_cast<std::size_t>(size.QuadPart) : kUnknownSize,
      [&](char* buffer, std::size_t ask) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer, static_cast<DWORD>(ask), &got, nullptr))
          Fail("read", path, ::GetLastError(), false);
        return static_cast<std::size_t>(got);
      });
}

TDataFile::TDataFile(const std::string& path) : Name(path) {
  // Others may go on reading and writing it: we only read.
  THandle file(
      OpenRegularFile(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, "read"));
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) Fail("read", path, ::GetLastError(), false);
  Bytes = static_cast<std::uint64_t>(size.QuadPart);
  Handle = reinterpret_cast<std::intptr_t>(file.Release());
}

TDataFile::~TDataFile() { ::CloseHandle(reinterpret_cast<HANDLE>(Handle)); }

std::size_t TDataFile::ReadAt(std::uint64_t at, char* into, std::size_t size) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD got = 0;
  const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!::ReadFile(reinterpret_cast<HANDLE>(Handle), into, ask, &got, &where)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    Fail("read", Name, error, false);
  }
  return static_cast<std::size_t>(got);
}

TRouteFileLook LookAtRouteFile(const std::string& path) {
  // Whatever the run then does with the name, what dead runs left in its folder goes.
  RemoveStaleTemporaries(ExtractFilePath(path));
  // GetFileAttributesA does not follow a link: a link to a folder is a folder here too.
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return {TRouteFileLook::Nothing, NameIdentity(path)};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {TRouteFileLook::Folder, {}};
  // No access right asked: the identity of a file that others hold open is read too.
  THandle file(::CreateFileA(path.c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return {TRouteFileLook::Dangling, NameIdentity(path)};
  // A console, a pipe or a device is never replaced by a file.
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK) return {TRouteFileLook::Special, {}};
  return {TRouteFileLook::File, IdentityOf(file.Get())};
}

struct TWriteGroup::TImpl {
  struct TFile {
    std::string Path;
    bool New;  // moved in only while nothing stands at Path
    TTemporary Temp;
  };
  std::vector<TFile> Files;
  std::size_t Bytes = 0;
};

TWriteGroup::TWriteGroup() : Impl(new TImpl) {}
TWriteGroup::~TWriteGroup() = default;

void TWriteGroup::Add(const TLineList& lines, const std::string& path, std::string* identity,
                      bool isNew) {
  TImpl::TFile file{path, isNew, {}};
  file.Temp.Create(ExtractFilePath(path), path);
  WriteAll(file.Temp.Get(), lines, path);
  // The file keeps its identity when it is moved into place.
  if (identity != nullptr) *identity = IdentityOf(file.Temp.Get());
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.Temp.Get(), &size))
    Impl->Bytes += static_cast<std::size_t>(size.QuadPart);
  Impl->Files.push_back(std::move(file));
}

bool TWriteGroup::Full() const {
  constexpr std::size_t kMaxFiles = 500, kMaxBytes = 64u << 20;
  return Impl->Files.size() >= kMaxFiles || Impl->Bytes >= kMaxBytes;
}

std::vector<TWriteGroup::TOutcome> TWriteGroup::Commit(const TMayReplace& mayReplace) {
  // Windows flushes one file at a time; what the group buys is that the flushes follow each
  // other with no writing between them, and each file is complete and on the disk before
  // MoveFileExA gives it its name. Without MOVEFILE_REPLACE_EXISTING the move of a new file
  // never replaces what took its name meanwhile; that is asked about after the others.
  std::vector<TImpl::TFile>& files = Impl->Files;
  std::vector<TOutcome> outcomes(files.size());
  std::vector<std::size_t> taken;
  for (std::size_t i = 0; i < files.size(); ++i) {
    TImpl::TFile& file = files[i];
    try {
      if (!::FlushFileBuffers(file.Temp.Get())) Fail("write", file.Path, ::GetLastError(), true);
      file.Temp.Close(file.Path);
      const DWORD replace = file.New ? 0 : MOVEFILE_REPLACE_EXISTING;
      if (!::MoveFileExA(file.Temp.Name().c_str(), file.Path.c_str(),
                         replace | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        if (file.New && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
          taken.push_back(i);
          continue;
        }
        Fail("write", file.Path, error, true);
      }
      file.Temp.Keep();
    } catch (const EError& e) {
      outcomes[i].Error = e.what();
    }
  }
  for (std::size_t k = 0; k < taken.size(); ++k) {
    TImpl::TFile& file = files[taken[k]];
    try {
      if (!mayReplace || !mayReplace(taken[k], k + 1 < taken.size())) {
        outcomes[taken[k]].Kept = true;
        continue;
      }
      if (!::MoveFileExA(file.Temp.Name().c_str(), file.Path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail("write", file.Path, ::GetLastError(), true);
      file.Temp.Keep();
    } catch (const EError& e) {
      outcomes[taken[k]].Error = e.what();
    }
  }
  files.clear();  // removes every temporary not put in place
  Impl->Bytes = 0;
  return outcomes;
}

TPathKind PathKind(const std::string& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return TPathKind::Nothing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TPathKind::Folder : TPathKind::Other;
}

}  // namespace skarvel
