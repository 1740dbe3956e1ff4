// DOS file semantics on Linux: case-insensitive names, upper-case creation,
// record files read and written with pread/pwrite, CR LF text files.
#include "platform/files.h"
#include "platform/cp437.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <utility>

#include "platform/process_state.h"

namespace dos {

FileOpHook fileOpHook = nullptr;

namespace {

thread_local int lastIoCode = 0;

[[maybe_unused]] const bool registered = platform::RegisterProcessState("file seam and I/O code", [] {
  fileOpHook = nullptr;
  lastIoCode = 0;
});

// 0, or the errno value a test wants this operation to fail with.
int Injected(FileOp op, int fd, const std::string& path) {
  return fileOpHook == nullptr ? 0 : fileOpHook(op, fd, path.c_str());
}

// Runs the seam first; a failure it injects looks like the system call's own.
bool Allowed(FileOp op, int fd, const std::string& path) {
  const int err = Injected(op, fd, path);
  if (err != 0) errno = err;
  return err == 0;
}

void SetResult(bool ok, int fallback) { lastIoCode = ok ? 0 : IoCodeFromErrno(errno, fallback); }

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// DOS paths may use backslashes; the file system wants slashes.
std::string Slashes(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

std::string Join(const std::string& dir, std::string_view part) {
  if (dir.empty()) return std::string(part);
  if (dir == "/") return "/" + std::string(part);
  return dir + "/" + std::string(part);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `part` without regard to case; an
// exact match wins. "" when there is none.
std::string MatchInDir(const std::string& dir, std::string_view part) {
  const std::string exact = Join(dir, part);
  if (Exists(exact)) return exact;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string found;
  const std::string wanted(part);
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, wanted.c_str()) == 0) {
      found = Join(dir, e->d_name);
      break;
    }
  }
  closedir(d);
  return found;
}

struct Components {
  std::string base;  // "" (relative) or "/"
  std::vector<std::string> parts;
};

Components Split(std::string_view name) {
  Components c;
  const std::string s = Slashes(name);
  size_t i = 0;
  if (!s.empty() && s[0] == '/') {
    c.base = "/";
    i = 1;
  }
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    if (j > i) c.parts.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return c;
}

// Resolves each component; a missing one is taken upper-cased when
// `createMissing`, else the whole resolution fails.
std::string Resolve(std::string_view name, bool createMissing) {
  const Components c = Split(name);
  if (c.parts.empty()) return c.base.empty() ? std::string(".") : c.base;
  std::string path = c.base;
  for (const std::string& part : c.parts) {
    if (part == "." || part == "..") {
      path = Join(path, part);
      continue;
    }
    std::string next = MatchInDir(path, part);
    if (next.empty()) {
      if (!createMissing) return {};
      next = Join(path, UpperAscii(part));
    }
    path = std::move(next);
  }
  return path;
}

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool FsyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};  // also when a test's seam throws
  const FileOp op = (flags & O_DIRECTORY) != 0 ? FileOp::FlushDir : FileOp::Flush;
  return Allowed(op, fd, path) && ::fsync(fd) == 0;
}

