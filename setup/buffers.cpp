// The run-long record buffers of setup.
#include "setup/buffers.h"

#include "platform/process_state.h"

namespace verkado {

CustomerRecord& CustomerBuffer() {
  static CustomerRecord buffer;
  return buffer;
}

UserRecord& UserBuffer() {
  static UserRecord buffer;
  return buffer;
}
namespace {
[[maybe_unused]] const bool registered = platform::RegisterProcessState("setup buffers", [] {
  CustomerBuffer() = CustomerRecord{};
  UserBuffer() = UserRecord{};
});
}  // namespace

}  // namespace verkado
