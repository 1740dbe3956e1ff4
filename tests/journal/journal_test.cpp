// The fiscal journal: the chain finds every change, removal, gap and cut;
// a damaged end gets a new segment and nothing is cut off; the check against
// the cash book finds changed, missing and silently cancelled bookings.
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <string>
#include <vector>

#include "common/cashbook.h"
#include "journal/entry.h"
#include "journal/journal_file.h"
#include "journal/verify.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/cash_booking.h"
#include "tests/support/fault_seam.h"
#include "tests/support/temp_dir.h"

namespace verkado::testing {
namespace {

using namespace journal;

// Fixed time, till and user; only the kind and data vary.
EntryInput Event(std::string kind, Data data = {}) { return {"2000-07-15T09:05:03", "K1", "Anna", kind, data}; }

// A journal of n entries made with the writer's own routine.
std::string Chain(int n) {
  // Each entry is START with nr=i, so a line's place can be found by its nr.
  std::string bytes;
  ChainHead head;
  for (int i = 0; i < n; ++i) {
    const std::string line = MakeEntryLine(head, Event("START", {{"nr", std::to_string(i)}}));
    head = HeadAfter(head, line);
    bytes += line;
  }
  return bytes;
}

// Each line keeps its '\n', so Join gives back the exact bytes.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t at = 0; at < bytes.size();) {
    const size_t nl = bytes.find('\n', at);
    out.push_back(bytes.substr(at, nl + 1 - at));
    at = nl + 1;
  }
  return out;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l;
  return s;
}

TEST(JournalFormat, HashIsSha256OverPreviousHashAndContent) {
  const std::string line = MakeEntryLine({}, Event("START", {{"programm", "Verkado"}}));
  // 66 is ';', 64 hex characters and '\n'.
  const std::string content = line.substr(0, line.size() - 66);  // without ";<64 hex>\n"
  EXPECT_EQ(content, "1;2000-07-15T09:05:03;K1;Anna;START;programm=Verkado");
  // With a default head, the hash input is 32 zero bytes followed by the content.
  std::string input(32, '\0');
  input += content;
  Hash expected{};
  SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), expected.data());
  // The hex sits between the last ';' and the newline.
  EXPECT_EQ(line.substr(line.size() - 65, 64), HexOf(expected));
}

