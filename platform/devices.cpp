// Printer and drawer ports mapped to device paths, files, TCP printers or
// CUPS queues, and drive A:.
#include "platform/devices.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/files.h"

extern char** environ;

namespace platform {
namespace {

struct PortName {
  std::string_view name;
  const char* envVar;
  const char* defaultPath;
};

constexpr std::array<PortName, 5> kPorts{{
    {"LPT1", "VERKADO_LPT1", "/dev/lp0"},
    {"LPT2", "VERKADO_LPT2", "/dev/lp1"},
    {"LPT3", "VERKADO_LPT3", "/dev/lp2"},
    {"COM1", "VERKADO_COM1", "/dev/ttyS0"},
    {"COM2", "VERKADO_COM2", "/dev/ttyS1"},
}};

// A device that takes nothing for this long counts as refusing.
constexpr int kWriteStallMs = 5000;
constexpr int kConnectMs = 1500;
constexpr int kLpWaitMs = 5000;

const PortName* FindPort(std::string_view port) {
  for (const PortName& p : kPorts)
    if (p.name == port) return &p;
  return nullptr;
}

const char* EnvPath(const PortName& p) {
  const char* value = std::getenv(p.envVar);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// The port's line in the shop's own targets file; the last one wins.
std::optional<std::string> FileTarget(const PortName& p) {
  dos::TextFile f;
  if (dos::ExistingPath(kPortTargetsFile).empty() || !f.OpenRead(kPortTargetsFile)) return std::nullopt;
  std::optional<std::string> target;
  std::string line;
  const std::string key = std::string(p.name) + "=";
  while (f.ReadLine(line)) {
    if (!line.starts_with(key)) continue;
    std::string value = line.substr(key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    if (!value.empty()) target = value;
  }
  f.Close();
  return target;
}

// The configured target, and whether the shop named it (only then may a
// missing file be created: a missing device under /dev means no printer).
std::optional<std::pair<std::string, bool>> Resolve(std::string_view port) {
  const PortName* p = FindPort(port);
  if (p == nullptr) return std::nullopt;
  if (const char* env = EnvPath(*p)) return std::pair<std::string, bool>{env, true};
  if (auto file = FileTarget(*p)) return std::pair<std::string, bool>{*file, true};
  return std::pair<std::string, bool>{p->defaultPath, false};
}

// The classic printer and drawer line: 9600 baud, 8 data bits, no parity,
// one stop bit, no flow control, bytes passed unchanged.
bool SetSerialLine(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  if (cfsetispeed(&t, B9600) != 0 || cfsetospeed(&t, B9600) != 0) return false;
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

std::string ErrorText(int error) {
  switch (error) {
    case ENOENT: case ENXIO: case ENODEV: return "nicht vorhanden";
    case EBUSY: return "belegt";
    case EACCES: case EPERM: return "keine Berechtigung";
    case ECONNREFUSED: case ETIMEDOUT: case EHOSTUNREACH: case ENETUNREACH: return "keine Verbindung";
    default: return "Fehler " + std::to_string(error);
  }
}

bool WaitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  int r;
  do r = poll(&p, 1, timeoutMs);
  while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & (events | POLLERR | POLLHUP)) != 0;
}

int ConnectTcp(std::string_view hostPort, std::string& failure) {
  const size_t colon = hostPort.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    failure = "kein Ziel";
    return -1;
  }
  const std::string host(hostPort.substr(0, colon)), service(hostPort.substr(colon + 1));
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    failure = "Adresse unbekannt";
    return -1;
  }
  int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      error = ETIMEDOUT;
      if (WaitFor(fd, POLLOUT, kConnectMs)) {
        socklen_t len = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
      }
    }
  }
  freeaddrinfo(found);
  if (error != 0) {
    if (fd >= 0) close(fd);
    failure = ErrorText(error);
    return -1;
  }
  return fd;
}

// A CUPS queue name as one argument of `lp`: printable, no blank, no path.
bool IsQueueName(std::string_view q) {
  if (q.empty() || q.size() > 127 || q.front() == '-') return false;
  for (const char c : q)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '/' || c == '#') return false;
  return true;
}

