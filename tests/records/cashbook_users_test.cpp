// Cash-book booking and cancellation, user lookups, the turnover file and
// the HH:MM:SS arithmetic.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/basket.h"
#include "common/cashbook.h"
#include "common/users.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "tests/support/book_sale.h"
#include "tests/support/shop_files.h"
#include "tests/support/temp_dir.h"

namespace verkado {
namespace {

using verkado::testing::Slurp;
using verkado::testing::TempDir;
namespace fs = std::filesystem;

// Each test gets a fresh directory; SetClock pins the test clock to 09:05:03 on the given date,
// with 7 in the last field.
struct ClockedDir : ::testing::Test {
  TempDir dir;
  void SetClock(int year, int month = 7, int day = 15) {
    platform::testclock::Set({year, month, day, 9, 5, 3, 7});
  }
  void TearDown() override {
    // TearDown releases the clock and closes whichever of the shared basket, user and turnover
    // files a test left open.
    platform::testclock::Release();
    for (dos::RecordFile* f : {&BasketFile(), &UserFile(), &TurnoverFile()})
      if (f->IsOpen()) f->Close();
  }
};

std::vector<CashBookRecord> Bookings() { return testing::ReadRecords<CashBookRecord>("CBASE2.SDB"); }

// Book appends a record that holds only a booking number, creating CBASE2.SDB on first use, so a
// test can seed the number that a sale continues from.
void Book(const std::string& bookingNumber) {
  dos::RecordFile f;
  if (!f.Open("CBASE2.SDB", CashBookRecord::kSize)) {
    ASSERT_TRUE(f.Create("CBASE2.SDB", CashBookRecord::kSize));
  }
  CashBookRecord r;
  r.bookingNumber = bookingNumber;
  f.Append(Encode(r));
}

// Names are inserted oldest first with quantities 1, 2, 3 and so on, each at 2.5 and VAT rate 7,
// so line n has the total 2.5 × n.
void Basket(const std::vector<std::string>& namesOldestFirst) {
  ASSERT_TRUE(StartBasket());
  int16_t q = 1;
  for (const std::string& n : namesOldestFirst) {
    BasketRecord b;
    b.name = n;
    b.quantity = q;
    b.vatRate = 7;
    b.unitPrice = 2.5;
    b.lineTotal = 2.5 * q++;
    ASSERT_TRUE(InsertBasketLine(b));
  }
  BasketFile().Close();  // the caller's handle is closed while booking
}

TEST(ReceiptNumber, MadeFromTheMoment) {
  platform::testclock::Set({2000, 3, 2, 9, 5, 3, 7});
  // The stamp lists the moment's fields from last to first, two digits each and a four-digit year:
  // 07, 03, 05, 09, 02, 03, then 2000.
  EXPECT_EQ(MakeReceiptNumber(), "0703050902032000");
  platform::testclock::Release();
  // MomentStamp takes the moment directly: its last field, 40, leads the stamp and the year 2001
  // ends it.
  EXPECT_EQ(MomentStamp({2001, 3, 1, 9, 5, 3, 40}), "4003050901032001");
}

TEST(BookingSequence, FirstEightCharactersAsNumber) {
  struct Case { const char* text; int32_t n; };
  // Only the first eight characters count, and only when all of them are digits: 0000004a gives 0,
  // and so does 12/2000, which has a slash among them.
  for (const Case c : {Case{"00000041/2000", 41}, {"99999999/2000", 99999999}, {"0000004a/2000", 0},
                       {"", 0}, {"12/2000", 0}})
    EXPECT_EQ(BookingSequence(c.text), c.n) << c.text;
}

TEST_F(ClockedDir, FirstBookingEver) {
  SetClock(2000);
  Basket({"Brot"});
  // With no cash book yet, the first number is 00000000 plus the clock's year, and the time keeps
  // hours and minutes but drops the seconds.
  ASSERT_TRUE(testing::BookSale("MEIER", "0703050915072000"));
  const auto b = Bookings();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].bookingNumber, "00000000/2000");
  EXPECT_EQ(b[0].text, "Brot");
  EXPECT_EQ(b[0].sign, "MEIER");
  EXPECT_EQ(b[0].date, "15.07.2000");
  EXPECT_EQ(b[0].time, "09:05");
  EXPECT_EQ(b[0].receiptNumber, "0703050915072000");
  EXPECT_EQ(b[0].amount, 2.5);
  EXPECT_EQ(b[0].vatRate, 7);
}

