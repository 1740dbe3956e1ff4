// Reading messages: the overview sentence, the list, the login variant,
// opening (marks read) and deleting through the scratch copy.
#include <string>
#include <vector>

#include "news/read_messages.h"
#include "news_fixture.h"

namespace verkado::newstest {
namespace {

using namespace platform;

class ReadMessagesTest : public NewsTest {};


// Each case writes two messages for BERND plus the given unread and read messages for ANNA, and
// only ANNA's are counted. Each case compares just as many characters as its expected sentence
// has.
TEST_F(ReadMessagesTest, OverviewSentenceCountsOnlyTheOwnersMessages) {
  struct Case {
    int newCount, readCount;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {1, 0, "Sie haben 1 neue Nachricht."},
      {2, 1, "Sie haben 2 neue Nachrichten und 1 gelesene Nachricht"},
      {0, 3, "Sie haben 0 neue Nachrichten und 3 gelesene Nachrichten."},
      {3, 0, "Sie haben 3 neue Nachrichten."},
      {0, 0, "Sie haben keine Nachrichten. <ESC>"},
  };
  for (const Case& c : cases) {
    std::vector<MessageRecord> file = {Message("BERND", "for somebody else"),
                                       Message("BERND", "read by him", 1)};
    for (int i = 0; i < c.newCount; ++i) file.push_back(Message("ANNA", "new"));
    for (int i = 0; i < c.readCount; ++i) file.push_back(Message("ANNA", "old", 1));
    WriteRecords(kFile, file);
    // The console and window are reset each round so one case's screen cannot pass for the next.
    headless::Reset();
    Window(2, 2, 77, 23);
    // PendingKeys of 0 afterwards shows the stray key was read and ignored and Esc then ended the
    // call.
    headless::PushKeys("x\x1b");  // a stray key, then Esc
    ReadMessages("ANNA", false);
    // Window coordinates: column 16, row 11 is screen column 17, row 12.
    EXPECT_EQ(WindowText(16, 11, static_cast<int>(c.sentence.size())), c.sentence)
        << c.newCount << " new, " << c.readCount << " read";
    EXPECT_EQ(WindowText(4, 11, 11), "NACHRICHTEN");
    EXPECT_EQ(headless::PendingKeys(), 0u);
  }
}

// Each entry shows date, time, sender in brackets, a mark ([<o>] read, [NEU] new) and the first
// line, in file order, skipping other recipients' messages. Entries longer than 69 columns are cut
// to 66 plus "...": a 30-character prefix and 40 L give 70.
TEST_F(ReadMessagesTest, ListShowsTheOwnersMessagesInFileOrderWithMarks) {
  MessageRecord longOne = Message("ANNA", std::string(40, 'L'));
  longOne.line2 = "more text";
  WriteRecords(kFile, std::vector<MessageRecord>{Message("ANNA", "Hallo Anna", 1),
                                                 Message("BERND", "Nicht fuer Anna"),
                                                 longOne, Message("ANNA", "Dritte")});
  headless::PushKey(key::Esc);
  ReadMessages("ANNA", false);
  const std::string first = "01.03.2001 08.15(BERND) [<o>] Hallo Anna";
  EXPECT_EQ(WindowText(4, 13, 69), first + std::string(69 - first.size(), ' '));
  const std::string second = "01.03.2001 08.15(BERND) [NEU] " + std::string(40, 'L');
  EXPECT_EQ(WindowText(4, 14, 69), second.substr(0, 66) + "...");
  EXPECT_EQ(WindowText(4, 15, 36), "01.03.2001 08.15(BERND) [NEU] Dritte");
  EXPECT_EQ(WindowText(4, 16, 69), std::string(69, ' '));  // Bernd's message is not listed
  // Screen row 14 is window row 13, the first entry, which is the one selected.
  EXPECT_EQ(CellAt(5, 14).attr, 0x1e);   // the selected row: yellow on blue
  EXPECT_EQ(CellAt(5, 15).attr, 0x3e);   // the others: yellow on cyan
  // Screen column 74 is just right of the 69 listed columns, beside the first entry.
  EXPECT_EQ(CellAt(74, 14).ch, 0x19);    // at the top of a longer list: the down arrow
}

TEST_F(ReadMessagesTest, LoginOpensOnlyForNewMessages) {
  WriteRecords(kFile, std::vector<MessageRecord>{Message("ANNA", "old", 1), Message("BERND", "new")});
  // ANNA has only a read message, so the login variant draws nothing, and no key is needed for it
  // to return.
  ReadMessages("ANNA", true);  // no key queued: it must not wait for one
  EXPECT_EQ(WindowText(4, 11, 11), std::string(11, ' '));

  headless::PushKey(key::Esc);
  // BERND has one unread message, so the overview opens and Esc closes it.
  ReadMessages("BERND", true);
  EXPECT_EQ(WindowText(16, 11, 27), "Sie haben 1 neue Nachricht.");
  EXPECT_EQ(headless::PendingKeys(), 0u);
}

TEST_F(ReadMessagesTest, MissingFileShowsNothingAndCreatesNothing) {
  ReadMessages("ANNA", false);
  EXPECT_FALSE(dos::FileExists(kFile));
  EXPECT_EQ(WindowText(4, 11, 11), std::string(11, ' '));
}

// Enter opens ANNA's only message, the second Enter returns to the overview, and Esc leaves. Only
// her record is marked read; BERND's stays unread, and the rest of her record, line5 included, is
// kept.
TEST_F(ReadMessagesTest, OpeningMarksReadAndTheOverviewCountsIt) {
  MessageRecord m = Message("ANNA", "Zeile eins");
  m.line5 = "Zeile fuenf";
  WriteRecords(kFile, std::vector<MessageRecord>{Message("BERND", "x"), m});
  headless::PushKey(key::Enter);  // open
  headless::PushKey(key::Enter);  // back to the overview
  headless::PushKey(key::Esc);
  ReadMessages("ANNA", false);
  EXPECT_EQ(WindowText(16, 11, 53), "Sie haben 0 neue Nachrichten und 1 gelesene Nachricht");
  EXPECT_EQ(WindowText(4, 13, 40), "01.03.2001 08.15(BERND) [<o>] Zeile eins");
  const auto all = ReadRecords<MessageRecord>(kFile);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].read, 0);
  EXPECT_EQ(all[1].read, 1);
  EXPECT_EQ(all[1].line5, "Zeile fuenf");