TEST(JournalFormat, EscapedValuesAndListsReadBack) {
  // The value holds a space, the separators ';', '=', '/' and '%', a newline and a byte above 127;
  // all must survive Escape and JoinParts.
  const std::string odd = "a b;c=d/e%f\n\x84";
  const std::string line =
      MakeEntryLine({}, Event("VERKAUF", {{"bon", Escape(odd)}, {"b", JoinParts({"1/2000", odd, "3"})}}));
  const ScanResult r = ScanJournal(line, [&](const EntryView& e) {
    EXPECT_EQ(Value(e.data, "bon"), odd);
    const auto parts = SplitParts(RawValues(e.data, "b").at(0));
    EXPECT_EQ(parts, (std::vector<std::string>{"1/2000", odd, "3"}));
  });
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.entries, 1);
  // AmountText keeps the double's full digits rather than rounding to cents, and drops trailing
  // zeros, as 12.5 shows.
  EXPECT_EQ(AmountText(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(AmountText(12.5), "12.5");
}

// An edit of a valid five-line chain, with the kind and 1-based line of the first problem it must
// cause.
struct Tamper {
  const char* name;
  std::string (*apply)(std::vector<std::string>);
  ProblemKind kind;
  int64_t line;  // where it is reported
};

TEST(JournalScan, FindsEachKindOfTamperingAtItsPlace) {
  const Tamper cases[] = {
      {"changed value", [](std::vector<std::string> l) { l[2].replace(l[2].find("nr=2"), 4, "nr=7"); return Join(l); },
       ProblemKind::Changed, 3},
      {"entry removed", [](std::vector<std::string> l) { l.erase(l.begin() + 2); return Join(l); },
       ProblemKind::Gap, 3},
      {"entry repeated", [](std::vector<std::string> l) { l.insert(l.begin() + 2, l[1]); return Join(l); },
       ProblemKind::Repeated, 3},
      {"line overwritten", [](std::vector<std::string> l) { l[3] = "xxxx\n"; return Join(l); },
       ProblemKind::Damaged, 4},
      {"cut in the last entry", [](std::vector<std::string> l) { l[4].resize(20); return Join(l); },
       ProblemKind::Damaged, 5},
  };
  for (const Tamper& t : cases) {
    const ScanResult r = ScanJournal(t.apply(Lines(Chain(5))));
    ASSERT_FALSE(r.problems.empty()) << t.name;
    EXPECT_EQ(r.problems.front().kind, t.kind) << t.name;
    EXPECT_EQ(r.problems.front().line, t.line) << t.name;
  }
  // An untouched chain, and empty input, give no problems.
  EXPECT_TRUE(ScanJournal(Chain(5)).problems.empty());
  EXPECT_TRUE(ScanJournal("").problems.empty());
}

TEST(JournalScan, TailReadsTheHeadWithoutTheWholeFile) {
  const std::string bytes = Chain(50);
  const ScanResult whole = ScanJournal(bytes);
  // The last 300 bytes with their file offset are enough to recover head 50 and the same hash as a
  // full scan.
  const TailState tail = ScanTail(std::string_view(bytes).substr(bytes.size() - 300), int64_t(bytes.size()) - 300);
  ASSERT_TRUE(tail.complete);
  EXPECT_EQ(tail.head.seq, 50);
  EXPECT_EQ(tail.head.hash, whole.head.hash);
  EXPECT_FALSE(tail.damagedTail);
  // Thirty bytes hold no whole entry, so the head cannot be known.
  EXPECT_FALSE(ScanTail(std::string_view(bytes).substr(bytes.size() - 30), int64_t(bytes.size()) - 30).complete);
  // Dropping 5 bytes tears entry 50, so the head falls back to entry 49 and the tail is flagged.
  const TailState cut = ScanTail(bytes.substr(0, bytes.size() - 5), 0);
  EXPECT_TRUE(cut.damagedTail);
  EXPECT_EQ(cut.head.seq, 49);
}

class JournalFileTest : public ::testing::Test {
 protected:
  // The clock is fixed while each test runs and released afterwards.
  void SetUp() override { platform::testclock::Set({2000, 7, 15, 9, 5, 3, 7, 6}, 0); }
  void TearDown() override { platform::testclock::Release(); }
  TempDir dir_;
};

TEST_F(JournalFileTest, DamagedEndGetsASegmentAndKeepsItsBytes) {
  ASSERT_TRUE(AppendEntry(Event("START")));
  ASSERT_TRUE(AppendEntry(Event("ENDE")));
  std::string bytes = Slurp("FISKAL.JNL");
  // The second entry loses its last 10 bytes.
  const std::string cut = bytes.substr(0, bytes.size() - 10);  // a write cut short
  Spit("FISKAL.JNL", cut);
  const StartCheck c = CheckJournalEnd("Anna");
  EXPECT_TRUE(c.damaged);
  EXPECT_TRUE(c.segmentWritten);
  EXPECT_EQ(c.lastSeq, 1);
  // The break is reported where the first entry ends, the start of the torn one.
  EXPECT_EQ(c.breakOffset, static_cast<int64_t>(Lines(bytes)[0].size()));
  ASSERT_TRUE(AppendEntry(Event("START")));
  bytes = Slurp("FISKAL.JNL");
  // rfind at position 0 returns 0 only if the file still begins with the damaged bytes.
  EXPECT_EQ(bytes.rfind(cut, 0), 0u) << "nothing is cut off";
  const ScanResult r = ScanJournal(bytes);
  ASSERT_EQ(r.problems.size(), 1u);  // the break, and only it
  EXPECT_EQ(r.problems[0].kind, ProblemKind::Damaged);
  // The torn ENDE is not counted.
  EXPECT_EQ(r.entries, 3);  // START, SEGMENT, START
  EXPECT_EQ(r.head.seq, 3);
  // After the segment the end is whole again, so a second check finds no damage.
  EXPECT_FALSE(CheckJournalEnd("Anna").damaged);
}

TEST_F(JournalFileTest, PlannedEntryIsCompletedExactlyOnce) {
  ASSERT_TRUE(AppendEntry(Event("START")));
  // The entry is prepared but not written, so the file does not hold it yet.
  const auto plan = PlanEntry(Event("VERKAUF", {{"bon", "1"}}));
  ASSERT_TRUE(plan);
  EXPECT_EQ(StateOf(*plan), PlannedState::Missing);
  // Seventeen bytes of the planned line stand for a write torn by a crash.
  Spit("FISKAL.JNL", Slurp("FISKAL.JNL") + plan->line.substr(0, 17));  // torn by a crash
  EXPECT_EQ(StateOf(*plan), PlannedState::Partial);
  EXPECT_TRUE(WritePlannedRest(*plan));
  EXPECT_EQ(StateOf(*plan), PlannedState::Whole);
  // Nothing is left to write, so a second completion returns false.
  EXPECT_FALSE(WritePlannedRest(*plan));
  EXPECT_TRUE(ScanJournal(Slurp("FISKAL.JNL")).problems.empty()) << Slurp("FISKAL.JNL");
  EXPECT_EQ(ScanJournal(Slurp("FISKAL.JNL")).entries, 2);
}

TEST_F(JournalFileTest, EveryWriteIsFlushedAndAFailedOneReportsFailure) {
  ASSERT_TRUE(AppendEntry(Event("START")));
  faults::Start();
  ASSERT_TRUE(AppendEntry(Event("ENDE")));
  // The entry must survive a power cut made right after the append.
  faults::CutPower();
  faults::Stop();
  EXPECT_EQ(ScanJournal(Slurp("FISKAL.JNL")).entries, 2) << "the append was flushed";
  faults::Start();
  // The first write after Start fails, so the append returns false and the file keeps its 2
  // entries.
  faults::FailNth(dos::FileOp::Write, 1);
  EXPECT_FALSE(AppendEntry(Event("ENDE")));
  faults::Stop();
  EXPECT_EQ(ScanJournal(Slurp("FISKAL.JNL")).entries, 2);
}

TEST_F(JournalFileTest, TillIdComesFromTheSettingOrTheMachine) {
  EXPECT_FALSE(TillId().empty());
  // The value is read with its surrounding spaces trimmed.
  Spit("verkado.ini", "version=2.0\r\nkassenid= Kasse 3  \r\n");
  EXPECT_EQ(TillId(), "Kasse 3");
}

// ---- journal against cash book ----

CashBookRecord SoapBooking(int n, double amount, const std::string& receipt) {
  // A soap booking at rate 16.
  return CashBooking(n, amount, receipt, 16, "Seife");
}

std::string SaleLine(const ChainHead& head, const std::vector<CashBookRecord>& bookings) {
  // The receipt number comes from the first booking; each booking adds a "b" part with its number,
  // item 4711, its text, quantity 1, its amount as price and total, and rate 16.
  Data d{{"bon", bookings[0].receiptNumber}, {"datum", "15.07.2000"}, {"zeit", "09:05"}};
  for (const auto& b : bookings)
    d.emplace_back("b", JoinParts({b.bookingNumber, "4711", b.text, "1", AmountText(b.amount), AmountText(b.amount),
                                   "16"}));
  return MakeEntryLine(head, Event("VERKAUF", d));
}

struct ShopCase {
  const char* name;
  void (*change)(std::vector<CashBookRecord>& book, std::string& journal);
  FindingKind kind;
};

TEST(JournalVerify, HoldsEveryBookingAgainstItsEntry) {
  // Receipt R1 has two bookings and R2 one, in two chained entries.
  const std::vector<CashBookRecord> start = {SoapBooking(0, 2.5, "R1"), SoapBooking(1, 3.5, "R1"), SoapBooking(2, 9.99, "R2")};
  const std::string first = SaleLine({}, {start[0], start[1]});
  const std::string journal = first + SaleLine(HeadAfter({}, first), {start[2]});
  {
    const Verification v = VerifyJournal(journal, start);
    EXPECT_TRUE(v.Agrees());
    EXPECT_EQ(v.bookings, 3);
  }
  const ShopCase cases[] = {
      {"amount changed in the cash book", [](auto& b, auto&) { b[1].amount = 1.5; }, FindingKind::Differs},
      {"booking added to the cash book", [](auto& b, auto&) { b.push_back(SoapBooking(3, 1, "R9")); },
       FindingKind::NotInJournal},
      {"booking deleted from the cash book", [](auto& b, auto&) { b.pop_back(); }, FindingKind::EntryWithoutBooking},
      {"cancelled without an entry", [](auto& b, auto&) { MarkBookingCancelled(b[2]); },
       FindingKind::CancelledWithoutEntry},
      {"entry deleted from the journal",
       [](auto&, auto& j) { j.erase(0, j.find('\n') + 1); }, FindingKind::Chain},
  };
  for (const ShopCase& c : cases) {
    std::vector<CashBookRecord> book = start;
    std::string j = journal;
    c.change(book, j);
    const Verification v = VerifyJournal(j, book);
    ASSERT_FALSE(v.Agrees()) << c.name;
    EXPECT_EQ(v.findings.front().kind, c.kind) << c.name;
  }
}

TEST(JournalVerify, ACancellationWithItsEntryAgrees) {
  std::vector<CashBookRecord> book = {SoapBooking(0, 2.5, "R1")};
  const std::string sale = SaleLine({}, book);
  const std::string cancel =
      MakeEntryLine(HeadAfter({}, sale), Event("BELEGSTORNO", {{"bon", "R1"}, {"b", JoinParts({book[0].bookingNumber, "2.5"})}}));
  // A cancellation entry whose booking is not marked disagrees; once the booking is marked, the
  // pair agrees; a marked booking without the entry disagrees again.
  EXPECT_EQ(VerifyJournal(sale + cancel, book).findings.at(0).kind, FindingKind::CancellationNotMarked);
  MarkBookingCancelled(book[0]);
  EXPECT_TRUE(VerifyJournal(sale + cancel, book).Agrees());
  EXPECT_EQ(VerifyJournal(sale, book).findings.at(0).kind, FindingKind::CancelledWithoutEntry);
}

}  // namespace
}  // namespace verkado::testing
