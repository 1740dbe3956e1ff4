// The two tree paths, given to this one source by the build.
#include "tests/support/paths.h"

namespace verkado::testing {

std::string BuildDir() { return VERKADO_BUILD_DIR; }
std::string SourceDir() { return VERKADO_SOURCE_DIR; }

}  // namespace verkado::testing