// `lp -d QUEUE -o raw` reading the job from a pipe; its own output is
// discarded so it cannot write over the till's screen.
int StartLp(const std::string& queue, int& pid, std::string& failure) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    failure = ErrorText(errno);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::array<const char*, 7> argv{"lp", "-d", queue.c_str(), "-o", "raw", nullptr, nullptr};
  const int r = posix_spawnp(&pid, "lp", &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (r != 0) {
    close(fds[1]);
    failure = "lp nicht gefunden";
    return -1;
  }
  return fds[1];
}

bool WaitLp(int pid) {
  int status = 0;
  for (int waited = 0; waited < kLpWaitMs; waited += 10) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (r < 0) return false;
    poll(nullptr, 0, 10);
  }
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  return false;
}

// A write into a pipe or socket whose reader is gone fails with EPIPE instead
// of ending the till: SIGPIPE is held back for this thread and taken away.
ssize_t WriteNoSignal(int fd, const char* data, size_t size) {
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  const ssize_t n = write(fd, data, size);
  const int error = errno;
  if (n < 0 && error == EPIPE) {
    const timespec zero{0, 0};
    sigtimedwait(&pipeSet, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return n;
}

}  // namespace

std::optional<std::string> PortPath(std::string_view port) {
  const auto target = Resolve(port);
  if (!target) return std::nullopt;
  return target->first;
}

Port::~Port() { Close(); }

bool Port::OpenTarget(const std::string& target, bool mayCreate) {
  if (target.starts_with("tcp:")) {
    fd_ = ConnectTcp(std::string_view(target).substr(4), failure_);
    answers_ = true;
    return fd_ >= 0;
  }
  if (target.starts_with("cups:")) {
    const std::string queue = target.substr(5);
    if (!IsQueueName(queue)) {
      failure_ = "kein Warteschlangenname";
      return false;
    }
    fd_ = StartLp(queue, lpPid_, failure_);
    return fd_ >= 0;
  }
  const int flags = O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (mayCreate ? O_CREAT : 0);
  // Read and write where the device allows it: a receipt printer answers
  // status queries on the same line.
  int fd = open(target.c_str(), O_RDWR | flags, 0644);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = open(target.c_str(), O_WRONLY | flags, 0644);
  if (fd < 0) {
    failure_ = ErrorText(errno);
    return false;
  }
  struct stat st {};
  fstat(fd, &st);
  if (isatty(fd) && !SetSerialLine(fd)) {
    failure_ = "Leitung nicht einstellbar";
    close(fd);
    return false;
  }
  answers_ = S_ISCHR(st.st_mode) && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
  fd_ = fd;
  return true;
}

bool Port::Open(std::string_view port) {
  Close();
  failure_.clear();
  const auto target = Resolve(port);
  if (!target) {
    target_ = std::string(port);
    failure_ = "kein Anschluss";
    return false;
  }
  target_ = target->first;
  return OpenTarget(target->first, target->second);
}

bool Port::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = WriteNoSignal(fd_, bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    // Non-blocking: wait for the device to take more, but not forever.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLOUT, kWriteStallMs)) continue;
    failure_ = errno == EAGAIN || errno == EWOULDBLOCK ? "antwortet nicht" : ErrorText(errno);
    return false;
  }
  return true;
}

std::optional<unsigned char> Port::ReadByte(int timeoutMs) {
  if (fd_ < 0 || !answers_ || !WaitFor(fd_, POLLIN, timeoutMs)) return std::nullopt;
  unsigned char byte = 0;
  if (read(fd_, &byte, 1) != 1) return std::nullopt;
  return byte;
}

bool Port::Close() {
  if (fd_ < 0) return true;
  if (isatty(fd_)) tcdrain(fd_);
  close(fd_);
  fd_ = -1;
  answers_ = false;
  if (lpPid_ < 0) return true;
  const bool taken = WaitLp(lpPid_);
  lpPid_ = -1;
  if (!taken) failure_ = "lp hat den Auftrag nicht angenommen";
  return taken;
}

std::optional<std::string> DriveAPath() {
  const char* dir = std::getenv("VERKADO_DRIVE_A");
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  struct stat st {};
  if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::string(dir);
}

}  // namespace platform
