// The one SessionState of the running till.
#include "pos/session.h"

#include "platform/process_state.h"

namespace verkado {

SessionState& session() {
  static SessionState state;
  return state;
}
namespace {
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("till session", [] { session() = SessionState{}; });
}  // namespace

}  // namespace verkado
