// The report store's viewer and printer, the help and event-log views, and
// the daily close.
#include <filesystem>

#include "backup/generations.h"
#include "common/filenames.h"
#include "common/log.h"
#include "journal/entry.h"
#include "journal/journal_file.h"
#include "platform/shop_lock.h"
#include "report_fixture.h"
#include "reports/daily_close.h"
#include "reports/help_and_log.h"
#include "reports/report_print.h"
#include "reports/report_view.h"
#include "tests/support/escpos_decoder.h"

namespace verkado::testing {
namespace {

using platform::headless::PushExtended;
using platform::headless::PushKeys;

// Fills the store with "Zeile 1" to "Zeile <count>".
void StoreNumberedLines(int count) {
  StartReport();
  for (int i = 1; i <= count; ++i) AddReportLine("Zeile " + std::to_string(i));
  EndReport();
}

class ViewerTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    platform::Window(2, 2, 77, 23);  // the till's work window
  }
  // Window row r as text, and the arrow cell at window column 76 of row 20.
  static std::string Row(int r) { return platform::RowText(r + 1).substr(1, 10); }
  static unsigned char Arrow() { return platform::CellAt(77, 21).ch; }
};

// Shows the store after the given keys, then stops it with the key queue
// run dry: the page on screen is the one those keys left.
void ShowAfter(const std::vector<unsigned char>& scans) {
  for (const unsigned char s : scans) PushExtended(s);
  // The viewer is stopped by the exhausted queue rather than by Escape, because Escape would clear
  // the window.
  EXPECT_THROW(ShowReport(), platform::headless::KeysExhausted);
}

TEST_F(ViewerTest, TwentyFiveLinesScrollWithArrows) {
  StoreNumberedLines(25);
  const unsigned char down = platform::key::Down, up = platform::key::Up;
  struct Case { std::vector<unsigned char> keys; const char* first; const char* last; unsigned char arrow; };
  const Case cases[] = {
      {{}, "Zeile 1   ", "Zeile 20  ", 25},
      {{down}, "Zeile 2   ", "Zeile 21  ", 18},
      {{down, down, down, down, down}, "Zeile 6   ", "Zeile 25  ", 24},
      {{down, down, down, down, down, down, down}, "Zeile 6   ", "Zeile 25  ", 24},
      {{down, down, down, down, down, down, down, up}, "Zeile 5   ", "Zeile 24  ", 18},
      {{up, up}, "Zeile 1   ", "Zeile 20  ", 25},
  };
  for (const Case& c : cases) {
    ShowAfter(c.keys);
    EXPECT_EQ(Row(1), c.first) << c.keys.size();
    EXPECT_EQ(Row(20), c.last) << c.keys.size();
    EXPECT_EQ(Arrow(), c.arrow) << c.keys.size();
    EXPECT_EQ(platform::CellAt(77, 21).attr & 0x0f, platform::LightRed);
  }
}

// Five lines fit on one page, so the arrow keys move nothing and row 6 stays blank.
TEST_F(ViewerTest, FiveLinesShowNoArrowAndDoNotMove) {
  StoreNumberedLines(5);
  ShowAfter({platform::key::Down, platform::key::Down, platform::key::Up, platform::key::Down});
  EXPECT_EQ(Row(1), "Zeile 1   ");
  EXPECT_EQ(Row(5), "Zeile 5   ");
  EXPECT_EQ(Row(6), std::string(10, ' '));
  EXPECT_EQ(Arrow(), ' ');
  // Black on light grey.
  EXPECT_EQ(platform::CellAt(2, 2).attr, 0x70);
}

TEST_F(ViewerTest, EscapeClearsTheWindow) {
  StoreNumberedLines(3);
  PushExtended(platform::key::Down);
  PushKeys("\x1b");
  ShowReport();
  EXPECT_EQ(Row(1), std::string(10, ' '));
}

