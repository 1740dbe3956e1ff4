// A simulated ESC/POS printer on a pseudo-terminal or a loopback TCP port:
// it keeps every byte it receives and answers DLE EOT status queries from a
// script of states, one state per round of questions (the last one stays).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace verkado::testing {

// Replies to DLE EOT 1, 2 and 4; a silent printer answers nothing.
struct SimState {
  // Each field is the one byte sent back for DLE EOT 1, 2 or 4 in that order; an empty field means
  // that query gets no reply.
  std::optional<unsigned char> printer, cause, roll;
};
inline const SimState kSimReady{0x12, 0x12, 0x12};
inline const SimState kSimPaperEnd{0x1A, 0x32, 0x72};
inline const SimState kSimCoverOpen{0x1A, 0x16, 0x12};
inline const SimState kSimNearEnd{0x12, 0x12, 0x1E};
// With no replies at all, every status query to this state goes unanswered.
inline const SimState kSimSilent{};

class SimPrinter {
 public:
  enum class Line { Pty, Tcp };
  // The line is opened before the thread starts, so Run sees the descriptors already set; if
  // openpty fails, Target stays empty.
  SimPrinter(Line line, std::vector<SimState> script) : script_(std::move(script)) {
    if (line == Line::Pty) OpenPty(); else Listen();
    thread_ = std::thread([this] { Run(); });
  }
  // Run polls with a 10 ms timeout, so it sees stop_ soon; the descriptors are closed only after
  // the join, so the thread never uses a closed one.
  ~SimPrinter() {
    stop_ = true;
    thread_.join();
    for (const int fd : {master_, slave_, listen_, client_})
      if (fd >= 0) ::close(fd);
  }
  // The target for VERKADO_LPT1: the pty's device or "tcp:127.0.0.1:PORT".
  const std::string& Target() const { return target_; }
  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  int Rounds() const { return rounds_; }

 private:
  void OpenPty() {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    target_ = ::ttyname(slave_);
  }
  // The zeroed address has port 0, so bind lets the kernel pick a free port; getsockname reads it
  // back for the target.
  void Listen() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
    socklen_t len = sizeof a;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), len);
    ::listen(listen_, 4);
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    target_ = "tcp:127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  }
  // The pty master when there is one, else the accepted TCP client, which is -1 until a client
  // connects.
  int Data() const { return master_ >= 0 ? master_ : client_; }
  void Run() {
    while (!stop_) {
      std::vector<pollfd> fds;
      if (Data() >= 0) fds.push_back({Data(), POLLIN, 0});
      if (listen_ >= 0) fds.push_back({listen_, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
      for (const pollfd& p : fds) {
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        if (p.fd == listen_) {
          // A new connection replaces the old client, so only one is served at a time.
          if (client_ >= 0) ::close(client_);
          client_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        } else {
          Take(p.fd);
        }
      }
    }
  }
  void Take(int fd) {
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A TCP client that closed or failed is dropped; for the pty master nothing changes.
    if (n <= 0) {
      if (fd == client_) {
        ::close(client_);
        client_ = -1;
      }
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (ssize_t i = 0; i < n; ++i) {
      received_ += buf[i];
      // The test runs after every byte, so a query split over two reads is still seen; the third
      // byte is the query number.
      const size_t k = received_.size();
      if (k >= 3 && received_[k - 3] == '\x10' && received_[k - 2] == '\x04') Answer(fd, received_[k - 1]);
    }
  }
  // Each DLE EOT 1 opens a round. Script {A, B}: the first 1 makes rounds_ 1 and uses A, 2 and 4
  // after it also use A, the second 1 uses B, and a third stays on B. A 2 before any 1 uses A.
  void Answer(int fd, char n) {
    if (n == 1) ++rounds_;
    const size_t round = rounds_ == 0 ? 0 : static_cast<size_t>(rounds_ - 1);
    const SimState& s = script_[std::min(round, script_.size() - 1)];
    const std::optional<unsigned char> reply = n == 1 ? s.printer : n == 2 ? s.cause : n == 4 ? s.roll : std::nullopt;
    if (reply) (void)!::write(fd, &*reply, 1);
  }

  std::vector<SimState> script_;
  std::string target_;
  int master_ = -1, slave_ = -1, listen_ = -1, client_ = -1;
  std::atomic<bool> stop_{false};
  // Atomic because Rounds reads it from the test's thread without the mutex.
  std::atomic<int> rounds_{0};
  std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};

}  // namespace verkado::testing
