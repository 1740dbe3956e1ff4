// Printer and drawer ports mapped to device paths or files, and drive A:.
#include "platform/devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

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

const PortName* FindPort(std::string_view port) {
  for (const PortName& p : kPorts)
    if (p.name == port) return &p;
  return nullptr;
}

const char* EnvPath(const PortName& p) {
  const char* value = std::getenv(p.envVar);
  return value != nullptr && *value != '\0' ? value : nullptr;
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

}  // namespace

std::optional<std::string> PortPath(std::string_view port) {
  const PortName* p = FindPort(port);
  if (p == nullptr) return std::nullopt;
  const char* env = EnvPath(*p);
  return std::string(env != nullptr ? env : p->defaultPath);
}

Port::~Port() { Close(); }

bool Port::Open(std::string_view port) {
  Close();
  const PortName* p = FindPort(port);
  if (p == nullptr) return false;
  const char* env = EnvPath(*p);
  // Only a path the shop configured may be created as a file; a missing
  // device under /dev means no printer, never a new file there.
  const int createFlag = env != nullptr ? O_CREAT : 0;
  const int fd = open(env != nullptr ? env : p->defaultPath,
                      O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | createFlag, 0644);
  if (fd < 0) return false;
  if (isatty(fd) && !SetSerialLine(fd)) {
    close(fd);
    return false;
  }
  // Non-blocking only for the open itself (a serial line without carrier
  // would hang it); writes wait for the device like the original did.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  return true;
}

bool Port::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void Port::Close() {
  if (fd_ < 0) return;
  if (isatty(fd_)) tcdrain(fd_);
  close(fd_);
  fd_ = -1;
}

std::optional<std::string> DriveAPath() {
  const char* dir = std::getenv("VERKADO_DRIVE_A");
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  struct stat st {};
  if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::string(dir);
}

}  // namespace platform