// The "x" is ignored; only Escape ends the screen, and both keys are consumed.
TEST_F(ViewerTest, NoStoreShowsTheNoReportScreenUntilEscape) {
  PushKeys("x\x1b");
  ShowReport();
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
  EXPECT_TRUE(RowShows(2, 3, " * * * * VerkReport Version 1.0 * * * Kein Report verf\x81gbar... * * * * "));
  EXPECT_TRUE(RowShows(2, 6, "  Weiter mit <ESC>..."));
}

// A page break comes after every 59 lines: a form feed, then a header with the page number; page 1
// has no header and the last page no form feed.
TEST_F(ReportTest, HundredTwentyLinesPrintAsThreePages) {
  const std::string printed = PrintToFile();
  StoreNumberedLines(120);
  ASSERT_TRUE(PrintReport());
  std::string expected;
  for (int i = 1; i <= 120; ++i) {
    expected += "Zeile " + std::to_string(i) + "\r\n";
    if (i == 59 || i == 118)
      expected += "\x0c\r\nVerkReport               Seite " + std::to_string(i == 59 ? 2 : 3) + "\r\n";
  }
  EXPECT_EQ(Slurp(printed), expected);
}

// On the ESC/POS printer each page break becomes a cut before the next header, and with the
// partial setting every cut carries the single argument 1.
TEST_F(ReportTest, EscPosReportPagesAreEachCut) {
  const std::string printed = PrintToFile();
  settings().bondrucker.kind = PrinterKind::EscPos;
  settings().bondrucker.cut = PaperCut::Partial;
  StoreNumberedLines(120);
  ASSERT_TRUE(PrintReport());
  std::vector<std::string> expected;
  for (int i = 1; i <= 120; ++i) {
    expected.push_back("Zeile " + std::to_string(i));
    if (i == 59 || i == 118) {
      expected.push_back("<cut>");
      expected.push_back("VerkReport               Seite " + std::to_string(i == 59 ? 2 : 3));
    }
  }
  expected.push_back("<cut>");  // the last page has no form feed of its own
  const auto events = DecodeEscPos(Slurp(printed));
  EXPECT_EQ(PrintedLines(events), expected);
  for (const PrinterEvent& e : events) {
    if (e.kind == PrinterEvent::Cut) {
      EXPECT_EQ(e.args, std::vector<int>{1});
    }
  }
}

// The port setting is ignored; output still goes to the file named by VERKADO_LPT1.
TEST_F(ReportTest, ReportPrinterUsesLpt1WhateverTheSetting) {
  const std::string printed = PrintToFile();
  settings().druckerport = "COM2";
  StoreNumberedLines(1);
  ASSERT_TRUE(PrintReport());
  EXPECT_EQ(Slurp(printed), "Zeile 1\r\n");
}

// A path under a missing directory cannot be opened: "x" is ignored, Return asks again, and Escape
// gives up with false.
TEST_F(ReportTest, PrinterNotReadyAsksUntilEscape) {
  ::setenv("VERKADO_LPT1", (dir_.path + "/no/such/dir").c_str(), 1);
  StoreNumberedLines(1);
  PushKeys("x\r\x1b");
  EXPECT_FALSE(PrintReport());
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
  EXPECT_TRUE(RowShows(1, 22, "Bitte machen Sie den Drucker an LPT1 bereit! (Return=OK / ESC=Abbruch)"));
  EXPECT_EQ(platform::CellAt(1, 22).attr & 0x0f, platform::LightRed);
}

