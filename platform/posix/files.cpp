// Reading plans and navigation data, writing route files: POSIX file calls.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace skarvel {

namespace {

// The identity of a file of this status (see TRouteFileLook).
std::string IdentityOf(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The folder text to open: the empty text is the current folder.
std::string OpenableFolder(const std::string& folder) { return folder.empty() ? "." : folder; }

// ENOSPC also comes when the file system has room for bytes but no more files: say which.
bool OutOfInodes(const std::string& path) {
  const std::string folder = OpenableFolder(ExtractFilePath(path));
  struct statvfs fs {};
  return ::statvfs(folder.c_str(), &fs) == 0 && fs.f_files > 0 &&
         (fs.f_favail == 0 || fs.f_ffree == 0) && fs.f_bavail > 0;
}

[[noreturn]] void Fail(const char* what, const std::string& path, int error, bool writing) {
  if (error == ENOSPC && OutOfInodes(path))
    throw EFileError(what, path, FaultText(TFileFault::NoInodes));
  throw EFileError(what, path, ErrorReason(error, writing));
}

std::string ErrorText(const std::string& path, int error) {
  return "cannot write " + path + ": " + ErrorReason(error, true);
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

// A named temporary (TemporaryName) is locked at the latest a moment after it appears under its
// name; in that moment its writer, the process PID, is alive. So a temporary is a dead run's
// when its process is gone and its lock is free: never the age. Removes those in folder, once
// per folder and process.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::set<std::string> cleaned;
  if (!cleaned.insert(folder).second) return;
  DIR* dir = ::opendir(OpenableFolder(folder).c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const unsigned long owner = TemporaryOwner(entry->d_name);
    if (owner == 0 || ::kill(static_cast<pid_t>(owner), 0) == 0 || errno == EPERM) continue;
    TFd fd(::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {
    }, named{};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    // Still the file that was found unlocked, not a new one that took the name since.
    if (::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// A temporary file being written: unnamed (O_TMPFILE) while Name is empty, locked as long as it
// has a name, and gone again unless Keep was called.
class TTemporary {
 public:
  TTemporary() = default;
  TTemporary(TTemporary&& other) noexcept
      : Fd(std::exchange(other.Fd, -1)), Name(std::exchange(other.Name, {})) {}
  TTemporary& operator=(TTemporary&&) = delete;
  ~TTemporary() {
    if (!Name.empty()) ::unlink(Name.c_str());
    if (Fd >= 0) ::close(Fd);
  }

  // Opens a new temporary in folder; false with errno set when it cannot. unnamed: where the file
  // system has unnamed files, one that gets a name only once it is complete, and that nothing
  // is left of should the run end before.
  bool Open(const std::string& folder, bool unnamed) {
    // Beyond the file-size limit (ulimit -f) a write fails with EFBIG, which fails that file
    // alone, rather than SIGXFSZ ending the whole batch.
    static const bool sizeLimitFailsFiles = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)sizeLimitFailsFiles;
    RemoveStaleTemporaries(folder);
    // An unnamed file is named through /proc (linkat).
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
    if (unnamed && canName) {
      Fd = ::open(OpenableFolder(folder).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
      // Only a file system without unnamed files makes it take a name at once.
      if (Fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return Fd >= 0;
    }
    return TakeName(folder);
  }

  // Gives the file a temporary name in folder (a new file when it has none yet), locked before
  // it appears; false with errno set when it cannot.
  bool TakeName(const std::string& folder) {
    static const auto pid = static_cast<unsigned long>(::getpid());  // a system call each time
    const bool unnamed = Fd >= 0;
    if (unnamed && ::flock(Fd, LOCK_EX) != 0) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = TemporaryName(folder, pid);
      if (unnamed
              ? LinkTo(name) == 0
              : (Fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)) >= 0) {
        Name = name;
        return unnamed || ::flock(Fd, LOCK_EX) == 0;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  // Links the unnamed file in at name, which never replaces anything; 0 or the errno value.
  int LinkTo(const std::string& name) const {
    const std::string self = "/proc/self/fd/" + std::to_string(Fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                            : errno;
  }

  int Get() const { return Fd; }
  const std::string& GetName() const { return Name; }
  // The file has its final name now: nothing to remove, only to close.
  void Keep() { Name.clear(); }

 private:
  int Fd = -1;
  std::string Name;
};

// The name a replacement writes to: path itself, or the end of the chain of links at path
// (possibly a name where nothing is yet). Throws for a folder, or a link to one.
std::string ReplacementTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return target;
    if (S_ISDIR(st.st_mode)) Fail("write", path, EISDIR, true);
    if (!S_ISLNK(st.st_mode)) return target;
    if (hops == 40) Fail("write", path, ELOOP, true);
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), buffer, sizeof buffer);
    if (length < 0 || static_cast<std::size_t>(length) == sizeof buffer)
      Fail("write", path, length < 0 ? errno : ENAMETOOLONG, true);
    const std::string link(buffer, static_cast<std::size_t>(length));
    target = link.front() == '/' ? link : ExtractFilePath(target) + link;
  }
}

// The identity of a name where no file is yet: its folder resolved to an absolute path (once per
// folder text), then the name. Never equal to the identity of a file.
std::string NameIdentity(const std::string& path) {
  static std::map<std::string, std::string> resolved;
  const std::string folder = ExtractFilePath(path);
  auto found = resolved.find(folder);
  if (found == resolved.end()) {
    char buffer[PATH_MAX];
    const char* real = ::realpath(OpenableFolder(folder).c_str(), buffer);
    found = resolved.emplace(folder, real != nullptr ? std::string(real) + "/" : folder).first;
  }
  return "name:" + found->second + ExtractFileName(path);
}

// A regular file opened for reading, its size into size; anything else fails at once. A failure
// to open is told as openAction ("cannot open PATH: ..."), the others as reading.
int OpenRegularFile(const std::string& path, const char* openAction, std::uint64_t& size) {
  // Non-blocking, so that a pipe without a writer or a device cannot hold the program in open.
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) Fail(openAction, path, errno, false);  // a socket gives ENXIO
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) Fail("read", path, errno, false);
  if (S_ISDIR(st.st_mode)) Fail("read", path, EISDIR, false);
  if (!S_ISREG(st.st_mode)) throw EFileError("read", path, FaultText(TFileFault::NotRegular));
  size = static_cast<std::uint64_t>(st.st_size);
  return fd.Release();
}

// A replaced route file keeps its mode: the temporary that replaces target takes it.
void KeepMode(int fd, const std::string& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
}

// How many files a group may hold open: every file stays open until it is in place (an unnamed
// one has no other hold, a replacement's lock shows it is in use). Half the limit of open files
// (raised to the hard limit once), so that the files the batch reads, the folders it lists and
// flushes and the standard streams still open: with 16 descriptors a group holds 8 files.
std::size_t MaxGroupFiles() {
  static const std::size_t most = [] {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::size_t{64};
    if (limit.rlim_cur < limit.rlim_max) {
      limit.rlim_cur = limit.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &limit);
      ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    const rlim_t half = limit.rlim_cur / 2;
    return static_cast<std::size_t>(half < 1 ? 1 : half > 4000 ? 4000 : half);
  }();
  return most;
}

// Gives a new file its name, never replacing anything: an unnamed one linked in, a named one
// renamed without replacing, or else linked and unlinked (link never replaces either). 0 when
// it has its name, otherwise the errno value why not: EEXIST when something is there.
int PutNewInPlace(TTemporary& temp, const std::string& target) {
  if (temp.GetName().empty()) return temp.LinkTo(target);
  if (::renameat2(AT_FDCWD, temp.GetName().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
      0) {
    temp.Keep();
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // Complete under its own name now, the file's temporary name goes with the group.
  return ::link(temp.GetName().c_str(), target.c_str()) == 0 ? 0 : errno;
}

// Puts a replacement in place of its old file (or creates the file a dangling link names); the
// text why not.
std::string PutReplacementInPlace(TTemporary& temp, const std::string& path,
                                  const std::string& target) {
  if ((temp.GetName().empty() && !temp.TakeName(ExtractFilePath(target))) ||
      ::rename(temp.GetName().c_str(), target.c_str()) != 0)
    return ErrorText(path, errno);
  temp.Keep();
  return {};
}

}  // namespace

std::string ReadPlanFile(const std::string& path) {
  std::uint64_t bytes = 0;
  TFd fd(OpenRegularFile(path, "open", bytes));
  return ReadPlanBytes(path, static_cast<std::size_t>(bytes), [&](char* buffer, std::size_t size) {
    for (;;) {
      const ssize_t got = ::read(fd.Get(), buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) Fail("read", path, errno, false);
    }
  });
}

TDataFile::TDataFile(const std::string& path)
    : Name(path), Handle(OpenRegularFile(path, "read", Bytes)) {}

TDataFile::~TDataFile() { ::close(static_cast<int>(Handle)); }

std::size_t TDataFile::ReadAt(std::uint64_t at, char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::pread(static_cast<int>(Handle), into, size, static_cast<off_t>(at));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) Fail("read", Name, errno, false);
  }
}

TRouteFileLook LookAtRouteFile(const std::string& path) {
  // Whatever the run then does with the name, what dead runs left in its folder goes.
  RemoveStaleTemporaries(ExtractFilePath(path));
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {TRouteFileLook::Nothing, NameIdentity(path)};
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0)
    return {TRouteFileLook::Dangling, NameIdentity(ReplacementTarget(path))};
  const TRouteFileLook::TKind kind = S_ISDIR(st.st_mode)   ? TRouteFileLook::Folder
                                     : S_ISREG(st.st_mode) ? TRouteFileLook::File
                                                           : TRouteFileLook::Special;
  return {kind, IdentityOf(st)};
}

struct TWriteGroup::TImpl {
  struct TFile {
    std::string Path;    // the user's name, for messages
    std::string Target;  // the name written: Path, or the file a link at Path names
    bool New;            // created only while nothing stands at Target
    TTemporary Temp;
    dev_t Device = 0;  // the file system written to; 0 when unknown
  };
  std::vector<TFile> Files;
  std::size_t Bytes = 0;
};

TWriteGroup::TWriteGroup() : Impl(new TImpl) {}
TWriteGroup::~TWriteGroup() = default;

void TWriteGroup::Add(const TLineList& lines, const std::string& path, std::string* identity,
                      bool isNew) {
  TImpl::TFile file{path, isNew ? path : ReplacementTarget(path), isNew, {}};
  const std::string folder = ExtractFilePath(file.Target);
  if (folder.size() == file.Target.size()) Fail("write", path, EISDIR, true);
  if (!file.Temp.Open(folder, isNew)) Fail("write", path, errno, true);
  if (!isNew) KeepMode(file.Temp.Get(), file.Target);
  if (!WriteAll(file.Temp.Get(), lines)) Fail("write", path, errno, true);
  // The file keeps its identity when it is linked in or renamed.
  struct stat written {};
  const bool known = ::fstat(file.Temp.Get(), &written) == 0;
  if (known) Impl->Bytes += static_cast<std::size_t>(written.st_size);
  if (known) file.Device = written.st_dev;
  if (identity != nullptr) *identity = known ? IdentityOf(written) : "";
  Impl->Files.push_back(std::move(file));
}

bool TWriteGroup::Full() const {
  // Each group costs one flush; the byte limit keeps a flush from waiting on too much at once.
  constexpr std::size_t kMaxBytes = 64u << 20;
  return Impl->Files.size() >= MaxGroupFiles() || Impl->Bytes >= kMaxBytes;
}

std::vector<TWriteGroup::TOutcome> TWriteGroup::Commit(const TMayReplace& mayReplace) {
  std::vector<TImpl::TFile>& files = Impl->Files;
  std::vector<TOutcome> outcomes(files.size());
  // One flush for the whole group when it shares one file system: syncfs reports a write
  // error of any file there, so on an error each file is flushed alone to learn whose it is.
  // A few files (a plan or two dropped on the window) are flushed alone all the same: syncfs
  // would also wait for whatever other programs have not yet written to that file system.
  constexpr std::size_t kFlushAllFrom = 8;
  bool flushed = false;
  if (files.size() >= kFlushAllFrom) {
    bool oneDevice = files[0].Device != 0;
    for (std::size_t i = 1; oneDevice && i < files.size(); ++i)
      oneDevice = files[i].Device == files[0].Device;
    flushed = oneDevice && ::syncfs(files[0].Temp.Get()) == 0;
  }
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!flushed && ::fdatasync(files[i].Temp.Get()) != 0)
      outcomes[i].Error = ErrorText(files[i].Path, errno);

