// Loading and saving line lists with POSIX file calls.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace skarvel {

const char kPathSeparators[] = "/";
const char kFolderSeparator = '/';

namespace {

// The operating system's reason in words a user can act on; strerror for the rare ones.
// ENOENT depends on what was asked: a plan that is not there, or a folder to write into.
std::string Reason(int error, bool writing) {
  switch (error) {
    case ENOENT:
      return writing ? "the folder does not exist" : "the file does not exist";
    case ENOTDIR:
      return "a part of the folder path is not a folder";
    case EISDIR:
      return writing ? "a folder has that name" : "it is a folder";
    case EACCES:
    case EPERM:
      return "access denied";
    case EROFS:
      return "the file system is read-only";
    case ENOSPC:
      return "the disk is full";
    case EDQUOT:
      return "the disk quota is used up";
    case EFBIG:
      return "the file is too large";
    case ENAMETOOLONG:
      return "the name is too long";
    case ELOOP:
      return "too many symbolic links";
    case EIO:
      return "input/output error (was the device removed?)";
    case EMFILE:
    case ENFILE:
      return "too many open files";
    case EBUSY:
    case ETXTBSY:
      return "the file is in use";
    default:
      return std::strerror(error);
  }
}

// ENOSPC also comes when the file system has room for bytes but no more files: say which.
bool OutOfInodes(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct statvfs fs {};
  return ::statvfs(folder.c_str(), &fs) == 0 && fs.f_files > 0 &&
         (fs.f_favail == 0 || fs.f_ffree == 0) && fs.f_bavail > 0;
}

[[noreturn]] void Fail(const char* what, const std::string& path, int error, bool writing) {
  if (error == ENOSPC && OutOfInodes(path))
    throw EFileError(what, path, "the disk has no room for more files (no free inodes)");
  throw EFileError(what, path, Reason(error, writing));
}

class TFd {
 public:
  explicit TFd(int fd) : Fd(fd) {}
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return Fd; }
  int Release() { return std::exchange(Fd, -1); }

 private:
  int Fd;
};

// Writes the list's whole text; false with errno set when the file takes less.
bool WriteAll(int fd, const TLineList& lines) {
  return lines.WriteText([fd](const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t put = ::write(fd, data + done, size - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += static_cast<std::size_t>(put);
    }
    return true;
  });
}

// A file this call created, removed again unless it was completed.
class TNewFile {
 public:
  explicit TNewFile(std::string path) : Path(std::move(path)) {}
  ~TNewFile() {
    if (!Path.empty()) ::unlink(Path.c_str());
  }
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;
  const std::string& Get() const { return Path; }
  void Keep() { Path.clear(); }

 private:
  std::string Path;
};

// Creates a new file beside the final one. O_EXCL keeps it from ever opening a file that is
// already there; the name is short so that it fits wherever the final name fits. The mode
// goes through the umask like any new file.
int CreateTemporary(const std::string& folder, std::string& temp) {
  static const std::string prefix = ".skarvel-" + std::to_string(::getpid()) + "-";
  static unsigned serial = 0;
  for (int attempt = 0;; ++attempt) {
    temp = folder + prefix + std::to_string(serial++) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
  }
}

}  // namespace

void LoadFromFile(TLineList& lines, const std::string& path) {
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) Fail("open", path, errno, false);
  struct stat st {};
  const bool sized = ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
  // Room for the whole file and one byte more, so that a file read whole needs no copy.
  std::string bytes(sized ? static_cast<std::size_t>(st.st_size) + 1 : 65536, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(2 * bytes.size());
    const ssize_t got = ::read(fd.Get(), &bytes[used], bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail("read", path, errno, false);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  lines.SetText(bytes);
}

void SaveToFile(const TLineList& lines, const std::string& path) {
  TFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.Get() < 0) Fail("create", path, errno, true);
  if (!WriteAll(fd.Get(), lines)) Fail("write", path, errno, true);
  if (::close(fd.Release()) != 0) Fail("write", path, errno, true);
}

void ReplaceFileWithLines(const TLineList& lines, const std::string& path) {
  // A new name puts nothing of the user's at stake: the file is written in place, as cp
  // would, and removed again when it cannot be completed. O_EXCL never opens an existing file.
  {
    TFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.Get() >= 0) {
      TNewFile created(path);
      if (!WriteAll(fd.Get(), lines)) Fail("write", path, errno, true);
      if (::close(fd.Release()) != 0) Fail("write", path, errno, true);
      created.Keep();
      return;
    }
    if (errno != EEXIST) Fail("write", path, errno, true);
  }

  // An existing name is replaced only by a complete file that is on the disk: a write error
  // that shows only when the data is flushed (a removed device) must show before the rename,
  // and after a crash the name must hold the old text or the new, never a part.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  if (folder.size() == path.size()) Fail("write", path, EISDIR, true);
  std::string tempPath;
  TFd fd(CreateTemporary(folder, tempPath));
  if (fd.Get() < 0) Fail("write", path, errno, true);
  TNewFile temp(tempPath);
  struct stat old {};
  if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    ::fchmod(fd.Get(), old.st_mode & 07777);  // a replaced route file keeps its permissions
  if (!WriteAll(fd.Get(), lines)) Fail("write", path, errno, true);
  if (::fsync(fd.Get()) != 0) Fail("write", path, errno, true);
  if (::close(fd.Release()) != 0) Fail("write", path, errno, true);
  if (::rename(temp.Get().c_str(), path.c_str()) != 0) Fail("write", path, errno, true);
  temp.Keep();
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string FileIdentity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace skarvel