// In setup's work window (rows 3 to 23 of the screen) the question stands
// once on its last row, however often it is asked.
TEST_F(ReportTest, PrinterNotReadyInSetupsShorterWindow) {
  ::setenv("VERKADO_LPT1", (dir_.path + "/no/such/dir").c_str(), 1);
  // Two Returns make three askings; the question must appear only at column 2 of row 23.
  platform::Window(2, 3, 77, 23);
  StoreNumberedLines(1);
  PushKeys("\r\r\x1b");
  EXPECT_FALSE(PrintReport());
  const std::string question = "Bitte machen Sie den Drucker an LPT1 bereit!";
  EXPECT_EQ(platform::RowText(23).find(question), 1u);
  for (int y = 1; y <= 25; ++y) {
    if (y == 23) continue;
    EXPECT_EQ(platform::RowText(y).find("Bitte machen"), std::string::npos) << "row " << y;
  }
}

TEST_F(ReportTest, NoStorePrintsNothingAndSaysSo) {
  const std::string printed = PrintToFile();
  PushKeys("\x1b");
  EXPECT_FALSE(PrintReport());
  // Without a store the printer file is never created.
  EXPECT_FALSE(std::filesystem::exists(printed));
  EXPECT_TRUE(RowShows(1, 22, "Es ist kein Report zum Drucken vorhanden."));
}

TEST_F(ReportTest, HelpTextLinesAreCutTo75) {
  LoadHelpText();
  // A missing help file gives a one-line store holding the message.
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"Die Hilfedatei HILFE.TXT ist nicht vorhanden. [ESC] "});
  Spit("hilfe.txt", "F1 Hilfe\r\n" + std::string(100, 'x') + "\r\n\r\nEnde\r\n");
  LoadHelpText();
  // Lines are split at CRLF, the 100 x's are cut to 75, and the empty line is kept.
  EXPECT_EQ(StoreLines(), (std::vector<std::string>{"F1 Hilfe", std::string(75, 'x'), "", "Ende"}));
}

TEST_F(ReportTest, EventLogViewShowsTheNewestEntryUnderTheHeader) {
  LoadEventLogView();
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"Die Log-Datei shoplog.txt ist nicht vorhanden. [ESC] "});
  Spit("SHOPLOG.TXT", "Datum;Zeit;Benutzer;Code;Aktion;Daten;\r\neins\r\nzwei\r\ndrei\r\n");
  LoadEventLogView();
  // The header line stays first, and the entries follow newest first.
  EXPECT_EQ(StoreLines(), (std::vector<std::string>{"Datum;Zeit;Benutzer;Code;Aktion;Daten;", "drei", "zwei", "eins"}));
  EXPECT_FALSE(dos::FileExists("REPORTS.TMP"));
  Spit("SHOPLOG.TXT", "");
  LoadEventLogView();
  // An empty log gives an empty store, not the missing-file message.
  EXPECT_TRUE(StoreLines().empty());
}

class DailyCloseTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // Every close test prints into a file, and the event log is open for the whole test.
    printed_ = PrintToFile();
    ASSERT_TRUE(OpenEventLog());
  }
  void TearDown() override {
    CloseEventLog();
    ReportTest::TearDown();
  }
  // Whether the event log holds the entry with code 300 that records a printed close.
  static bool Logged300() { return Slurp(dos::ExistingPath(files::kEventLog)).find(";300;Tagesabschluss gedruckt;;") != std::string::npos; }
  std::string printed_;
};

TEST_F(DailyCloseTest, YesMakesPrintsAndLogsTheDailyReport) {
  WriteRecords<CashBookRecord>("CBASE2.SDB", {Booking("Seife", 4.28, 2, 7)});
  // The "x" is ignored and lower-case "j" counts as yes; the two keys give the two tones checked
  // below.
  PushKeys("xj");
  DailyClose();
  EXPECT_TRUE(RowShows(23, 16, "   Der Tagesabschluss wird erstellt.  "));
  EXPECT_TRUE(RowShows(23, 17, "   BITTE GEDULDEN SIE SICH EINEN      "));
  EXPECT_EQ(platform::CellAt(23, 17).attr, 0x4e);  // yellow on red
  EXPECT_EQ(platform::testsound::Tones().size(), 2u);  // a click per key
  EXPECT_EQ(StoreLines()[0], "Verkado              TAGESUMSATZBERICHT 20.06.2000");
  EXPECT_EQ(Slurp(printed_).substr(0, 50), "Verkado              TAGESUMSATZBERICHT 20.06.2000");
  EXPECT_TRUE(Logged300());
  EXPECT_TRUE(platform::CursorVisible());
}

