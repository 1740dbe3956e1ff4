// The shared set-up of the setup screen tests.
#include "tests/setup/setup_fixture.h"

#include <fstream>

#include "common/articles.h"
#include "common/settings.h"
#include "common/users.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "setup/setup.h"
#include "setup/setup_screen.h"
#include "tests/support/shop_files.h"

namespace setuptest {

using namespace verkado;

using verkado::testing::ReadRecords;
using verkado::testing::WriteRecords;

// settings() and setupInput() are process-wide and returned by reference. Assigning fresh values
// here stops one test's state from leaking into the next.
void SetupTest::SetUp() {
  platform::headless::Reset();
  platform::headless::SetIdlePollLimit(10'000);
  platform::testsound::Record(true);
  platform::testsound::Clear();
  // The clock moves a hundredth per reading, so that waits end.
  platform::testclock::Set({2000, 7, 5, 9, 30, 0, 0, 3}, 1);
  settings() = Settings{};
  setupInput() = SetupInput{};
}

// This closes the files a test may still hold when it called setup routines without going through
// Run.
void SetupTest::TearDown() {
  CloseUserFile();
  if (ArticleFile().IsOpen()) ArticleFile().Close();
  platform::testsound::Clear();
  platform::testsound::Record(false);
  platform::testclock::Release();
}

void SetupTest::WriteUsers(const std::vector<UserRecord>& users) { WriteRecords("USRDAT.SDB", users); }
std::vector<UserRecord> SetupTest::Users() { return ReadRecords<UserRecord>("usrdat.SDB"); }
void SetupTest::WriteArticles(const std::vector<ArticleRecord>& articles) {
  WriteRecords("ABASE.SDB", articles);
}
std::vector<ArticleRecord> SetupTest::Articles() { return ReadRecords<ArticleRecord>("ABASE.SDB"); }

// code starts at -1, so running out of keys leaves -1. The files are closed whatever the outcome,
// because the next Run in the same test opens them again.
int SetupTest::Run(std::vector<std::string> args) {
  int code = -1;
  try {
    code = RunSetup(args);
  } catch (const platform::headless::KeysExhausted&) {
  }
  // As at the end of the process: the next run opens them again.
  CloseUserFile();
  if (ArticleFile().IsOpen()) ArticleFile().Close();
  return code;
}

std::string SetupTest::Row(int y) { return platform::RowText(y); }
// x is 1-based. substr shortens len at the end of the row.
std::string SetupTest::Text(int x, int y, int len) {
  return Row(y).substr(static_cast<size_t>(x - 1), static_cast<size_t>(len));
}

// 13 is the Enter key.
void SetupTest::Type(const std::string& text) {
  platform::headless::PushKeys(text);
  platform::headless::PushKey(13);
}

// times 0 pushes nothing.
void SetupTest::Arrow(unsigned char scan, int times) {
  for (int i = 0; i < times; ++i) platform::headless::PushExtended(scan);
}

// This matches record 0 of kUsers, so setup reaches the menu.
void SetupTest::PushIdentification() {
  Type("Meier");
  Type("1000");
}

}  // namespace setuptest
