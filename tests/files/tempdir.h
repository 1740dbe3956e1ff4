// A fresh temporary directory made current for one test, removed afterwards.
#pragma once
#include "tests/support/temp_dir.h"

namespace testing_dir {
using verkado::testing::Slurp;
using verkado::testing::Spit;
using verkado::testing::TempDir;
}  // namespace testing_dir