// The close is entered in the journal, and the paper pins the chain: its
// count and the first 16 hex digits of its head after the close.
TEST_F(DailyCloseTest, TheReportPrintsTheJournalsAnchor) {
  WriteRecords<CashBookRecord>("CBASE2.SDB", {Booking("Seife", 4.28, 2, 7)});
  ASSERT_TRUE(journal::AppendEntry({"2000-06-20T10:00:00", "K1", "Anna", "START", {}}));
  PushKeys("J");
  DailyClose();
  std::string head;
  std::vector<std::string> kinds;
  // The callback runs once per entry, so head holds the hash prefix of the last entry, the close.
  const journal::ScanResult r = journal::ScanJournal(journal::ReadJournalBytes(), [&](const journal::EntryView& e) {
    kinds.emplace_back(e.kind);
    head = std::string(e.hash.substr(0, 16));
  });
  EXPECT_EQ(kinds, (std::vector<std::string>{"START", "TAGESABSCHLUSS"}));
  EXPECT_TRUE(r.problems.empty());
  // The count of 2 is the START entry plus the close.
  const std::string anchor = "Journal FISKAL.JNL: 2 Eintraege, Kette " + head;
  EXPECT_EQ(StoreLines().back(), anchor);
  EXPECT_NE(Slurp(printed_).find(anchor), std::string::npos);
}

// A journal that cannot take the close: the close is printed, and the
// cashier is told and acknowledges that the journal lacks it.
TEST_F(DailyCloseTest, AJournalWithoutTheCloseIsShownNotPassedOver) {
  WriteRecords<CashBookRecord>("CBASE2.SDB", {Booking("Seife", 4.28, 2, 7)});
  // A directory in the journal's place makes the journal unwritable.
  std::filesystem::create_directory("FISKAL.JNL");
  // The "x" acknowledges the message saying the journal lacks the close.
  PushKeys("Jx");
  DailyClose();
  EXPECT_TRUE(Logged300());
  EXPECT_TRUE(RowShows(23, 16, "JOURNAL FISKAL.JNL NICHT BESCHREIBBAR!"));
  EXPECT_TRUE(RowShows(23, 17, "Der Tagesabschluss fehlt im Journal."));
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);  // the key was waited for
  EXPECT_NE(Slurp(dos::ExistingPath(files::kEventLog)).find(";902;FEHLER: Journal FISKAL.JNL nicht beschreibbar;TAGESABSCHLUSS;"),
            std::string::npos);
}

// Answering N leaves no printer file, an empty store and no code-300 entry, and the question stays
// on screen.
TEST_F(DailyCloseTest, NoPrintsNothing) {
  WriteRecords<CashBookRecord>("CBASE2.SDB", {Booking("Seife", 4.28, 2, 7)});
  PushKeys("N");
  DailyClose();
  EXPECT_FALSE(std::filesystem::exists(printed_));
  EXPECT_TRUE(StoreLines().empty());
  EXPECT_FALSE(Logged300());
  EXPECT_TRUE(RowShows(23, 16, " \xdc\xdf\xdc Sie m\x94" "chten das Programm beenden."));
  EXPECT_TRUE(RowShows(23, 17, "  \xdc\xdf Soll nun der Tagesabschluss         "));
  EXPECT_TRUE(RowShows(23, 18, "  \xdc  gedruckt werden ?  (J/N)         "));
}

TEST_F(DailyCloseTest, WithoutCashBookNoOlderDocumentIsPrinted) {
  // The store already holds lines, but without a cash book the close prints none of them.
  StoreNumberedLines(3);
  PushKeys("J");
  DailyClose();
  EXPECT_FALSE(std::filesystem::exists(printed_));
  EXPECT_FALSE(Logged300());
}

