// Writing a message: the recipient list, the editor's line rules, sending
// with the envelope, and the two ways out that store nothing.
#include <string>
#include <vector>

#include "news/write_message.h"
#include "news_fixture.h"

namespace verkado::newstest {
namespace {

using namespace platform;


// Three users in this order; the third surname is longer than the recipient list shows.
class WriteMessageTest : public NewsTest {
 protected:
  void SetUp() override {
    NewsTest::SetUp();
    WriteRecords("usrdat.SDB", std::vector<UserRecord>{{"0", "Anna", "Meier", "1000"},
                                                       {"1", "Bernd", "Schulz", "2000"},
                                                       {"2", "Carl", "Gustavsson-Lindqvist", "3"}});
  }
};

TEST_F(WriteMessageTest, LinesWrapAtSeventyAndTheMessageIsSent) {
  headless::PushExtended(key::Down);  // Schulz
  headless::PushKey(key::Enter);
  headless::PushKeys("Hallo");
  headless::PushKey(key::Enter);
  headless::PushKeys(std::string(70, 'x') + "y");  // the 71st character of line 2 goes to line 3
  headless::PushExtended(key::Down);
  headless::PushExtended(key::Down);                // line 5
  headless::PushKeys(std::string(70, 'z') + "w");  // dropped: back to line 1
  headless::PushKeys("!");
  headless::PushExtended(key::F5);
  headless::PushKeys(" ");  // ends the envelope's pause and stays for the caller
  WriteMessage("ANNA");

  const auto all = ReadRecords<MessageRecord>(kFile);
  ASSERT_EQ(all.size(), 1u);
  const MessageRecord& m = all[0];
  EXPECT_EQ(m.sender, "ANNA");
  EXPECT_EQ(m.recipient, "SCHULZ");
  EXPECT_EQ(m.date, "10.03.2001");
  EXPECT_EQ(m.time, "09.05");
  EXPECT_EQ(m.read, 0);
  EXPECT_EQ(m.line1, "Hallo!");
  EXPECT_EQ(m.line2, std::string(70, 'x'));
  EXPECT_EQ(m.line3, "y");
  EXPECT_EQ(m.line4, "");
  EXPECT_EQ(m.line5, std::string(70, 'z'));
  // The space that ended the envelope's pause is still queued.
  EXPECT_EQ(headless::PendingKeys(), 1u);
  EXPECT_EQ(WindowText(29, 15, 20), "Ihre Nachricht wurde");
  // The recipient is padded to a fixed width before "gesendet!".
  EXPECT_EQ(WindowText(29, 17, 25), "an SCHULZ       gesendet!");
}

TEST_F(WriteMessageTest, EditorKeysAndItsScreen) {
  headless::PushKey(key::Enter);  // Meier
  headless::PushKeys("ab");
  headless::PushKey(key::Backspace);
  headless::PushExtended(key::Up);  // line 1 wraps to line 5
  headless::PushKeys("c");
  headless::PushExtended(key::F7);  // empties every line; line 5 stays current
  headless::PushKeys("d");
  headless::PushExtended(key::F5);
  headless::PushKeys(" ");
  WriteMessage("Kein Benutzer");
  const auto all = ReadRecords<MessageRecord>(kFile);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].sender, "Kein Benutzer");
  EXPECT_EQ(all[0].recipient, "MEIER");
  EXPECT_EQ(all[0].line1, "");
  EXPECT_EQ(all[0].line5, "d");
}