TEST_F(ClockedDir, NumbersContinueNewestLineFirst) {
  SetClock(2000);
  // Seeds the cash book with booking 41 of 2000, so this sale continues from 42.
  Book("00000041/2000");
  Basket({"eins", "zwei", "drei"});
  ASSERT_TRUE(testing::BookSale("MEIER", "R"));
  const auto b = Bookings();
  ASSERT_EQ(b.size(), 4u);
  const char* numbers[] = {"00000042/2000", "00000043/2000", "00000044/2000"};
  const char* texts[] = {"drei", "zwei", "eins"};
  // Lines are booked newest first, so drei, the third line inserted, with quantity 3 and total
  // 7.5, takes number 42.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b[i + 1].bookingNumber, numbers[i]);
    EXPECT_EQ(b[i + 1].text, texts[i]);
    EXPECT_EQ(b[i + 1].receiptNumber, "R");
    EXPECT_EQ(b[i + 1].time, "09:05");
  }
  EXPECT_EQ(b[1].quantity, 3);
  EXPECT_EQ(b[1].amount, 7.5);
}

TEST_F(ClockedDir, YearChangeAndEarlyClock) {
  struct Case { const char* last; int year; const char* expected; };
  // A new year starts again at 0 and the same year continues; a clock year before 1999 books into
  // 1999 and continues a 1999 number; an unreadable last number starts over in the clock's year.
  const Case cases[] = {
      {"00000044/2000", 2001, "00000000/2001"},
      {"00000044/2000", 2000, "00000045/2000"},
      {nullptr, 1995, "00000000/1999"},
      {"00000007/1999", 1995, "00000008/1999"},
      {"kaputt", 2000, "00000000/2000"},  // no year to continue
  };
  for (const Case& c : cases) {
    // Each case starts from an empty cash book or from just the one seeded record.
    fs::remove("CBASE2.SDB");
    if (c.last != nullptr) Book(c.last);
    SetClock(c.year);
    Basket({"x"});
    ASSERT_TRUE(testing::BookSale("A", "R"));
    EXPECT_EQ(Bookings().back().bookingNumber, c.expected) << (c.last ? c.last : "new");
  }
  // The last case ran with the clock at 2000, as the date of the final booking shows.
  EXPECT_EQ(Bookings().back().date, "15.07.2000");
}

TEST_F(ClockedDir, CancelledMarkerLinesAreNotBooked) {
  SetClock(2000);
  Basket({"a", "b", "c"});
  // Basket closed the file, so it is opened again to mark index 1, which is b because lines are
  // stored newest first.
  ASSERT_TRUE(BasketFile().Open("warenkrb.tmp", 68));
  MarkLineCancelled(1);
  BasketFile().Close();
  ASSERT_TRUE(testing::BookSale("A", "R"));
  const auto b = Bookings();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].text, "c");
  EXPECT_EQ(b[1].text, "a");
  // The marker line takes no booking number: a gets 00000001 straight after c's 00000000.
  EXPECT_EQ(b[1].bookingNumber, "00000001/2000");
}

TEST_F(ClockedDir, CashBookNotCreatable) {
  SetClock(2000);
  Basket({"a"});
  // A directory at CBASE2.SDB makes the cash book impossible to open or create.
  fs::create_directory("CBASE2.SDB");
  platform::headless::Reset();
  EXPECT_FALSE(testing::BookSale("A", "R"));
  EXPECT_EQ(platform::RowText(2), std::string(80, ' '));  // the cash book's unit says nothing itself
  EXPECT_TRUE(Bookings().empty());
}

TEST(CancelBooking, MarksAmountSignAndText) {
  CashBookRecord r;
  r.amount = 12.5;
  r.sign = "MEIER";
  r.text = "Brot";
  r.bookingNumber = "00000001/2000";
  // Cancelling zeroes the amount, appends (BELEGSTORNO) to the sign and puts # in front of the
  // text; the booking number stays as it was.
  MarkBookingCancelled(r);
  EXPECT_EQ(r.amount, 0.0);
  EXPECT_EQ(r.sign, "MEIER(BELEGSTORNO)");
  EXPECT_EQ(r.text, "#Brot");
  MarkBookingCancelled(r);
  // The sign holds 20 characters, so after the 18 of MEIER(BELEGSTORNO) a second mark keeps only
  // "(B" of the suffix.
  EXPECT_EQ(r.sign, "MEIER(BELEGSTORNO)(B");
  EXPECT_EQ(r.text, "##Brot");
  EXPECT_EQ(r.bookingNumber, "00000001/2000");
  r.text = std::string(30, 't');
  MarkBookingCancelled(r);
  // A full 30-character text loses its last character to make room for the #.
  EXPECT_EQ(r.text, "#" + std::string(29, 't'));
}

