// BUCHWAND: old bookings carried over byte for byte, the receipt number
// added, the target replaced whole, and failures leaving it untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/program.h"
#include "common/real48.h"
#include "common/records.h"
#include "converter/buchwand_screen.h"
#include "converter/convert.h"
#include "platform/console.h"
#include "platform/shop_lock.h"
#include "tests/support/temp_dir.h"

namespace verkado {
namespace {

using testing::Slurp;
using testing::Spit;

const std::string kZeros16 = std::string(1, '\x10') + std::string(16, '0');

std::string OldBooking(double amount, std::string_view text) {
  LegacyCashBookRecord r;
  r.bookingNumber = "00000041/2000";
  r.amount = amount;
  r.vatRate = 16;
  r.quantity = -2;
  r.text = std::string(text);
  r.sign = "MEIER";
  r.date = "15.07.2000";
  r.time = "09:05";
  const auto bytes = Encode(r);
  return {bytes.begin(), bytes.end()};
}

class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::headless::Reset(); }
  testing::TempDir dir;
};

TEST_F(ConverterTest, OneRecordGetsTheZeroReceiptNumber) {
  const std::string old = OldBooking(12.98, "Apfel klar");
  Spit("CBASE.SDB", old);
  int64_t n = -1;
  ASSERT_EQ(ConvertCashBook(&n), ConvertResult::Done);
  EXPECT_EQ(n, 1);
  const std::string now = Slurp("CBASE2.SDB");
  ASSERT_EQ(now.size(), 110u);
  EXPECT_EQ(now, old + kZeros16);
  const auto rec = Decode<CashBookRecord>(
      std::span(reinterpret_cast<const uint8_t*>(now.data()), now.size()));
  EXPECT_EQ(rec.receiptNumber, "0000000000000000");
  EXPECT_EQ(rec.text, "Apfel klar");
  EXPECT_EQ(rec.quantity, -2);
  EXPECT_FALSE(std::filesystem::exists("CBASE2.TMP"));
}

TEST_F(ConverterTest, EmptyOldFileGivesEmptyCashBook) {
  Spit("CBASE.SDB", "");
  Spit("CBASE2.SDB", OldBooking(1, "x") + kZeros16);
  ASSERT_EQ(ConvertCashBook(), ConvertResult::Done);
  EXPECT_TRUE(std::filesystem::exists("CBASE2.SDB"));
  EXPECT_EQ(Slurp("CBASE2.SDB"), "");
}

// Amounts and the undefined bytes behind texts are copied, not re-encoded:
// zero, negative, an exponent byte of 0 over a non-zero mantissa and
// leftovers after a short text all arrive unchanged.
TEST_F(ConverterTest, EveryByteComesAcrossUnchanged) {
  std::string old = OldBooking(0, "A") + OldBooking(-3.5, "Storno") +
                    OldBooking(-0.01, "Cent") + OldBooking(1e-30, "tiny");
  std::string odd = OldBooking(7, "x");
  odd[14] = 0;                          // exponent 0: the value 0 ...
  odd[15] = '\x5a';                     // ... with bytes left in the mantissa
  odd[19] = '\x80';                     // and the sign bit set: a negative zero
  odd[26] = 'Q';                        // garbage after the one-character text
  odd[55] = static_cast<char>(200);     // a length byte beyond the field
  old += odd;
  Spit("CBASE.SDB", old + "tail");      // a broken last record is not carried over
  ASSERT_EQ(ConvertCashBook(), ConvertResult::Done);
  const std::string now = Slurp("CBASE2.SDB");
  ASSERT_EQ(now.size(), 5 * 110u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(now.substr(i * 110, 93), old.substr(i * 93, 93)) << "record " << i;
    EXPECT_EQ(now.substr(i * 110 + 93, 17), kZeros16) << "record " << i;
  }
}

TEST_F(ConverterTest, SecondRunReplacesBookingsMadeInTheMeantime) {
  Spit("CBASE.SDB", OldBooking(1, "a") + OldBooking(2, "b"));
  ASSERT_EQ(ConvertCashBook(), ConvertResult::Done);
  const std::string first = Slurp("CBASE2.SDB");
  Spit("CBASE2.SDB", first + OldBooking(9, "new sale") + "0703050902032000" + "x");
  int64_t n = 0;
  ASSERT_EQ(ConvertCashBook(&n), ConvertResult::Done);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Slurp("CBASE2.SDB"), first);
}

TEST_F(ConverterTest, FailuresLeaveTheCashBookUntouched) {
  const std::string current = OldBooking(5, "kept") + kZeros16;
  Spit("CBASE2.SDB", current);
  EXPECT_EQ(ConvertCashBook(), ConvertResult::SourceMissing);
  EXPECT_EQ(Slurp("CBASE2.SDB"), current);

  // A scratch name that cannot be created (a directory stands there).
  Spit("CBASE.SDB", OldBooking(1, "old"));
  std::filesystem::create_directory("CBASE2.TMP");
  EXPECT_EQ(ConvertCashBook(), ConvertResult::TargetFailed);
  EXPECT_EQ(Slurp("CBASE2.SDB"), current);
}

