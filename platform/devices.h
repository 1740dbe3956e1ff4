// Printer and drawer ports, and drive A: of the booking mirror.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The shop's own file of port targets, one "PORT=TARGET" line each.
inline constexpr std::string_view kPortTargetsFile = "GERAETE.INI";

// "LPT1".."LPT3", "COM1", "COM2" (exact, upper case) map to a target:
// $VERKADO_<PORT> when set, else the port's line in GERAETE.INI, else
// /dev/lp0../dev/lp2, /dev/ttyS0, /dev/ttyS1. A target is a device or file
// path, "tcp:HOST:PORT" or "cups:QUEUE". Any other name is no device.
std::optional<std::string> PortPath(std::string_view port);

// An open port. A terminal device is set to raw 9600 8N1; a regular file is
// appended to, which is how printing to a file works; a TCP printer is
// connected to; a CUPS queue gets a raw job through `lp`, run without a shell.
// No call waits on a silent device for more than a few seconds.
class Port {
 public:
  Port() = default;
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;
  bool Open(std::string_view port);  // false: not ready (no device, cannot open)
  bool IsOpen() const { return fd_ >= 0; }
  // True for a two-way device or connection that may answer status queries.
  bool Answers() const { return fd_ >= 0 && answers_; }
  bool Write(std::string_view bytes);  // false when the device refused or stalled
  // One byte the device sent within timeoutMs; nothing from a file, a queue
  // or a one-way device.
  std::optional<unsigned char> ReadByte(int timeoutMs);
  bool Close();  // false: the queue's `lp` did not take the job
  // The target last tried, and why opening or writing failed, for messages.
  const std::string& Target() const { return target_; }
  const std::string& Failure() const { return failure_; }

 private:
  bool OpenTarget(const std::string& target, bool mayCreate);
  int fd_ = -1;
  int lpPid_ = -1;
  bool answers_ = false;
  std::string target_;
  std::string failure_;
};

// Directory standing in for drive A: ($VERKADO_DRIVE_A); nullopt: no drive A:.
std::optional<std::string> DriveAPath();

}  // namespace platform