TEST_F(DailyCloseTest, PrinterGivenUpIsNotLoggedAsPrinted) {
  ::setenv("VERKADO_LPT1", (dir_.path + "/no/such/dir").c_str(), 1);
  WriteRecords<CashBookRecord>("CBASE2.SDB", {Booking("Seife", 4.28, 2, 7)});
  // Escape gives up at the printer question, so the store is filled but the close is not logged as
  // printed.
  PushKeys("J\x1b");
  DailyClose();
  EXPECT_EQ(StoreLines().size(), 10u);  // the report, a blank line and the journal's anchor
  EXPECT_FALSE(Logged300());
}

// With a backup folder set, the close writes a checked generation while the
// till holds the shop's lock; a failed backup is said and logged, never
// passed as done, and the close itself stands.
class BackupAtCloseTest : public DailyCloseTest {
 protected:
  void SetUp() override {
    DailyCloseTest::SetUp();
    std::string holder;
    // The till's lock is held under "Verkado" during each close, as the backup expects.
    ASSERT_EQ(tillLock_.Take("Verkado", holder), platform::ShopLock::Outcome::Taken);
    WriteRecords<CashBookRecord>("CBASE2.SDB", {Booking("Seife", 4.28, 2, 7)});
  }
  static bool Logged(std::string_view text) {
    return Slurp(dos::ExistingPath(files::kEventLog)).find(text) != std::string::npos;
  }
  platform::ShopLock tillLock_;
};

TEST_F(BackupAtCloseTest, TheCloseWritesACheckedGeneration) {
  const std::string folder = dir_.path + "/sicherung";
  // The test expects the generation in folder itself, so the blanks and the bracketed part after
  // the path must not become part of it.
  Spit("verkado.ini", "tagesabschluss=ein\r\nsicherung=" + folder + "   [Ordner]\r\n");
  PushKeys("J");
  DailyClose();
  EXPECT_TRUE(Logged300());
  const std::vector<backup::Generation> generations = backup::ListGenerations(folder);
  ASSERT_EQ(generations.size(), 1u);
  // On failure the generation's state is printed.
  EXPECT_TRUE(generations[0].whole) << generations[0].state;
  EXPECT_TRUE(Logged(";301;Sicherung geschrieben;" + generations[0].name));
  EXPECT_TRUE(RowShows(23, 16, "   Sicherung geschrieben:"));
}

TEST_F(BackupAtCloseTest, AFailedBackupIsShownAndLoggedNotPassedAsDone) {
  // A plain file where the folder should be makes the backup fail, and its content must stay
  // unchanged.
  Spit("kein_ordner", "eine Datei, wo der Ordner sein soll");
  Spit("verkado.ini", "sicherung=kein_ordner\r\n");
  // The "x" acknowledges the failure message.
  PushKeys("Jx");
  DailyClose();
  EXPECT_TRUE(Logged300());  // the close stands
  EXPECT_TRUE(RowShows(23, 16, "SICHERUNG FEHLGESCHLAGEN!"));
  EXPECT_TRUE(Logged(";904;FEHLER: Sicherung nicht geschrieben;kein_ordner: "));
  EXPECT_FALSE(Logged(";301;"));
  EXPECT_EQ(Slurp("kein_ordner"), "eine Datei, wo der Ordner sein soll");
}

TEST_F(BackupAtCloseTest, WithoutTheSettingNoBackupIsWritten) {
  Spit("verkado.ini", "tagesabschluss=ein\r\n");
  PushKeys("J");
  DailyClose();
  EXPECT_TRUE(Logged300());
  EXPECT_FALSE(Logged(";301;"));
  EXPECT_FALSE(Logged(";904;"));
}

}  // namespace
}  // namespace verkado::testing
