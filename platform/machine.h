// The name of the machine the program runs on, for ids that default to it.
#pragma once
#include <string>

namespace platform {

// The host name; "KASSE" when the system gives none.
std::string MachineName();

}  // namespace platform
