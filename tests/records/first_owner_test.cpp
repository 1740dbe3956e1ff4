// A new shop's first owner: record 0 of a missing or empty user list,
// owner-only and flushed; a list with users is never touched; a failing
// disk never reports an owner that is not there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "common/filenames.h"
#include "common/records.h"
#include "common/users.h"
#include "tests/support/fault_seam.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace verkado;
using verkado::testing::Slurp;
using verkado::testing::Spit;
using verkado::testing::TempDir;
namespace faults = verkado::testing::faults;

// The owner written in most cases below. Its code is checked again on disk, both field by field
// and through UserCodeMatches.
const FirstOwner kOwner{"Anna", "Meier", "4711"};

// Reads the user list straight from the file, past any open handle, and decodes it one whole
// record of UserRecord::kSize at a time. A torn tail shorter than one record is dropped here, so
// the power-cut test checks the byte count on its own.
std::vector<UserRecord> UsersOnDisk() {
  std::vector<UserRecord> users;
  const std::string bytes = Slurp("USRDAT.SDB");
  for (size_t at = 0; at + UserRecord::kSize <= bytes.size(); at += UserRecord::kSize) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    users.push_back(Decode<UserRecord>(std::span<const uint8_t>(data, UserRecord::kSize)));
  }
  return users;
}

// Returns the nine permission bits, or -1 when stat fails, so a missing file never matches a mode
// such as 0600.
int Mode(const char* name) {
  struct stat st {};
  return ::stat(name, &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(FirstOwner, BecomesTheMasterOfAMissingOrEmptyListOwnerOnly) {
  // The same checks run with no user file and with an empty file made readable by others. In both
  // cases the file must end at 0600, so an existing 0644 list loses its wider bits.
  for (const bool emptyFileThere : {false, true}) {
    SCOPED_TRACE(emptyFileThere ? "empty readable list" : "no list");
    TempDir dir;
    if (emptyFileThere) {
      Spit("USRDAT.SDB", "");
      ::chmod("USRDAT.SDB", 0644);
    }
    ASSERT_EQ(WriteFirstOwner(kOwner), FirstOwnerResult::Written);
    // The user file is closed before the raw read, so the check sees what reached the file rather
    // than what an open handle still holds.
    CloseUserFile();
    const std::vector<UserRecord> users = UsersOnDisk();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].number, "0");
    EXPECT_EQ(users[0].firstName, "Anna");
    EXPECT_EQ(users[0].name, "Meier");
    EXPECT_EQ(users[0].code, "4711");
    EXPECT_TRUE(UserCodeMatches(users[0], "4711"));
    EXPECT_EQ(Mode("USRDAT.SDB"), 0600);
    // The shop log must hold a line with the record number field 000 and the owner's last name. On
    // failure the whole log is printed.
    EXPECT_NE(Slurp("SHOPLOG.TXT").find(";000;Inhaber angelegt;Meier;"), std::string::npos) << Slurp("SHOPLOG.TXT");
  }
}

TEST(FirstOwner, AListWithUsersStaysAsItIs) {
  TempDir dir;
  ASSERT_EQ(WriteFirstOwner(kOwner), FirstOwnerResult::Written);
  CloseUserFile();
  const std::string before = Slurp("USRDAT.SDB");
  // A second owner is refused with UsersExist once a record is there, and the file stays byte for
  // byte the same.
  EXPECT_EQ(WriteFirstOwner(FirstOwner{"Eva", "Fremd", "1"}), FirstOwnerResult::UsersExist);
  CloseUserFile();
  EXPECT_EQ(Slurp("USRDAT.SDB"), before);
}

TEST(FirstOwner, InvalidOwnersWriteNothing) {
  struct Case { const char* why; FirstOwner owner; };
  // Each case breaks exactly one rule: an empty name or code, a length one past a limit, or a
  // control character in a field.
  const Case cases[] = {
      {"no name", {"Anna", "", "4711"}},
      {"no code", {"Anna", "Meier", ""}},
      {"code of 11", {"Anna", "Meier", "12345678901"}},
      {"name of 21", {"Anna", std::string(21, 'M'), "4711"}},
      {"Esc in the code", {"Anna", "Meier", "47\x1b"}},
      {"line end in the name", {"Anna", "Mei\ner", "4711"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    EXPECT_EQ(WriteFirstOwner(c.owner), FirstOwnerResult::Invalid);
    // An invalid owner must not even create the user file.
    EXPECT_FALSE(dos::FileExists("USRDAT.SDB"));
  }
}

// Every write failing in turn, and a power cut at every step: an owner
// reported as written is on disk whole; otherwise the list is empty (a
// second try then works) and never holds a torn record.
TEST(FirstOwner, AFailingDiskNeverReportsAnOwnerThatIsNotThere) {
  // Cuts the power at each of the first twelve fault-seam steps. A PowerCut thrown during the
  // write is swallowed and leaves the result at Failed, so only a returned Written demands a full
  // record on disk.
  for (int step = 1; step <= 12; ++step) {
    SCOPED_TRACE("cut at step " + std::to_string(step));
    TempDir dir;
    faults::Start();
    faults::CutAtStep(step);
    FirstOwnerResult result = FirstOwnerResult::Failed;
    try {
      result = WriteFirstOwner(kOwner);
    } catch (const faults::PowerCut&) {
    }
    // The open handle is replaced by a fresh RecordFile instead of going through CloseUserFile, so
    // the file is checked as the cut left it.
    UserFile() = dos::RecordFile();
    faults::CutPower();
    faults::Stop();
    const std::vector<UserRecord> users = UsersOnDisk();
    if (result == FirstOwnerResult::Written) {
      ASSERT_EQ(users.size(), 1u);
      EXPECT_EQ(users[0].code, "4711");
    }
    // Whatever step the cut hit, the file length stays a whole number of records.
    EXPECT_EQ(Slurp("USRDAT.SDB").size() % UserRecord::kSize, 0u);
    // A list left empty must take the owner on a second try, so a cut never blocks a retry.
    if (users.empty()) {
      EXPECT_EQ(WriteFirstOwner(kOwner), FirstOwnerResult::Written);
    }
    CloseUserFile();
  }
  // Here each listed operation fails once, on its first use, instead of losing power. A failing
  // directory flush counts too: none of these may return Written.
  for (const dos::FileOp op : {dos::FileOp::Create, dos::FileOp::Write, dos::FileOp::Flush, dos::FileOp::FlushDir}) {
    SCOPED_TRACE(static_cast<int>(op));
    TempDir dir;
    faults::Start();
    faults::FailNth(op, 1);
    const FirstOwnerResult result = WriteFirstOwner(kOwner);
    faults::Stop();
    UserFile() = dos::RecordFile();
    EXPECT_NE(result, FirstOwnerResult::Written);
  }
}

}  // namespace
