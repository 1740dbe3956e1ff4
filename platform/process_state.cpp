// The registry of process-wide state and its one reset.
#include "platform/process_state.h"

namespace platform {
namespace {

struct Entry {
  std::string_view name;
  void (*reset)();
};

// Filled while the program's units are initialised, before main.
std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

bool RegisterProcessState(std::string_view name, void (*reset)()) {
  entries().push_back({name, reset});
  return true;
}

void ResetProcessState() {
  for (const Entry& e : entries()) e.reset();
}

std::vector<std::string_view> ProcessStateNames() {
  std::vector<std::string_view> names;
  for (const Entry& e : entries()) names.push_back(e.name);
  return names;
}

}  // namespace platform