TEST_F(ClockedDir, CancelBookingInPlace) {
  Book("00000000/2000");
  Book("00000001/2000");
  dos::RecordFile f;
  ASSERT_TRUE(f.Open("cbase2.sdb", CashBookRecord::kSize));
  // The file overload rewrites record 1 in place; record 0 keeps its empty sign.
  MarkBookingCancelled(f, 1);
  f.Close();
  const auto b = Bookings();
  EXPECT_EQ(b[0].sign, "");
  EXPECT_EQ(b[1].sign, "(BELEGSTORNO)");
  // An empty text becomes just #.
  EXPECT_EQ(b[1].text, "#");
}

// ---- users ----

UserRecord User(const std::string& number, const std::string& name, const std::string& code) {
  UserRecord u;
  u.number = number;
  u.name = name;
  u.code = code;
  return u;
}

TEST(Users, NamesAndCodesCompareUpperCased) {
  EXPECT_TRUE(UserNameMatches(User("0", "meier", "x"), "MEIER"));
  // Upper-casing changes only the ASCII letters: the stored byte 0x81 does not become 0x9a, so
  // this pair does not match.
  EXPECT_FALSE(UserNameMatches(User("0", "m\x81ller", "x"), "M\x9aLLER"));
  struct Case { const char* stored; const char* typed; bool match; };
  // A code has to match over its full length, and an empty stored code matches nothing, not even
  // an empty entry.
  for (const Case c : {Case{"abc", "ABC", true}, {"abc", "abcd", false}, {"abc", "ab", false},
                       {"", "", false}, {"abc", "", false}, {"\x84x", "\x84X", true}})
    EXPECT_EQ(UserCodeMatches(User("0", "n", c.stored), c.typed), c.match) << c.stored << "/" << c.typed;
}

TEST_F(ClockedDir, UserFileCreatedPrivateAndSearched) {
  bool created = false;
  // created reports whether this call made a new file; in an empty directory the first open has to
  // create one.
  ASSERT_TRUE(OpenUserFile(created));
  EXPECT_TRUE(created);
  struct stat st {};
  ASSERT_EQ(stat("USRDAT.SDB", &st), 0);
  // The new user file can be read and written by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  UserFile().Append(Encode(User("0", "Chef", "1")));
  UserFile().Append(Encode(User("1", "meier", "2")));
  // FindUserByName returns the index of the first record whose name matches after upper-casing,
  // here 1, or -1 when none does.
  EXPECT_EQ(FindUserByName(UserFile(), "MEIER"), 1);
  EXPECT_EQ(FindUserByName(UserFile(), "schulz"), -1);
  UserFile().Close();
  ASSERT_TRUE(OpenUserFile(created));
  // The second open finds the existing file and leaves created false.
  EXPECT_FALSE(created);
}

TEST_F(ClockedDir, TimeFileOpenedOrCreated) {
  dos::RecordFile t;
  // OpenTimeFile creates TBASE.SDB when it is missing, with 301-byte records.
  ASSERT_TRUE(OpenTimeFile(t));
  EXPECT_TRUE(fs::exists("TBASE.SDB"));
  EXPECT_EQ(t.RecordSize(), 301u);
}

std::vector<UserTurnoverRecord> Turnovers() {
  dos::RecordFile f;
  std::vector<UserTurnoverRecord> out;
  // An empty list comes back when the turnover file cannot be opened.
  if (!f.Open("USERX1.SDB", UserTurnoverRecord::kSize)) return out;
  std::array<uint8_t, UserTurnoverRecord::kSize> b{};
  for (int64_t i = 0; i < f.Count(); ++i) {
    f.Read(i, b);
    out.push_back(Decode<UserTurnoverRecord>(b));
  }
  return out;
}

