// Printer and drawer ports, and drive A: of the booking mirror.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "LPT1".."LPT3", "COM1", "COM2" (exact, upper case) map to a device path:
// $VERKADO_<PORT> when set, else /dev/lp0../dev/lp2, /dev/ttyS0, /dev/ttyS1.
// Any other name is no device.
std::optional<std::string> PortPath(std::string_view port);

// An open port. A terminal device is set to raw 9600 8N1; a regular file is
// appended to, which is how printing to a file works.
class Port {
 public:
  Port() = default;
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;
  bool Open(std::string_view port);  // false: not ready (no device, cannot open)
  bool IsOpen() const { return fd_ >= 0; }
  bool Write(std::string_view bytes);  // false when the device refused
  void Close();

 private:
  int fd_ = -1;
};

// Directory standing in for drive A: ($VERKADO_DRIVE_A); nullopt: no drive A:.
std::optional<std::string> DriveAPath();

}  // namespace platform
