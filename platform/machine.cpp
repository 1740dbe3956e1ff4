// The machine's name from the operating system.
#include "platform/machine.h"

#include <unistd.h>

#include <array>
#include <cstring>

namespace platform {

std::string MachineName() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "KASSE";
  return std::string(name.data(), strnlen(name.data(), name.size()));
}

}  // namespace platform