TEST_F(ConverterTest, FindsTheOldFileWhateverItsCase) {
  Spit("cbase.sdb", OldBooking(1, "lower"));
  ASSERT_EQ(ConvertCashBook(), ConvertResult::Done);
  EXPECT_EQ(Slurp("CBASE2.SDB").size(), 110u);
}

// The screen: panel, success text, and the message of a missing old file.
TEST_F(ConverterTest, ScreenShowsPanelAndSuccess) {
  Spit("CBASE.SDB", OldBooking(1, "a"));
  platform::headless::PushKeys("x");
  platform::headless::PushExtended(platform::key::F1);
  platform::headless::PushKey(platform::key::Esc);
  EXPECT_EQ(RunBuchwand(), 0);
  EXPECT_EQ(platform::RowText(1).substr(0, 10), " Verkado  ");
  EXPECT_NE(platform::RowText(1).find(" Kassenbuch Converter CBASE.SDB -> CBASE2.SDB "),
            std::string::npos);
  EXPECT_EQ(platform::RowText(4).substr(1, 72),
            "  Quelldatei: CBASE.SDB" + std::string(49, ' '));
  EXPECT_EQ(platform::CellAt(2, 4).attr, (4 << 4) | 14);
  EXPECT_EQ(platform::RowText(12).substr(24, 41), "BUCHWAND erfolgreich beendet![ESC]       ");
  EXPECT_EQ(platform::CellAt(25, 12).attr & 0x0f, 10);
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
}

// A broken last record is not carried over, and the screen says so; a
// whole file shows no such line.
TEST_F(ConverterTest, ScreenNamesABrokenLastRecord) {
  for (const std::string tail : {"", "tail"}) {
    platform::headless::Reset();
    Spit("CBASE.SDB", OldBooking(1, "a") + tail);
    platform::headless::PushKey(platform::key::Esc);
    EXPECT_EQ(RunBuchwand(), 0);
    EXPECT_EQ(Slurp("CBASE2.SDB").size(), 110u);
    const bool named = platform::RowText(14).find("CBASE.SDB ist unvollst\x84ndig") != std::string::npos &&
                       platform::RowText(15).find("(4 Bytes) und wurde nicht \x81" "bernommen.") != std::string::npos;
    EXPECT_EQ(named, !tail.empty()) << tail;
  }
}

TEST_F(ConverterTest, ScreenReportsMissingOldFile) {
  Spit("CBASE2.SDB", "");
  // The message is cleared after Esc: with no key queued it stays to be read.
  EXPECT_THROW(RunBuchwand(), platform::headless::KeysExhausted);
  EXPECT_EQ(platform::RowText(7).substr(0, 46), "SORRY! Die Datei Cbase.sdb konnte im aktuellen");
  EXPECT_EQ(platform::RowText(8).substr(0, 40), "Verzeichnis nicht gefunden werden. [ESC]");
  EXPECT_EQ(platform::RowText(12).find("EXPORT..."), std::string::npos);
  EXPECT_EQ(Slurp("CBASE2.SDB"), "");
}

// The conversion stands when the journal cannot take its entry, and the
// screen says so beside the success; with a journal no such line shows.
TEST_F(ConverterTest, ScreenNamesAConversionMissingFromTheJournal) {
  for (const bool writable : {true, false}) {
    platform::headless::Reset();
    std::filesystem::remove_all("FISKAL.JNL");
    if (!writable) std::filesystem::create_directory("FISKAL.JNL");
    Spit("CBASE.SDB", OldBooking(1, "a"));
    platform::headless::PushKey(platform::key::Esc);
    EXPECT_EQ(RunBuchwand(), 0);
    EXPECT_EQ(Slurp("CBASE2.SDB").size(), 110u);
    EXPECT_EQ(platform::RowText(12).substr(24, 29), "BUCHWAND erfolgreich beendet!");
    const bool said = platform::RowText(16).find("Journal FISKAL.JNL nicht beschreibbar") != std::string::npos;
    EXPECT_EQ(said, !writable) << platform::RowText(16);
  }
}

// A program holding the shop keeps BUCHWAND out: it names the holder, ends
// with the held code and leaves both cash books as they were.
TEST_F(ConverterTest, AHeldShopIsRefusedWithoutTouchingTheCashBooks) {
  Spit("CBASE.SDB", OldBooking(1, "a"));
  Spit("CBASE2.SDB", "neu");
  platform::ShopLock till;
  std::string holder;
  ASSERT_EQ(till.Take("Verkado", holder), platform::ShopLock::Outcome::Taken);
  int code = -1;
  try {
    RunBuchwand();
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  EXPECT_EQ(code, platform::kShopHeldExitCode);
  EXPECT_NE(platform::RowText(2).find("Verkado, Prozess"), std::string::npos) << platform::RowText(2);
  EXPECT_EQ(Slurp("CBASE.SDB"), OldBooking(1, "a"));
  EXPECT_EQ(Slurp("CBASE2.SDB"), "neu");
}

}  // namespace
}  // namespace verkado
