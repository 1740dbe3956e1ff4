// Messages: the stamp of a new message, appending, deleting, and deleting
// interrupted by a crash at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/filenames.h"
#include "common/messages.h"
#include "platform/clock.h"
#include "tests/data/tempshop.h"

namespace verkado {
namespace {

using testing::TempShop;

// line1 is "Nachricht " plus the id, which the kill test reads back from offset 10, and line5 is
// 70 copies of a letter chosen by id mod 26; every other field is fixed, so a record can be
// rebuilt from its id.
MessageRecord Message(int id) {
  MessageRecord m;
  m.sender = "MEIER";
  m.recipient = "SCHULZ";
  m.date = "01.03.2001";
  m.time = "09.05";
  m.line1 = "Nachricht " + std::to_string(id);
  m.line5 = std::string(70, static_cast<char>('a' + id % 26));
  return m;
}

std::vector<MessageRecord> AllMessages(dos::RecordFile& f) {
  std::vector<MessageRecord> all;
  std::array<uint8_t, MessageRecord::kSize> bytes{};
  for (int64_t i = 0; i < f.Count(); ++i) {
    f.Read(i, bytes);
    all.push_back(Decode<MessageRecord>(bytes));
  }
  return all;
}

// At 09:05:33 the time keeps only the hours and minutes, joined by a dot. The recipient is
// upper-cased, with byte 0x81 left as it is, and cut from 19 to 15 characters.
TEST(Messages, NewMessageIsStampedWithDateAndDottedTime) {
  platform::testclock::Set({2001, 3, 1, 9, 5, 33, 0});
  const MessageRecord m = NewMessage("MEIER", "schulz-m\x81ller-lang", {"Hallo", "", "", "", "x"});
  platform::testclock::Release();
  EXPECT_EQ(m.date, "01.03.2001");
  EXPECT_EQ(m.time, "09.05");
  EXPECT_EQ(m.recipient, "SCHULZ-M\x81LLER-L");
  EXPECT_EQ(m.sender, "MEIER");
  EXPECT_EQ(m.reserved, "");
  EXPECT_EQ(m.read, 0);
  EXPECT_EQ(m.deleted, 0);
  EXPECT_EQ(m.line1, "Hallo");
  EXPECT_EQ(m.line5, "x");
}

// No handle is passed; the first append creates the messages file.
TEST(Messages, AppendCreatesTheFileAndKeepsTheOrder) {
  TempShop shop;
  for (int id = 0; id < 3; ++id) ASSERT_TRUE(AppendMessage(Message(id)));
  dos::RecordFile f;
  ASSERT_TRUE(f.Open(files::kMessages, MessageRecord::kSize));
  const auto all = AllMessages(f);
  ASSERT_EQ(all.size(), 3u);
  for (int id = 0; id < 3; ++id) EXPECT_EQ(all[id].line1, Message(id).line1);
}

// Removing index 1 leaves 0, 2 and 3 with every deleted flag at 0, so a deletion removes the
// record rather than marking it; three more deletions empty the file and leave no NBASE.TMP.
TEST(Messages, DeletingLeavesTheOthersInOrder) {
  TempShop shop;
  for (int id = 0; id < 4; ++id) ASSERT_TRUE(AppendMessage(Message(id)));
  dos::RecordFile f;
  ASSERT_TRUE(f.Open(files::kMessages, MessageRecord::kSize));
  ASSERT_TRUE(DeleteMessage(f, 1));
  auto all = AllMessages(f);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].line1, "Nachricht 0");
  EXPECT_EQ(all[1].line1, "Nachricht 2");
  EXPECT_EQ(all[2].line1, "Nachricht 3");
  for (const auto& m : all) EXPECT_EQ(m.deleted, 0);
  ASSERT_TRUE(DeleteMessage(f, 2));
  ASSERT_TRUE(DeleteMessage(f, 0));
  ASSERT_TRUE(DeleteMessage(f, 0));
  EXPECT_EQ(f.Count(), 0);
  EXPECT_FALSE(std::filesystem::exists("NBASE.TMP"));
  // Still open on the real file.
  ASSERT_TRUE(AppendMessage(Message(9)));
  EXPECT_EQ(f.Count(), 1);
}

// A directory at the scratch name stops the deletion, which reports false and leaves both messages
// as they were.
TEST(Messages, NoScratchFileMeansNoChange) {
  TempShop shop;
  for (int id = 0; id < 2; ++id) ASSERT_TRUE(AppendMessage(Message(id)));
  std::filesystem::create_directory("NBASE.TMP");
  dos::RecordFile f;
  ASSERT_TRUE(f.Open(files::kMessages, MessageRecord::kSize));
  EXPECT_FALSE(DeleteMessage(f, 0));
  EXPECT_EQ(f.Count(), 2);
  EXPECT_EQ(AllMessages(f)[1].line1, "Nachricht 1");
}

// A child deletes and appends messages; it is killed at random moments.
// Every time the file must be there, whole, with only whole messages that
// were written, each once. A message marked by an interrupted deletion may
// stay (it goes with the next deletion).
TEST(Messages, AKilledDeletionLeavesAWholeFile) {
  TempShop shop;
  std::mt19937 random(1234);
  int nextId = 0;
  for (; nextId < 8; ++nextId) ASSERT_TRUE(AppendMessage(Message(nextId)));
  for (int round = 0; round < 40; ++round) {
    // Each child uses 900 ids starting at 1000 × (round + 1), so an id never repeats across
    // rounds.
    const int firstId = 1000 * (round + 1);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dos::RecordFile f;
      if (!f.Open(files::kMessages, MessageRecord::kSize)) _exit(2);
      // The child keeps 4 or 5 messages: it appends while there are fewer than 4 and otherwise
      // deletes an index picked by its own generator, seeded with the round.
      std::mt19937 r(static_cast<unsigned>(round));
      for (int id = firstId; id < firstId + 900; ++id) {
        if (f.Count() < 4) AppendMessage(Message(id));
        else DeleteMessage(f, static_cast<int64_t>(r() % f.Count()));
      }
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(std::filesystem::exists("NBASE.SDB")) << "round " << round;
    ASSERT_EQ(std::filesystem::file_size("NBASE.SDB") % MessageRecord::kSize, 0u) << round;
    dos::RecordFile f;
    ASSERT_TRUE(f.Open(files::kMessages, MessageRecord::kSize));
    std::set<std::string> seen;
    for (MessageRecord m : AllMessages(f)) {
      // Only the deleted flag may differ from the written message, and it is at most 1; it is
      // cleared before the bytes are compared, and each line1 may appear only once.
      ASSERT_LE(m.deleted, 1);
      const int id = std::stoi(m.line1.substr(10));
      m.deleted = 0;
      EXPECT_EQ(Encode(m), Encode(Message(id))) << "round " << round << " id " << id;
      EXPECT_TRUE(seen.insert(m.line1).second) << "twice: " << m.line1;
    }
  }
}

}  // namespace
}  // namespace verkado
