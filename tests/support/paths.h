// Where the tests find the build tree (the programs they start) and the source
// tree (golden files, scripts). Kept out of the test sources so that those
// compile the same in every clone and share one precompiled header.
#pragma once

#include <string>

namespace verkado::testing {

// The build tree the test program belongs to.
std::string BuildDir();
// The source tree it was configured from.
std::string SourceDir();

}  // namespace verkado::testing
