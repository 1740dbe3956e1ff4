// A fresh shop directory made current for one test and removed afterwards.
#pragma once
#include "tests/support/temp_dir.h"

namespace verkado::testing {
using TempShop = TempDir;
}  // namespace verkado::testing