TEST_F(ClockedDir, TurnoverFileBuiltFromTheUsersAndTotalsPerDay) {
  SetClock(2000, 7, 15);
  bool created = false;
  ASSERT_TRUE(OpenUserFile(created));
  for (const char* n : {"0", "1", "2"}) UserFile().Append(Encode(User(n, "u", "c")));
  // The first sale builds USERX1.SDB with one record per user, in user-file order and dated today,
  // then adds the sale to user 1's record.
  AddSaleToTurnover(10.5, "1");
  AddSaleToTurnover(2.25, "1");
  auto t = Turnovers();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].userNumber, "0");
  EXPECT_EQ(t[0].turnover, 0.0);
  EXPECT_EQ(t[0].date, "15.07.2000");
  // 10.5 + 2.25 = 12.75, spread over two sales.
  EXPECT_EQ(t[1].turnover, 12.75);
  EXPECT_EQ(t[1].salesCount, 2);
  // AddSaleToTurnover closes the turnover file again after each sale.
  EXPECT_FALSE(TurnoverFile().IsOpen());
  SetClock(2000, 7, 16);  // a new day starts the totals afresh
  AddSaleToTurnover(4, "1");
  t = Turnovers();
  // Only the record that takes the sale moves to the new date and restarts its totals; user 2's
  // record keeps 15.07.2000.
  EXPECT_EQ(t[1].date, "16.07.2000");
  EXPECT_EQ(t[1].turnover, 4.0);
  EXPECT_EQ(t[1].salesCount, 1);
  EXPECT_EQ(t[2].date, "15.07.2000");
  AddSaleToTurnover(4, "7");  // no record: nothing changes
  EXPECT_EQ(Turnovers().size(), 3u);
}

TEST_F(ClockedDir, TurnoverFileNotCreatable) {
  bool created = false;
  ASSERT_TRUE(OpenUserFile(created));
  fs::create_directory("USERX1.SDB");
  platform::headless::Reset();
  // EnsureTurnoverFile reports failure in its result and hands the message text to the caller.
  const TurnoverOpening opening = EnsureTurnoverFile();
  EXPECT_FALSE(opening);
  EXPECT_EQ(opening.failure, "FEHLER: Umsatzanalyse (1)");
  EXPECT_EQ(platform::RowText(2), std::string(80, ' '));  // the caller says it
}

TEST(TimeTexts, Arithmetic) {
  struct Parse { const char* text; int32_t seconds; };
  // Each part is read on its own: a part that is not a number counts 0 (xx:01:02 gives 62),
  // missing parts count 0 (12:34 gives 45240), a leading space is allowed, hours may pass 99, and
  // large totals stop at 2147483647.
  for (const Parse p : {Parse{"", 0}, {"08:00:00", 28800}, {"17:30:15", 63015}, {"xx:01:02", 62},
                        {"150:00:00", 540000}, {"596523:00:00", 2147482800}, {"999999:00:00", 2147483647}, {"09:05", 32700},
                        {"12:34:5", 45245}, {" 8:00:00", 28800}, {"8:0:0", 28800}, {"08: 5:03", 29103},
                        {"1x:00:07", 7}, {"12:34", 45240}, {"12", 43200}})
    EXPECT_EQ(ParseTime(p.text), p.seconds) << p.text;
  struct Format { int32_t seconds; const char* text; };
  // Each part is padded to two digits, the hours widen past 99, and a negative duration shows as
  // 00:00:00.
  for (const Format f : {Format{0, "00:00:00"}, {25509, "07:05:09"}, {360005, "100:00:05"}, {-5, "00:00:00"}})
    EXPECT_EQ(FormatDuration(f.seconds), f.text) << f.seconds;
  // AddLoginPeriod adds end minus start to the running sum: 17:30:15 − 08:00:00 = 09:30:15, added
  // to 00:00:00.
  EXPECT_EQ(AddLoginPeriod("08:00:00", "17:30:15", "00:00:00"), "09:30:15");
  EXPECT_EQ(AddLoginPeriod("19:00:00", "21:00:00", "09:30:15"), "11:30:15");
  // An end earlier than the start adds nothing to the sum.
  EXPECT_EQ(AddLoginPeriod("19:00:00", "18:00:00", "00:00:00"), "00:00:00");
  EXPECT_EQ(AddTimes("08:00:05", "01:00:00"), "09:00:05");
  EXPECT_EQ(AddTimes("150:00:00", "08:00:05"), "158:00:05");  // monthly sums pass 99 hours
}

}  // namespace
}  // namespace verkado