  headless::PushKey(key::Enter);
  headless::PushKeys("q");  // any other key leaves with the message on the screen
  ReadMessages("ANNA", false);
  EXPECT_EQ(WindowText(4, 13, 10), "Zeile eins");
  EXPECT_EQ(WindowText(4, 17, 11), "Zeile fuenf");
  EXPECT_EQ(WindowText(4, 18, 33), "Vom 01.03.2001 um 08.15 von BERND");
  EXPECT_EQ(WindowText(16, 11, 25), " F7=L\x94schen RETURN=zur\x81" "ck");
}

// Down selects ANNA's second message ("drei"), Enter opens it, F7 deletes it and Esc leaves the
// overview. The file is rewritten without it, BERND's message and the order are kept, and the
// scratch copy NBASE.TMP is gone afterwards.
TEST_F(ReadMessagesTest, DeletingKeepsTheOthersInOrder) {
  WriteRecords(kFile, std::vector<MessageRecord>{Message("ANNA", "eins"), Message("BERND", "zwei"),
                                                 Message("ANNA", "drei"), Message("ANNA", "vier")});
  // With a step of 50 hundredths each clock reading moves on, so the two-second pause can end
  // without a key.
  SetClock(10, 3, 2001, 9, 5, 50);  // the clock runs: the crossed-out box shows for two seconds
  headless::PushExtended(key::Down);
  headless::PushKey(key::Enter);
  headless::PushExtended(key::F7);
  headless::PushKey(key::Esc);
  ReadMessages("ANNA", false);
  const auto all = ReadRecords<MessageRecord>(kFile);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].line1, "eins");
  EXPECT_EQ(all[1].line1, "zwei");
  EXPECT_EQ(all[2].line1, "vier");
  for (const auto& m : all) EXPECT_EQ(m.deleted, 0);
  EXPECT_FALSE(dos::FileExists("NBASE.TMP"));
  // eins and vier remain unread for ANNA, hence two new messages.
  EXPECT_EQ(WindowText(16, 11, 29), "Sie haben 2 neue Nachrichten.");
  EXPECT_EQ(headless::PendingKeys(), 0u);
}

// No clock step is set here, so the pause after deleting can only end through the queued Esc.
// Deleting the only message leaves the file empty, and the overview then reports none.
TEST_F(ReadMessagesTest, DeletedPictureWaitsForAKeyAndLeavesIt) {
  WriteRecords(kFile, std::vector<MessageRecord>{Message("ANNA", "weg")});
  headless::PushKey(key::Enter);
  headless::PushExtended(key::F7);
  headless::PushKey(key::Esc);  // ends the pause at once, then answers the empty overview
  ReadMessages("ANNA", false);
  EXPECT_TRUE(ReadRecords<MessageRecord>(kFile).empty());
  EXPECT_EQ(WindowText(16, 11, 34), "Sie haben keine Nachrichten. <ESC>");
}

}  // namespace
}  // namespace verkado::newstest