// Full pread/pwrite; short transfers are continued, EINTR retried.
bool ReadAll(int fd, uint8_t* buf, size_t size, int64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, buf, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buf += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// How much of a write of `size` bytes may go through: all of it, none
// (false, errno set), or only a first part (`room`), as on a disk that fills
// up during the write.
bool WriteAllowed(int fd, const std::string& path, size_t size, size_t& room) {
  room = size;
  if (size == 0) return true;
  const int verdict = Injected(FileOp::Write, fd, path);
  if (verdict > 0) errno = verdict;
  if (verdict < 0) room = std::min(size, static_cast<size_t>(-static_cast<int64_t>(verdict)));
  return verdict <= 0;
}

bool WriteAll(int fd, const uint8_t* buf, size_t size, int64_t offset, const std::string& path) {
  size_t room = 0;
  if (!WriteAllowed(fd, path, size, room)) return false;
  const bool cut = room < size;
  while (room > 0) {
    const ssize_t n = ::pwrite(fd, buf, room, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buf += n;
    room -= static_cast<size_t>(n);
    offset += n;
  }
  if (cut) errno = ENOSPC;
  return !cut;
}

bool WriteAppend(int fd, const char* buf, size_t size, const std::string& path) {
  size_t room = 0;
  if (!WriteAllowed(fd, path, size, room)) return false;
  const bool cut = room < size;
  while (room > 0) {
    const ssize_t n = ::write(fd, buf, room);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buf += n;
    room -= static_cast<size_t>(n);
  }
  if (cut) errno = ENOSPC;
  return !cut;
}

// An append that failed part way leaves nothing behind: the file is cut back
// to `size` and flushed, so no torn tail waits for the next reader.
void CutBack(int fd, int64_t size, const std::string& path) {
  const int err = errno;
  if (::ftruncate(fd, size) != 0 || !Allowed(FileOp::Flush, fd, path) || ::fsync(fd) != 0)
    RunTimeError(IoCodeFromErrno(err, DiskWriteError), path);
  errno = err;
}

std::string ErrorName(int code) {
  switch (code) {
    case FileNotFound: return "Datei nicht gefunden";
    case PathNotFound: return "Pfad nicht gefunden";
    case AccessDenied: return "Zugriff verweigert";
    case InvalidHandle: return "Ung\x81ltiges Dateihandle";
    case DiskReadError: return "Lesefehler";
    case DiskWriteError: return "Schreibfehler";
    case FileNotAssigned: return "Datei nicht zugeordnet";
    case FileNotOpen: return "Datei nicht ge\x94" "ffnet";
    case FileNotOpenForInput: return "Datei nicht zum Lesen ge\x94" "ffnet";
    case FileNotOpenForOutput: return "Datei nicht zum Schreiben ge\x94" "ffnet";
    default: return "E/A-Fehler";
  }
}

}  // namespace

IoError::IoError(int c, std::string f)
    : std::runtime_error("I/O error " + std::to_string(c) + " on " + f), code(c), file(std::move(f)) {}

void RunTimeError(int code, std::string_view file) { throw IoError(code, std::string(file)); }

// Printed to the terminal after it was restored: UTF-8, like the file name.
std::string RunTimeErrorText(const IoError& e) {
  return "Laufzeitfehler " + std::to_string(e.code) + " (" + platform::cp437::ToUtf8(ErrorName(e.code)) + "): " + e.file;
}

int IoCodeFromErrno(int err, int fallback) {
  switch (err) {
    case ENOENT: return FileNotFound;
    case ENOTDIR: return PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR: return AccessDenied;
    case EBADF: return InvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DiskWriteError;
    default: return fallback;
  }
}

int LastIoCode() { return lastIoCode; }

std::string ExistingPath(std::string_view name) { return Resolve(name, false); }
std::string PathForCreate(std::string_view name) { return Resolve(name, true); }

FileStamp StampOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), st.st_size,
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool FileExists(std::string_view name) {
  const std::string p = ExistingPath(name);
  struct stat st {};
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(std::string_view name) {
  const std::string p = ExistingPath(name);
  struct stat st {};
  return !p.empty() && lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSize(std::string_view name) {
  const std::string p = ExistingPath(name);
  struct stat st {};
  if (p.empty() || stat(p.c_str(), &st) != 0) return -1;
  return st.st_size;
}

int FileMode(std::string_view name) {
  const std::string p = ExistingPath(name);
  struct stat st {};
  if (p.empty() || stat(p.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

bool DeleteFile(std::string_view name) {
  const std::string p = ExistingPath(name);
  if (p.empty()) {
    lastIoCode = FileNotFound;
    return false;
  }
  const bool ok = Allowed(FileOp::Delete, -1, p) && ::unlink(p.c_str()) == 0;
  SetResult(ok, AccessDenied);
  return ok;
}

// DOS rename never replaces an existing file.
bool RenameFile(std::string_view from, std::string_view to) {
  const std::string src = ExistingPath(from);
  if (src.empty()) {
    lastIoCode = FileNotFound;
    return false;
  }
  const std::string dst = PathForCreate(to);
  if (Exists(dst) && dst != src) {
    lastIoCode = AccessDenied;
    return false;
  }
  const bool ok = Allowed(FileOp::Rename, -1, dst) && ::rename(src.c_str(), dst.c_str()) == 0;
  SetResult(ok, AccessDenied);
  return ok;
}

bool MakeDir(std::string_view name) {
  const bool ok = ::mkdir(PathForCreate(name).c_str(), 0755) == 0;
  SetResult(ok, AccessDenied);
  return ok;
}

bool ChangeDir(std::string_view name) {
  const std::string p = ExistingPath(name);
  const bool ok = !p.empty() && ::chdir(p.c_str()) == 0;
  if (p.empty()) lastIoCode = PathNotFound;
  else SetResult(ok, PathNotFound);
  return ok;
}

std::string CurrentDir() {
  std::string buf(4096, '\0');
  if (::getcwd(buf.data(), buf.size()) == nullptr) return {};
  buf.resize(buf.find('\0'));
  return buf;
}

bool SyncDir(std::string_view dir) {
  const std::string p = ExistingPath(dir);
  return !p.empty() && FsyncPath(p, O_RDONLY | O_DIRECTORY);
}

namespace {

// The thread that closes the last handle on a large file that lost its name
// (CreateReplacing, ReplaceFile); a new one waits for the one before.
std::jthread& releaser() {
  static std::jthread thread;
  return thread;
}
[[maybe_unused]] const bool releaserRegistered =
    platform::RegisterProcessState("file release thread", [] { releaser() = std::jthread{}; });

constexpr off_t kLargeOld = off_t{1} << 20;

// A handle (opened with `flags`) on the file under `path` when it is a large
// regular file with that one name, so that its blocks are freed only when
// the handle is closed; else -1. `st` describes it.
int HoldLarge(const std::string& path, int flags, struct stat& st) {
  if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      st.st_size < kLargeOld)
    return -1;
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat held {};
  if (fd >= 0 && ::fstat(fd, &held) == 0 && held.st_dev == st.st_dev && held.st_ino == st.st_ino) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Freeing a large file's blocks takes about as long as writing them (a disk
// with discard waits for it): its last handle is closed beside the caller's work.
void CloseLater(int fd) {
  if (fd >= 0) releaser() = std::jthread([fd] { ::close(fd); });
}

}  // namespace

bool ReplaceFile(std::string_view scratch, std::string_view target) {
  const std::string src = ExistingPath(scratch);
  if (src.empty()) {
    lastIoCode = FileNotFound;
    return false;
  }
  if (!FsyncPath(src, O_RDONLY)) {
    SetResult(false, DiskWriteError);
    return false;
  }
  const std::string dst = PathForCreate(target);
  struct stat st {};
  const int old = HoldLarge(dst, O_RDONLY, st);  // the file the rename replaces
  if (!Allowed(FileOp::Rename, -1, dst) || ::rename(src.c_str(), dst.c_str()) != 0) {
    if (old >= 0) ::close(old);
    SetResult(false, AccessDenied);
    return false;
  }
  CloseLater(old);
  const bool ok = FsyncPath(DirOf(dst), O_RDONLY | O_DIRECTORY);
  SetResult(ok, DiskWriteError);
  return ok;
}

namespace {

// Opens `p` (for reading unless `flags` say otherwise) when it is a regular
// file. A directory, FIFO or device under a file's name is no file to read
// or write: -1 (errno EISDIR or EACCES), and a FIFO without its other end
// never blocks the program.
int OpenRegular(const std::string& p, int flags = O_RDONLY, unsigned mode = 0) {
  const int fd = ::open(p.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return -1;
  }
  // The status flags are the ones just given (F_SETFL takes only those and
  // leaves the rest): no need to ask for them first.
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Creates `name` as a new file: a leftover under that name (a file or a
// link, never followed) is removed first, and the new one is made with
// O_EXCL, so nothing that appeared in between is ever opened. -1 on failure.
int CreateFresh(const std::string& p, int flags, unsigned mode) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    if (!Allowed(FileOp::Delete, -1, p) || ::unlink(p.c_str()) != 0) return -1;
  }
  if (!Allowed(FileOp::Create, -1, p)) return -1;
  const int fd = ::open(p.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  // The bits asked for, whatever the umask says.
  if (fd >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

// ---- RecordFile ----

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      recordSize_(other.recordSize_),
      createMode_(other.createMode_),
      path_(std::move(other.path_)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    recordSize_ = other.recordSize_;
    createMode_ = other.createMode_;
    path_ = std::move(other.path_);
  }
  return *this;
}

bool RecordFile::Open(std::string_view name, size_t recordSize) {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  const std::string p = ExistingPath(name);
  path_ = p.empty() ? std::string(name) : p;  // a later run-time error names the file
  if (p.empty()) {
    lastIoCode = FileNotFound;
    return false;
  }
  // A data file is never reached through a link.
  fd_ = ::open(p.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  SetResult(fd_ >= 0, AccessDenied);
  if (fd_ < 0) return false;
  recordSize_ = recordSize;
  path_ = p;
  return true;
}

bool RecordFile::Create(std::string_view name, size_t recordSize) {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  const std::string p = PathForCreate(name);
  path_ = p;
  fd_ = Allowed(FileOp::Create, -1, p)
            ? ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, createMode_)
            : -1;
  SetResult(fd_ >= 0, AccessDenied);
  if (fd_ < 0) return false;
  recordSize_ = recordSize;
  path_ = p;
  return true;
}

bool RecordFile::CreateReplacing(std::string_view name, size_t recordSize) {
  struct stat st {};
  // Opened for writing: deleted only where it could be cut.
  const int old = HoldLarge(ExistingPath(name), O_WRONLY, st);
  if (old >= 0 && st.st_uid != ::geteuid()) ::close(old);
  if (old < 0 || st.st_uid != ::geteuid()) return Create(name, recordSize);
  if (!DeleteFile(name)) {
    ::close(old);
    return Create(name, recordSize);
  }
  const unsigned mode = std::exchange(createMode_, static_cast<unsigned>(st.st_mode & 07777));
  const bool created = Create(name, recordSize) && ::fchmod(fd_, st.st_mode & 07777) == 0;
  createMode_ = mode;
  CloseLater(old);
  if (!created && fd_ >= 0) ::close(std::exchange(fd_, -1));
  return created;
}

bool RecordFile::CreateNew(std::string_view name, size_t recordSize, unsigned mode) {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  const std::string p = PathForCreate(name);
  path_ = p;
  fd_ = CreateFresh(p, O_RDWR, mode);
  SetResult(fd_ >= 0, AccessDenied);
  if (fd_ < 0) return false;
  recordSize_ = recordSize;
  createMode_ = mode;
  return true;
}

bool RecordFile::Create(std::string_view name, size_t recordSize, unsigned mode) {
  createMode_ = mode;
  if (!Create(name, recordSize)) return false;
  // An existing file keeps its old bits under O_CREAT; a private file must not.
  if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
    SetResult(false, AccessDenied);
    Close();
    return false;
  }
  return true;
}

void RecordFile::SetCreateMode(unsigned mode) { createMode_ = mode; }

int RecordFile::Mode() const {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) RunTimeError(DiskReadError, path_);
  return static_cast<int>(st.st_mode & 07777);
}

bool RecordFile::SetMode(unsigned mode) {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  const bool ok = ::fchmod(fd_, static_cast<mode_t>(mode)) == 0;
  SetResult(ok, AccessDenied);
  return ok;
}

void RecordFile::Close() {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) RunTimeError(IoCodeFromErrno(errno, DiskWriteError), path_);
}

void RecordFile::Sync() {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  if (!Allowed(FileOp::Flush, fd_, path_) || ::fsync(fd_) != 0) RunTimeError(IoCodeFromErrno(errno, DiskWriteError), path_);
}

int64_t RecordFile::Count() const {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) RunTimeError(DiskReadError, path_);
  return recordSize_ == 0 ? 0 : st.st_size / static_cast<int64_t>(recordSize_);
}

bool RecordFile::IsSoleWholeFile() const {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) RunTimeError(DiskReadError, path_);
  return S_ISREG(st.st_mode) && st.st_nlink == 1 && recordSize_ != 0 &&
         st.st_size % static_cast<int64_t>(recordSize_) == 0;
}

void RecordFile::Read(int64_t index, std::span<uint8_t> record) {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  if (index < 0 || record.size() != recordSize_) RunTimeError(DiskReadError, path_);
  if (!ReadAll(fd_, record.data(), record.size(), index * static_cast<int64_t>(recordSize_)))
    RunTimeError(DiskReadError, path_);
}

void RecordFile::Write(int64_t index, std::span<const uint8_t> record) {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  const int64_t count = Count();
  if (index < 0 || record.size() != recordSize_ || index > count) RunTimeError(DiskWriteError, path_);
  const int64_t offset = index * static_cast<int64_t>(recordSize_);
  if (!WriteAll(fd_, record.data(), record.size(), offset, path_)) {
    if (index == count) CutBack(fd_, offset, path_);
    RunTimeError(IoCodeFromErrno(errno, DiskWriteError), path_);
  }
}

void RecordFile::Append(std::span<const uint8_t> record) { Write(Count(), record); }

void RecordFile::ReadBlock(int64_t first, int64_t count, std::vector<uint8_t>& out) {
  if (count < 0) RunTimeError(DiskReadError, path_);
  out.resize(static_cast<size_t>(count) * recordSize_);
  ReadBlock(first, count, std::span<uint8_t>(out));
}

void RecordFile::ReadBlock(int64_t first, int64_t count, std::span<uint8_t> out) {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  if (first < 0 || count < 0 || out.size() != static_cast<size_t>(count) * recordSize_) RunTimeError(DiskReadError, path_);
  if (!ReadAll(fd_, out.data(), out.size(), first * static_cast<int64_t>(recordSize_)))
    RunTimeError(DiskReadError, path_);
}

void RecordFile::AppendBlock(std::span<const uint8_t> records) {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  if (recordSize_ == 0 || records.size() % recordSize_ != 0) RunTimeError(DiskWriteError, path_);
  const int64_t offset = Count() * static_cast<int64_t>(recordSize_);
  if (!WriteAll(fd_, records.data(), records.size(), offset, path_)) {
    CutBack(fd_, offset, path_);
    RunTimeError(IoCodeFromErrno(errno, DiskWriteError), path_);
  }
}

int64_t RecordFile::CutBrokenTail() {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) RunTimeError(DiskReadError, path_);
  const int64_t whole = Count() * static_cast<int64_t>(recordSize_);
  if (st.st_size == whole) return 0;
  errno = 0;
  CutBack(fd_, whole, path_);
  return st.st_size - whole;
}

void RecordFile::CutTo(int64_t count) {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  if (count < 0 || count > Count()) RunTimeError(DiskReadError, path_);
  errno = 0;
  CutBack(fd_, count * static_cast<int64_t>(recordSize_), path_);
}

// ---- TextFile ----

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

TextFile::TextFile(TextFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      reading_(other.reading_),
      markSeen_(other.markSeen_),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      pos_(other.pos_) {}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    reading_ = other.reading_;
    markSeen_ = other.markSeen_;
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
    pos_ = other.pos_;
  }
  return *this;
}

bool TextFile::OpenRead(std::string_view name) {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  const std::string p = ExistingPath(name);
  if (p.empty()) {
    lastIoCode = FileNotFound;
    return false;
  }
  fd_ = OpenRegular(p);
  SetResult(fd_ >= 0, AccessDenied);
  reading_ = true;
  markSeen_ = false;
  path_ = p;
  buffer_.clear();
  pos_ = 0;
  return fd_ >= 0;
}

bool TextFile::OpenAppend(std::string_view name) {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  const std::string p = ExistingPath(name);
  if (p.empty()) {
    lastIoCode = FileNotFound;
    return false;
  }
  fd_ = OpenRegular(p, O_WRONLY | O_APPEND | O_NOFOLLOW);
  SetResult(fd_ >= 0, AccessDenied);
  reading_ = false;
  path_ = p;
  return fd_ >= 0;
}

bool TextFile::Create(std::string_view name) {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  const std::string p = PathForCreate(name);
  fd_ = Allowed(FileOp::Create, -1, p) ? OpenRegular(p, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NOFOLLOW, 0644)
                                       : -1;
  SetResult(fd_ >= 0, AccessDenied);
  reading_ = false;
  path_ = p;
  return fd_ >= 0;
}

bool TextFile::CreateNew(std::string_view name) {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  path_ = PathForCreate(name);
  fd_ = CreateFresh(path_, O_WRONLY | O_APPEND, 0644);
  SetResult(fd_ >= 0, AccessDenied);
  reading_ = false;
  return fd_ >= 0;
}

void TextFile::Close() {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  const int fd = std::exchange(fd_, -1);
  buffer_.clear();
  pos_ = 0;
  if (::close(fd) != 0 && errno != EINTR) RunTimeError(IoCodeFromErrno(errno, DiskWriteError), path_);
}

// Refills the read buffer with one large read; false at the end of the file
// or of the text, whichever comes first.
bool TextFile::Fill() {
  if (pos_ < buffer_.size()) return true;
  if (markSeen_) return false;
  buffer_.resize(65536);
  pos_ = 0;
  ssize_t n;
  do {
    n = ::read(fd_, buffer_.data(), buffer_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) RunTimeError(DiskReadError, path_);
  buffer_.resize(static_cast<size_t>(n));
  if (const size_t mark = buffer_.find('\x1a'); mark != std::string::npos) {
    buffer_.resize(mark);
    markSeen_ = true;
  }
  return !buffer_.empty();
}

bool TextFile::Eof() {
  if (fd_ < 0 || !reading_) RunTimeError(reading_ ? FileNotOpen : FileNotOpenForInput, path_);
  return !Fill();
}

bool TextFile::ReadLine(std::string& line, size_t maxLength) {
  if (fd_ < 0 || !reading_) RunTimeError(fd_ < 0 ? FileNotOpen : FileNotOpenForInput, path_);
  line.clear();
  if (!Fill()) return false;
  while (Fill()) {
    const size_t nl = buffer_.find('\n', pos_);
    const size_t end = nl == std::string::npos ? buffer_.size() : nl;
    if (line.size() < maxLength + 1) {
      // One character beyond the limit is kept so that a CR before the LF
      // can still be told apart from text; it is cut below.
      line.append(buffer_, pos_, std::min(end - pos_, maxLength + 1 - line.size()));
    }
    if (nl != std::string::npos) {
      pos_ = nl + 1;
      if (!line.empty() && line.back() == '\r' && line.size() <= maxLength + 1) line.pop_back();
      break;
    }
    pos_ = buffer_.size();
  }
  if (line.size() > maxLength) line.resize(maxLength);
  return true;
}

void TextFile::WriteLine(std::string_view text) {
  std::string out(text);
  out += "\r\n";
  Write(out);
}

void TextFile::Write(std::string_view text) {
  if (fd_ < 0 || reading_) RunTimeError(fd_ < 0 ? FileNotOpen : FileNotOpenForOutput, path_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) RunTimeError(DiskReadError, path_);
  if (!WriteAppend(fd_, text.data(), text.size(), path_)) {
    // Text files are only appended to: what came before stays whole.
    CutBack(fd_, st.st_size, path_);
    RunTimeError(IoCodeFromErrno(errno, DiskWriteError), path_);
  }
}

void TextFile::Sync() {
  if (fd_ < 0) RunTimeError(FileNotOpen, path_);
  if (!Allowed(FileOp::Flush, fd_, path_) || ::fsync(fd_) != 0) RunTimeError(IoCodeFromErrno(errno, DiskWriteError), path_);
}

}  // namespace dos
