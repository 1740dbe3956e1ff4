// Shared set-up of the till tests: a temporary shop per test.
#include "till_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "common/articles.h"
#include "common/basket.h"
#include "common/log.h"
#include "common/users.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "pos/startup.h"

namespace tilltest {

using namespace platform;

// Each test starts with a reset console, recorded tones and the clock at 09:05 on a fixed day;
// SetClock later changes only hour and minute.
void TillTest::SetUp() {
  headless::Reset();
  headless::SetIdlePollLimit(100000);
  testsound::Record(true);
  SetClock(9, 5);
}

// Closes only what a test left open; this runs before the shop_ member is destroyed, so no log or
// record file is still open then.
void TillTest::TearDown() {
  if (verkado::EventLogOpen()) verkado::CloseEventLog();
  if (verkado::BasketFile().IsOpen()) verkado::BasketFile().Close();
  if (verkado::ArticleFile().IsOpen()) verkado::ArticleFile().Close();
  testclock::Release();
}

void TillTest::SetClock(int hour, int minute) {
  DateTime t;
  t.year = 2000;
  t.month = 7;
  t.day = 16;
  t.hour = hour;
  t.minute = minute;
  testclock::Set(t, 1);
}

void TillTest::Touch(const std::string& name, const std::string& text) {
  dos::TextFile f;
  // On failure ASSERT_TRUE returns from this helper only; the calling test goes on.
  ASSERT_TRUE(f.Create(name));
  f.WriteLine(text);
  f.Close();
}

void TillTest::PrepareShop(bool graphics) {
  Touch("Verkado.EXE");
  if (graphics) Touch("egavga.bgi");
}

void TillTest::WriteUsers(const std::vector<verkado::UserRecord>& users) {
  WriteRecords("usrdat.SDB", users);
}

std::vector<std::string> TillTest::LogEntries() {
  std::vector<std::string> entries;
  for (const std::string& line : TextLines("shoplog.txt")) {
    // Date and time are 16.07.2000;09:05; -> 17 characters.
    entries.push_back(line.size() > 17 && line[2] == '.' ? line.substr(17) : line);
  }
  return entries;
}

std::vector<verkado::TimeRecord> TillTest::TimeRecords() {
  return ReadRecords<verkado::TimeRecord>("Tbase.SDB");
}

std::string TillTest::Row(int y) { return RowText(y); }

int TillTest::Run(std::vector<std::string> args) { return verkado::RunVerkado(args); }

void TillTest::PushLogin(const std::string& code, int downs) {
  // downs Down presses select the user at that list position, 0 being the first.
  for (int i = 0; i < downs; ++i) headless::PushExtended(key::Down);
  headless::PushKey(key::Enter);
  headless::PushKeys(code);
  headless::PushKey(key::Enter);
}

}  // namespace tilltest
