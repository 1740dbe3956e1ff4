// The shop directory's lock: flock on a file of our own, its holder's line,
// and the hand-down from the launcher to the programs it starts.
#include "platform/shop_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"

namespace platform {
namespace {

std::string HolderLine(std::string_view who) {
  const DateTime t = Now();
  const passwd* account = ::getpwuid(::geteuid());
  const char* user = account != nullptr ? account->pw_name : std::getenv("USER");
  char text[200];
  std::snprintf(text, sizeof text, "%.40s, Prozess %ld, Benutzer %.32s, seit %02d.%02d.%04d %02d:%02d:%02d",
                std::string(who).c_str(), static_cast<long>(::getpid()), user != nullptr ? user : "?", t.day,
                t.month, t.year, t.hour, t.minute, t.second);
  return text;
}

// What the holder wrote, shown safely: control characters become "?".
std::string ReadHolder(int fd) {
  char buffer[200];
  const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
  std::string text;
  for (ssize_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (c == '\n') break;
    text += c < 32 || c == 127 ? '?' : static_cast<char>(c);
  }
  return text.empty() ? "ein anderes Programm" : text;
}

void WriteHolder(int fd, std::string_view who) {
  const std::string line = HolderLine(who) + "\n";
  // The line only informs; a failure to write it leaves the lock held.
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, line.data(), line.size(), 0) < 0) return;
}

bool SameFile(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

ShopLock::~ShopLock() { Release(); }

ShopLock::ShopLock(ShopLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

ShopLock& ShopLock::operator=(ShopLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// Only closes: an inherited lock is the launcher's too, and unlocking it
// would free the directory while the launcher still runs the chain.
void ShopLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// The variable may name any descriptor; only one that is this directory's
// lock file and on which the lock can be taken without waiting is the
// launcher's held lock (flock on the same open file succeeds, on another
// one it fails while the launcher holds it).
bool ShopLock::TakeInherited() {
  const char* text = std::getenv(kShopLockEnv);
  if (text == nullptr) return false;
  ::unsetenv(kShopLockEnv);
  int fd = -1;
  const char* end = text + std::strlen(text);
  const auto [last, error] = std::from_chars(text, end, fd);
  if (error != std::errc() || last != end || fd < 3) return false;
  const std::string path = dos::ExistingPath(kShopLockFile);
  if (path.empty() || !SameFile(fd, path) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  fd_ = fd;
  return true;
}

ShopLock::Outcome ShopLock::Take(std::string_view who, std::string& holder) {
  Release();
  if (TakeInherited()) return Outcome::Taken;
  const std::string path = dos::PathForCreate(kShopLockFile);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    holder = std::string(kShopLockFile) + ": " + std::strerror(errno);
    return Outcome::Failed;
  }
  int failure = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      WriteHolder(fd, who);
      return Outcome::Taken;
    }
    failure = errno;
    if (failure != EWOULDBLOCK && failure != EINTR) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  holder = failure == EWOULDBLOCK ? ReadHolder(fd) : std::string(kShopLockFile) + ": " + std::strerror(failure);
  ::close(fd);
  return failure == EWOULDBLOCK ? Outcome::Held : Outcome::Failed;
}

bool ShopLock::PassToChildren() {
  if (fd_ < 0 || ::fcntl(fd_, F_SETFD, 0) != 0) return false;
  return ::setenv(kShopLockEnv, std::to_string(fd_).c_str(), 1) == 0;
}

}  // namespace platform
