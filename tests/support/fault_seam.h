// Fault injection for the file layer: fails single operations and cuts the
// power, dropping every write that was not flushed, to prove the flushes.
//
// Usage (all in the test's current directory, normally a TempDir):
//   faults::Start();                         // files present now count as on disk
//   faults::FailNth(dos::FileOp::Write, 2);  // the 2nd write fails (ENOSPC)
//   faults::FillDiskAt("CBASE2.SDB", 1, 26); // its 1st write stores 26 bytes,
//                                            //   then fails (ENOSPC)
//   faults::CutAtStep(5);                    // the 5th operation of any kind
//                                            //   throws faults::PowerCut instead
//   ... run the code under test ...
//   faults::Steps();                         // operations seen since Start
//   faults::StepsOf(dos::FileOp::Flush);     // ... of one kind
//   faults::CutPower();                      // the disk as after a power cut now
//   faults::Stop();
//
// Steps are the file layer's creates, writes, flushes (of a file or of a
// directory), renames and deletes, counted from 1 since Start or the last
// CutPower; reads are not steps. A step that fails or is cut does not run.
//
// The power cut model: file data reaches the disk when the file is flushed
// (fsync), a directory's names (creations, renames, deletions) when the
// directory is flushed. CutPower rewrites the tracked directories to that
// state: CutKind::DiscardAll also drops unflushed name changes, while
// CutKind::KeepNames keeps the names as they are (the directory reached the
// disk, the data did not). Afterwards the restored state counts as on disk
// and counting starts again, so a recovery can be cut in turn.
//
// After a PowerCut or CutPower, handles the code under test still holds
// (ArticleFile(), BasketFile(), ...) point at files that are gone: the test
// drops them (`handle = dos::RecordFile()`) as a restarted program would.
// Only regular files directly in the tracked directories are modelled.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files.h"

namespace verkado::testing::faults {

using dos::FileOp;

// Thrown at the step where the power goes, and at every step after it until
// CutPower. Deliberately no std::exception, so no handler of the programs
// catches it.
struct PowerCut {};

enum class CutKind { DiscardAll, KeepNames };

namespace detail {

struct OnDisk {
  std::string data;
  mode_t mode = 0644;
};

struct State {
  bool installed = false;
  std::vector<std::string> dirs;                             // tracked, canonical
  std::map<ino_t, OnDisk> data;                              // last flushed contents
  std::map<std::string, std::map<std::string, ino_t>> names;  // last flushed names
  std::vector<int> pinned;  // keeps replaced inodes alive, so their numbers stay unique
  int step = 0;
  int counts[6] = {};
  int cutAt = 0;
  bool off = false;
  FileOp failKind = FileOp::Write;
  int failAt = 0;
  int failErrno = 0;
  std::string failFile;  // only operations on this file name count (any case)
  int failFileCount = 0;
  int keepBytes = 0;     // of a failing write, stored before the disk is full
};

inline State& state() {
  static State s;
  return s;
}

inline std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) != nullptr ? std::string(buf) : std::string();
}

inline std::string ReadFd(int fd) {
  std::string out;
  const int rd = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (rd < 0) return out;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(rd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(rd);
  return out;
}

// The regular files of `dir`: name -> inode.
inline std::map<std::string, ino_t> Listing(const std::string& dir) {
  std::map<std::string, ino_t> out;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return out;
  while (dirent* e = ::readdir(d)) {
    struct stat st {};
    const std::string path = dir + "/" + e->d_name;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out[e->d_name] = st.st_ino;
  }
  ::closedir(d);
  return out;
}

inline bool Tracked(const std::string& dir) {
  for (const std::string& d : state().dirs)
    if (d == dir) return true;
  return false;
}

inline void RecordFlush(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  state().data[st.st_ino] = {ReadFd(fd), static_cast<mode_t>(st.st_mode & 07777)};
}

inline void RecordDirFlush(const char* path) {
  const std::string dir = Canonical(path);
  if (Tracked(dir)) state().names[dir] = Listing(dir);
}

inline void Pin(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) state().pinned.push_back(fd);
}

inline int DefaultErrno(FileOp op) {
  switch (op) {
    case FileOp::Write: return ENOSPC;
    case FileOp::Flush:
    case FileOp::FlushDir: return EIO;
    default: return EACCES;
  }
}

// Whether `path` names the file `name` (its last component, any case).
inline bool OfFile(const char* path, const std::string& name) {
  const std::string p = path;
  const std::string base = p.substr(p.rfind('/') + 1);
  return ::strcasecmp(base.c_str(), name.c_str()) == 0;
}

// The report's reader thread writes its work copy while the report writes
// the store: the seam's counts are kept one operation at a time.
inline std::recursive_mutex& HookMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