// F10 cancels after typing, leaving the editor on screen: box corners and joints, the title row
// with the key hints, and the date line with the recipient in upper case.
TEST_F(WriteMessageTest, EditorBoxAndRecipientList) {
  headless::PushExtended(key::Down);
  headless::PushExtended(key::Down);  // the long name
  headless::PushKey(key::Enter);
  headless::PushKeys("Hi");
  headless::PushExtended(key::F10);
  WriteMessage("ANNA");
  EXPECT_EQ(WindowText(3, 11, 72),
            "\xb3NACHRICHTEN\xb3 <F5> = Abschicken <F7> = L\x94schen  <F10> = Abbrechen      \xb3");
  EXPECT_EQ(WindowText(3, 10, 1), "\xda");
  EXPECT_EQ(WindowText(15, 10, 1), "\xc2");
  EXPECT_EQ(WindowText(15, 12, 1), "\xc1");
  EXPECT_EQ(WindowText(74, 19, 1), "\xd9");
  EXPECT_EQ(WindowText(4, 18, 46), "Datum:10.03.2001 Zeit:09.05 Uhr     EMPF\x8eNGER:");
  EXPECT_EQ(WindowText(50, 18, 16), "GUSTAVSSON-LIND ");  // the list gives 15 characters
  EXPECT_EQ(WindowText(4, 13, 2), "Hi");
  // Screen column 5, row 14 is window column 4, row 13, where the typed "Hi" stands.
  EXPECT_EQ(CellAt(5, 14).attr, 0x31);  // blue on cyan
  EXPECT_TRUE(ReadRecords<MessageRecord>(kFile).empty());  // F10 stores nothing
}

// From the selected user, up to three names are drawn upwards from window row 18, cut to 11
// characters plus ".." and padded to 14. The arrow at screen 65,19 is 0x19 while a name follows
// the selection and 0x18 on the last one; extra Downs keep the last selected.
TEST_F(WriteMessageTest, RecipientListShowsThreeNamesUpwardsWithArrows) {
  struct Case {
    int downs;
    std::vector<std::string> rows;  // window rows 18, 17, 16
    unsigned char arrow;
  };
  const std::string none(14, ' ');
  const std::vector<Case> cases = {
      {0, {"Meier         ", "Schulz        ", "Gustavsson-.. "}, 0x19},
      {1, {"Schulz        ", "Gustavsson-.. ", none}, 0x19},
      {2, {"Gustavsson-.. ", none, none}, 0x18},
      {5, {"Gustavsson-.. ", none, none}, 0x18},  // held at the last
  };
  for (const Case& c : cases) {
    headless::Reset();
    Window(2, 2, 77, 23);
    for (int i = 0; i < c.downs; ++i) headless::PushExtended(key::Down);
    // Catching the exhausted key queue lets the test read the list while it is still shown.
    try {
      SelectRecipient();  // the queue runs dry while the list waits
    } catch (const headless::KeysExhausted&) {
    }
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(WindowText(50, 18 - i, 14), c.rows[static_cast<size_t>(i)]) << c.downs << " row " << 18 - i;
    EXPECT_EQ(CellAt(65, 19).ch, c.arrow) << c.downs;
  }
}

TEST_F(WriteMessageTest, EscInTheRecipientListStoresNothing) {
  headless::PushKey(key::Esc);
  WriteMessage("ANNA");
  EXPECT_TRUE(ReadRecords<MessageRecord>(kFile).empty());
  EXPECT_EQ(headless::PendingKeys(), 0u);
  headless::PushKey(key::Esc);
  // On Esc SelectRecipient returns the Esc character as its result.
  EXPECT_EQ(SelectRecipient(), "\x1b");
  EXPECT_EQ(WindowText(50, 18, 15), std::string(15, ' '));  // the list is blanked afterwards
}

// Without the user file SelectRecipient returns the Esc character with no key queued, and
// WriteMessage stores nothing.
TEST_F(WriteMessageTest, NoUserFileMeansNoRecipient) {
  dos::DeleteFile("usrdat.SDB");
  EXPECT_EQ(SelectRecipient(), "\x1b");
  WriteMessage("ANNA");
  EXPECT_TRUE(ReadRecords<MessageRecord>(kFile).empty());
}

}  // namespace
}  // namespace verkado::newstest
