// The one SessionState of the running till.
#include "pos/session.h"

namespace verkado {

SessionState& session() {
  static SessionState state;
  return state;
}

}  // namespace verkado
