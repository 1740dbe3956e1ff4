// Linked into every test program: before each test the whole process-wide
// state goes back to how a program starts, whatever ran before in the process.
#include <gtest/gtest.h>

#include "platform/process_state.h"

namespace {

class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { platform::ResetProcessState(); }
};

[[maybe_unused]] const bool installed = [] {
  // The listener list takes ownership of what it is given.
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  return true;
}();

}  // namespace
