// The messages as the till reaches them: the birthday reminder and the
// message notice at login, Ctrl+F1 to write and Ctrl+F2 to read.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/records.h"
#include "platform/console.h"
#include "platform/files.h"
#include "till_fixture.h"

namespace tilltest {
namespace {

using namespace platform;

std::vector<verkado::MessageRecord> Messages() {
  std::vector<verkado::MessageRecord> all;
  dos::RecordFile f;
  if (!f.Open("Nbase.SDB", verkado::MessageRecord::kSize)) return all;
  std::array<uint8_t, verkado::MessageRecord::kSize> bytes{};
  for (int64_t i = 0; i < f.Count(); ++i) {
    f.Read(i, bytes);
    all.push_back(verkado::Decode<verkado::MessageRecord>(bytes));
  }
  return all;
}

class NewsKeysTest : public TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    PrepareShop(false);
    WriteUsers(kUsers);
    Touch("verkado.ini", "geburtstagsmail=7      [0-7]");
    testclock::Set({2000, 7, 16, 9, 5, 0, 0}, 0);
    verkado::CustomerRecord c;
    c.firstName = "Max";
    c.lastName = "Muster";
    c.street = "Hauptstr. 1";
    c.birthday = "23.07.1960";  // seven days ahead, the default of geburtstagsmail
    dos::RecordFile f;
    ASSERT_TRUE(f.Create("kunden.sdb", verkado::CustomerRecord::kSize));
    f.Append(verkado::Encode(c));
    f.Close();
  }
};

TEST_F(NewsKeysTest, LoginRemindsAndTheMessageKeysWriteAndRead) {
  PushLogin("1000");
  headless::PushKey(key::Enter);  // the notice opened by the reminder: open it
  headless::PushKeys("q");        // and leave it, read
  headless::PushExtended(key::CtrlF1);
  headless::PushExtended(key::Down);  // to Schulz
  headless::PushKey(key::Enter);
  headless::PushKeys("Hi");
  headless::PushExtended(key::F5);
  headless::PushKey(key::Esc);  // ends the envelope's pause; the key loop ignores it
  headless::PushExtended(key::CtrlF1 + 1);
  headless::PushKey(key::Enter);  // the reminder, read already
  headless::PushExtended(key::F7);
  headless::PushKey(key::Esc);  // ends the crossed-out box's pause
  headless::PushKey(key::Esc);  // "Sie haben keine Nachrichten. <ESC>"
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  const auto all = Messages();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].sender, "MEIER");
  EXPECT_EQ(all[0].recipient, "SCHULZ");
  EXPECT_EQ(all[0].line1, "Hi");
  EXPECT_EQ(headless::PendingKeys(), 0u);
}

TEST_F(NewsKeysTest, LoginNoticeOpensForTheNewReminder) {
  PushLogin("1000");
  headless::PushKey(key::Enter);  // only the notice opened by the login can take these
  headless::PushKeys("q");
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  const auto all = Messages();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].sender, "Verkado");
  EXPECT_EQ(all[0].recipient, "MEIER");
  EXPECT_EQ(all[0].read, 1);
  EXPECT_EQ(all[0].line5, "Kunde hat in 7 Tagen Geburtstag (23.07.1960)!");
}

// A login by F2 in the middle of a sale opens the new message; after Escape
// the main screen and the basket are drawn again, not the message list.
class MidSaleLoginTest : public TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    PrepareShop(false);
    WriteUsers(kUsers);
    testclock::Set({2000, 7, 16, 9, 5, 0, 0}, 0);
    dos::RecordFile f;
    ASSERT_TRUE(f.Create("ABASE.SDB", verkado::ArticleRecord::kSize));
    f.Append(verkado::Encode(verkado::ArticleRecord{"1", "Seife", 16, 2.5, 5, "", "", false, 1.0}));
    f.Close();
    verkado::MessageRecord m;
    m.sender = "SCHULZ";
    m.recipient = "MEIER";
    m.date = "16.07.2000";
    m.time = "09:00";
    m.line1 = "Bitte Kasse zaehlen";
    ASSERT_TRUE(f.Create("Nbase.SDB", verkado::MessageRecord::kSize));
    f.Append(verkado::Encode(m));
    f.Close();
  }
};

TEST_F(MidSaleLoginTest, EscapeFromTheMessagesShowsTheBasketAgain) {
  PushLogin("2000", 1);  // Schulz, who has no messages
  headless::PushExtended(key::F8);  // no discount question
  headless::PushExtended(key::F9);  // quantity 1 without asking
  headless::PushKeys("#1\r");
  headless::PushExtended(key::F2);
  PushLogin("1000");               // Meier: his new message opens
  headless::PushKey(key::Esc);
  EXPECT_THROW(Run(), headless::KeysExhausted);  // back at the entry line, waiting
  std::string work;
  for (int y = 11; y <= 21; ++y) work += Row(y) + "\n";
  EXPECT_EQ(work.find("NACHRICHTEN"), std::string::npos) << work;
  EXPECT_NE(Row(11).find("01 Seife"), std::string::npos) << work;
  EXPECT_NE(Row(22).find("MEIER"), std::string::npos) << Row(22);
  EXPECT_EQ(Messages().at(0).read, 0);  // listed, not opened
}

}  // namespace
}  // namespace tilltest
