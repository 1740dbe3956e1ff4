// The run-long record buffers of setup.
#include "setup/buffers.h"

namespace verkado {

CustomerRecord& CustomerBuffer() {
  static CustomerRecord buffer;
  return buffer;
}

UserRecord& UserBuffer() {
  static UserRecord buffer;
  return buffer;
}

}  // namespace verkado