inline int Hook(FileOp op, int fd, const char* path) {
  const std::lock_guard lock(HookMutex());
  State& s = state();
  if (s.off) throw PowerCut{};
  ++s.step;
  const int kindCount = ++s.counts[static_cast<int>(op)];
  if (s.step == s.cutAt) {
    s.off = true;
    throw PowerCut{};
  }
  if (s.failAt > 0 && op == s.failKind && s.failFile.empty() && kindCount == s.failAt) return s.failErrno;
  if (s.failAt > 0 && op == s.failKind && !s.failFile.empty() && OfFile(path, s.failFile) &&
      ++s.failFileCount == s.failAt)
    return s.keepBytes > 0 ? -s.keepBytes : s.failErrno;
  switch (op) {
    case FileOp::Flush: RecordFlush(fd); break;
    case FileOp::FlushDir: RecordDirFlush(path); break;
    case FileOp::Rename:
    case FileOp::Delete: Pin(path); break;
    default: break;
  }
  return 0;
}

inline void Unpin() {
  for (int fd : state().pinned) ::close(fd);
  state().pinned.clear();
}

}  // namespace detail

// Installs the seam. The regular files now in `dirs` (default: the current
// directory) count as flushed, names and data.
inline void Start(const std::vector<std::string>& dirs = {"."}) {
  detail::State& s = detail::state();
  detail::Unpin();
  s = detail::State{};
  for (const std::string& d : dirs) {
    const std::string dir = detail::Canonical(d);
    s.dirs.push_back(dir);
    s.names[dir] = detail::Listing(dir);
    for (const auto& [name, ino] : s.names[dir]) {
      const int fd = ::open((dir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
      detail::RecordFlush(fd);
      if (fd >= 0) ::close(fd);
    }
  }
  s.installed = true;
  dos::fileOpHook = &detail::Hook;
}

// Removes the seam; the files stay as they are.
inline void Stop() {
  dos::fileOpHook = nullptr;
  detail::Unpin();
  detail::state() = detail::State{};
}

// The n-th operation (from 1) of `kind` fails with `err` (0: ENOSPC for a
// write, EIO for a flush, EACCES otherwise), as its system call would.
inline void FailNth(FileOp kind, int n, int err = 0) {
  detail::State& s = detail::state();
  s.failKind = kind;
  s.failAt = n;
  s.failErrno = err != 0 ? err : detail::DefaultErrno(kind);
}

// The n-th write (from 1) to the file `name` stores its first `keepBytes`
// bytes and then fails with ENOSPC: the disk fills up during that write.
// With keepBytes 0 it stores nothing.
inline void FillDiskAt(const std::string& name, int n, int keepBytes) {
  detail::State& s = detail::state();
  s.failKind = FileOp::Write;
  s.failAt = n;
  s.failErrno = ENOSPC;
  s.failFile = name;
  s.failFileCount = 0;
  s.keepBytes = keepBytes;
}

// The power goes at step n (from 1): that step and every later one throw
// PowerCut without running. 0 disarms.
inline void CutAtStep(int n) { detail::state().cutAt = n; }

inline int Steps() { return detail::state().step; }
inline int StepsOf(FileOp kind) { return detail::state().counts[static_cast<int>(kind)]; }
inline bool PowerIsOff() { return detail::state().off; }

// Puts the tracked directories into the state the disk would show after a
// power cut now, then starts counting afresh with that state as flushed.
inline void CutPower(CutKind kind = CutKind::DiscardAll) {
  detail::State& s = detail::state();
  for (const std::string& dir : s.dirs) {
    const std::map<std::string, ino_t> now = detail::Listing(dir);
    const std::map<std::string, ino_t>& kept = kind == CutKind::DiscardAll ? s.names[dir] : now;
    std::map<std::string, detail::OnDisk> restored;
    for (const auto& [name, ino] : kept) {
      const auto found = s.data.find(ino);
      if (found != s.data.end()) {
        restored[name] = found->second;
      } else {
        // Never flushed: the name may be there, its data is not.
        struct stat st {};
        const bool exists = ::stat((dir + "/" + name).c_str(), &st) == 0;
        restored[name] = {"", exists ? static_cast<mode_t>(st.st_mode & 07777) : mode_t{0644}};
      }
    }
    for (const auto& entry : now) ::unlink((dir + "/" + entry.first).c_str());
    for (const auto& [name, disk] : restored) {
      const std::string path = dir + "/" + name;
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, disk.mode);
      if (fd < 0) std::abort();
      if (!disk.data.empty() && ::write(fd, disk.data.data(), disk.data.size()) != static_cast<ssize_t>(disk.data.size()))
        std::abort();
      ::fchmod(fd, disk.mode);
      ::close(fd);
    }
  }
  const std::vector<std::string> dirs = s.dirs;
  Start(dirs);
}

// Runs `op` once per step with the power cut there: for n = 1, 2, ...
// `setup()` builds the old state, the seam starts, `op()` runs until the cut,
// CutPower(kind) follows and `check(false)` judges the disk. The first n that
// `op` completes without reaching is the run after which the power goes
// with everything done: `check(true)`. Returns the number of steps of `op`.
template <class Setup, class Op, class Check>
int CutAtEveryStep(CutKind kind, Setup setup, Op op, Check check) {
  for (int n = 1;; ++n) {
    setup();
    Start();
    CutAtStep(n);
    bool completed = true;
    try {
      op();
    } catch (const PowerCut&) {
      completed = false;
    }
    CutPower(kind);
    Stop();
    check(completed);
    if (completed) return n - 1;
  }
}

}  // namespace verkado::testing::faults
