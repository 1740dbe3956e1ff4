// Owner-only files and the system's random source.
#include "platform/private_files.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <vector>

#include "platform/files.h"

namespace platform {
namespace {

// Closes the descriptor when it leaves scope, on every return path of the functions below.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Loops over short reads. An error, or the end of the file before out is full, gives false, so a
// file that shrinks while being read fails.
bool ReadAll(int fd, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// False when the source cannot be opened or yields fewer bytes than out holds.
bool RandomBytes(std::span<uint8_t> out) {
  const Fd source(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  return source.fd >= 0 && ReadAll(source.fd, out);
}

bool WritePrivateFile(std::string_view name, std::string_view content) {
  const std::string path = dos::PathForCreate(name);
  ::unlink(path.c_str());
  // The earlier unlink lets O_EXCL create the file. If any entry, a link included, appears under
  // the name in between, the open fails instead of writing through it.
  const Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.fd < 0) return false;
  const ssize_t n = ::write(file.fd, content.data(), content.size());
  // One write: a short write or a failed flush gives false.
  return n == static_cast<ssize_t>(content.size()) && ::fsync(file.fd) == 0;
}

bool ReadPrivateFile(std::string_view name, std::string& content, size_t maxSize) {
  const std::string path = dos::ExistingPath(name);
  if (path.empty()) return false;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. The checks below use fstat on
  // this descriptor, so they describe the very file that is read.
  const Fd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0) return false;
  // Any group or other permission bit, a different owner, or a non-regular file is refused.
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return false;
  if (st.st_size < 0 || static_cast<size_t>(st.st_size) > maxSize) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  if (!ReadAll(file.fd, bytes)) return false;
  content.assign(bytes.begin(), bytes.end());
  return true;
}

// Exactly 32 lower-case hex digits are accepted; any other value, including upper case, gives "".
std::string LauncherSecret() {
  const char* value = std::getenv(kLauncherSecretVariable);
  if (value == nullptr) return {};
  const std::string_view secret(value);
  if (secret.size() != 32 || secret.find_first_not_of("0123456789abcdef") != std::string_view::npos) return {};
  return std::string(secret);
}

// Two hex digits per digest byte, high nibble first; "" when the digest cannot be computed.
std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kDigits[digest[i] >> 4];
    out += kDigits[digest[i] & 15];
  }
  return out;
}

// Echo is turned off only when standard input is a terminal. TCSAFLUSH also discards input typed
// before the switch.
bool ReadSecretLine(std::string& line) {
  termios saved {};
  const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  line.clear();
  int c = 0;
  while ((c = std::getchar()) != EOF && c != '\n') line += static_cast<char>(c);
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The typed Enter was not echoed, so a newline is written to stderr to end the prompt's line.
    std::fputc('\n', stderr);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // One trailing CR is stripped. False only when the input ended before any character was read; a
  // last line without a line end still counts.
  return c != EOF || !line.empty();
}

}  // namespace platform