  std::set<std::string> folders;
  std::vector<std::size_t> taken;  // new files whose name something else took meanwhile
  for (std::size_t i = 0; i < files.size(); ++i) {
    TImpl::TFile& file = files[i];
    if (!outcomes[i].Error.empty()) continue;
    if (file.New) {
      const int error = PutNewInPlace(file.Temp, file.Target);
      if (error == EEXIST) {
        taken.push_back(i);
        continue;
      }
      // link fails so where the file system has no other way to add a file without replacing.
      if (error == EPERM || error == EOPNOTSUPP)
        outcomes[i].Error = "cannot write " + file.Path +
                            ": the file system cannot add a file without risking to replace one";
      else if (error != 0)
        outcomes[i].Error = ErrorText(file.Path, error);
    } else {
      outcomes[i].Error = PutReplacementInPlace(file.Temp, file.Path, file.Target);
    }
    if (outcomes[i].Error.empty()) folders.insert(ExtractFilePath(file.Target));
  }
  // Those are what the look would have found there: replaced only when mayReplace says so.
  for (std::size_t k = 0; k < taken.size(); ++k) {
    TImpl::TFile& file = files[taken[k]];
    TOutcome& outcome = outcomes[taken[k]];
    try {
      if (!mayReplace || !mayReplace(taken[k], k + 1 < taken.size())) {
        outcome.Kept = true;
        continue;
      }
      file.Target = ReplacementTarget(file.Path);
      KeepMode(file.Temp.Get(), file.Target);
      outcome.Error = PutReplacementInPlace(file.Temp, file.Path, file.Target);
      if (outcome.Error.empty()) folders.insert(ExtractFilePath(file.Target));
    } catch (const EError& e) {
      outcome.Error = e.what();
    }
  }
  // The names themselves reach the disk with one flush of each folder.
  for (const std::string& folder : folders) {
    TFd fd(::open(OpenableFolder(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) ::fsync(fd.Get());
  }
  files.clear();  // closes every file, removes every temporary not put in place
  Impl->Bytes = 0;
  return outcomes;
}

TPathKind PathKind(const std::string& path) {
  struct stat st {};
  // Only a name that is not there names nothing: a loop of links or a folder that may not be
  // searched is something that reading will give the reason for.
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? TPathKind::Nothing : TPathKind::Other;
  return S_ISDIR(st.st_mode) ? TPathKind::Folder : TPathKind::Other;
}

const TFaultCode kFaultCodes[] = {
    {ENOENT, TFileFault::NoFile},      {ENOTDIR, TFileFault::PathNotFolder},
    {EISDIR, TFileFault::IsFolder},    {EACCES, TFileFault::AccessDenied},
    {EPERM, TFileFault::AccessDenied}, {EROFS, TFileFault::ReadOnly},
    {ENOSPC, TFileFault::DiskFull},    {EDQUOT, TFileFault::QuotaUsedUp},
    {EFBIG, TFileFault::TooLarge},     {ENAMETOOLONG, TFileFault::NameTooLong},
    {ELOOP, TFileFault::LinkLoop},     {ENXIO, TFileFault::NotRegular},
    {EIO, TFileFault::DeviceGone},     {EMFILE, TFileFault::TooManyOpen},
    {ENFILE, TFileFault::TooManyOpen}, {EBUSY, TFileFault::InUse},
    {ETXTBSY, TFileFault::InUse},
};
const std::size_t kFaultCodeCount = std::size(kFaultCodes);

std::string SystemErrorText(long code) { return std::strerror(static_cast<int>(code)); }

}  // namespace skarvel
