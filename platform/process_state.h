// Every piece of process-wide state registers here beside its definition, so
// that one reset brings a test process back to how a program starts.
#pragma once
#include <string_view>
#include <vector>

namespace platform {

// Adds a piece of state and the routine that puts it back as the program
// starts; returns true so that it can initialise a namespace-scope flag.
bool RegisterProcessState(std::string_view name, void (*reset)());

// Resets every registered piece, in the order they registered.
void ResetProcessState();

// The names of the registered pieces, for tests and the developer guide.
std::vector<std::string_view> ProcessStateNames();

}  // namespace platform
