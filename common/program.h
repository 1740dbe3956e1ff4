// The start and end of every program of the suite: the main wrapper that owns
// the terminal, and the signal that ends a program with its exit code.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace verkado {

// Thrown on every way out of a running program that is not a run-time error;
// RunProgram turns it into the exit code.
struct ProgramEnd {
  int code = 0;
};

// What a program does between start and end; args are the command-line
// arguments without the program name. Gives the exit code.
using ProgramBody = int (*)(const std::vector<std::string>& args);

// Runs body in the terminal. On the way out the terminal is restored and, as
// DOS left it, the last screen stays behind. A run-time I/O error prints its
// message and ends with its number; ProgramEnd ends with its code; any other
// failure prints "name: what" and ends with 1.
int RunProgram(int argc, char** argv, const char* name, ProgramBody body);

}  // namespace verkado

namespace platform {
class ShopLock;
}

namespace verkado {

// Takes the shop directory's lock for `program` before the program touches
// any file there. When another program holds it (or it cannot be taken) the
// screen names the holder and the program ends with code 5.
void LockShopOrEnd(platform::ShopLock& lock, std::string_view program);

}  // namespace verkado
