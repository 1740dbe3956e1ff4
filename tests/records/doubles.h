// What the screen stand-in received, for the tests of messages.
#pragma once
#include <string>

namespace testscreen {
std::string& Text();
}  // namespace testscreen
