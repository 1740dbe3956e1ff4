// verkado-pruefen run as a program on a small shop: what it reports for each
// kind of tampering, in both languages, and its exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cashbook.h"
#include "journal/entry.h"
#include "journal/journal_file.h"
#include "platform/files.h"
#include "tests/support/cash_booking.h"
#include "tests/support/temp_dir.h"
#include "tests/support/paths.h"

namespace verkado::testing {
namespace {

using namespace journal;
namespace fs = std::filesystem;

CashBookRecord TeaBooking(int n, double amount, const std::string& receipt) {
  // A tea booking at rate 7.
  return CashBooking(n, amount, receipt, 7, "Tee");
}

EntryInput Sale(const std::vector<CashBookRecord>& b) {
  // Same part layout as the journal test's sales, but item "1" and rate "7"; the receipt number
  // comes from the first booking.
  Data d{{"bon", b[0].receiptNumber}, {"datum", "15.07.2000"}, {"zeit", "09:05"}};
  for (const auto& r : b)
    d.emplace_back("b", JoinParts({r.bookingNumber, "1", r.text, "1", AmountText(r.amount), AmountText(r.amount), "7"}));
  return {"2000-07-15T09:05:03", "K1", "Anna", "VERKAUF", d};
}

EntryInput Close() { return {"2000-07-15T18:00:00", "K1", "Anna", "TAGESABSCHLUSS", {}}; }

// The shop: sale R1 (two bookings), the daily close (entry 2), sale R2.
struct Shop {
  std::vector<CashBookRecord> book{TeaBooking(0, 2.5, "R1"), TeaBooking(1, 3.5, "R1"), TeaBooking(2, 9.99, "R2")};
  std::vector<std::string> lines;
  std::string closeHead;  // the anchor printed at the close
  Shop() {
    ChainHead head;
    for (const EntryInput& e : {Sale({book[0], book[1]}), Close(), Sale({book[2]})}) {
      lines.push_back(MakeEntryLine(head, e));
      head = HeadAfter(head, lines.back());
      // The first 16 hex characters of the head after the close, given to the program as --anker
      // 2:<hex>.
      if (e.kind == "TAGESABSCHLUSS") closeHead = HexOf(head.hash).substr(0, 16);
    }
  }
  // Writes the journal lines and the encoded cash-book records, byte for byte, into the current
  // directory.
  void Write() const {
    std::string j;
    for (const auto& l : lines) j += l;
    Spit("FISKAL.JNL", j);
    std::string b;
    for (const auto& r : book) {
      const auto bytes = Encode(r);
      b.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    Spit("CBASE2.SDB", b);
  }
};

struct Outcome {
  int code = -1;
  std::string out;
};

Outcome Pruefen(const std::string& args) {
  const std::string program = verkado::testing::BuildDir() + "/fiscal/verkado-pruefen";
  // Output is captured in pruefen.out; the code is -1 if the program did not exit normally.
  const int status = std::system((program + " " + args + " > pruefen.out 2>&1").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp("pruefen.out")};
}

struct Case {
  const char* name;
  void (*tamper)(Shop&);
  std::string anchor;  // "" none; "close" the printed one
  int code;
  const char* german;
  const char* english;
};

TEST(Pruefen, ReportsEachBreakAndExitsByTheResult) {
  const Case cases[] = {
      {"untouched", [](Shop&) {}, "close", 0, "ERGEBNIS: alles stimmt", "RESULT: everything agrees"},
      {"amount changed", [](Shop& s) { s.book[1].amount = 0.5; }, "", 1,
       "ABWEICHUNG: Buchung 00000001/2000 (Satz 2) weicht im Feld Betrag von Eintrag 1",
       "DIFFERS: booking 00000001/2000 (record 2) differs in Betrag from entry 1"},
      {"entry deleted", [](Shop& s) { s.lines.erase(s.lines.begin() + 1); }, "", 1,
       "LUECKE: vor Eintrag 3 (Zeile 2) fehlen 1 Eintraege", "GAP: 1 entries missing before entry 3 (line 2)"},
      {"entry changed", [](Shop& s) { s.lines[2].replace(s.lines[2].find("9.99"), 4, "0.99"); }, "", 1,
       "GEAENDERT: Eintrag 3 (Zeile 3", "CHANGED: entry 3 (line 3"},
      {"receipt cancelled without entry", [](Shop& s) { MarkBookingCancelled(s.book[2]); }, "", 1,
       "STORNO OHNE EINTRAG: Buchung 00000002/2000 (Satz 3)", "CANCELLED WITHOUT ENTRY: booking 00000002/2000"},
      {"booking removed from the cash book", [](Shop& s) { s.book.pop_back(); }, "", 1,
       "OHNE BUCHUNG: Eintrag 3 (Zeile 3) nennt Buchung 00000002/2000", "NO BOOKING: entry 3 (line 3)"},
      {"cut back before the printed close", [](Shop& s) { s.lines.resize(1); s.book.resize(2); }, "close", 1,
       "ANKER: Eintrag 2 hat nicht den gedruckten Kopf", "ANCHOR: entry 2 does not have the printed head"},
      {"cut back after the printed close", [](Shop& s) { s.lines.resize(2); }, "close", 1,
       "FEHLT IM JOURNAL: Buchung 00000002/2000 (Satz 3)", "NOT IN JOURNAL: booking 00000002/2000 (record 3)"},
      {"torn last entry", [](Shop& s) { s.lines[2].resize(30); }, "", 1, "BRUCH: Zeile 3", "BREAK: line 3"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Shop shop;
    // Taken before the tamper, so it is the head printed at the untouched close.
    const std::string anchor = c.anchor.empty() ? "" : " --anker 2:" + shop.closeHead;
    c.tamper(shop);
    shop.Write();
    // "." is the shop directory, the current temporary one.
    const Outcome de = Pruefen(". " + anchor);
    EXPECT_EQ(de.code, c.code) << c.name << "\n" << de.out;
    EXPECT_NE(de.out.find(c.german), std::string::npos) << c.name << "\n" << de.out;
    // Same run in English, with the same expected exit code.
    const Outcome en = Pruefen(". --english" + anchor);
    EXPECT_EQ(en.code, c.code) << c.name;
    EXPECT_NE(en.out.find(c.english), std::string::npos) << c.name << "\n" << en.out;
  }
}

TEST(Pruefen, AReceiptCancellationWithItsEntryAgrees) {
  TempDir dir;
  Shop shop;
  // The head after all three shop lines, so the cancellation chains on.
  ChainHead head = HeadAfter(HeadAfter(HeadAfter({}, shop.lines[0]), shop.lines[1]), shop.lines[2]);
  shop.lines.push_back(MakeEntryLine(
      head, {"2000-07-15T19:00:00", "K1", "Anna", "BELEGSTORNO", {{"bon", "R2"}, {"b", JoinParts({"00000002/2000", "9.99"})}}}));
  // The booking must be marked cancelled to agree with the entry.
  MarkBookingCancelled(shop.book[2]);
  shop.Write();
  const Outcome r = Pruefen(".");
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST(Pruefen, UnreadableShopExitsWithTwo) {
  TempDir dir;
  EXPECT_EQ(Pruefen("no-such-shop").code, 2);
  // A directory in place of the journal file makes the shop unreadable, giving 2.
  fs::create_directory("FISKAL.JNL");
  EXPECT_EQ(Pruefen(".").code, 2);
  // Help exits 0 and names the usage form.
  EXPECT_EQ(Pruefen("--help").code, 0);
  EXPECT_NE(Pruefen("--help").out.find("verkado-pruefen SHOP"), std::string::npos);
}

}  // namespace
}  // namespace verkado::testing
