// The setup data screens driven by keys on the headless console: imports,
// exports, the supplier manager, the data check and the advertising editor.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/articles.h"
#include "common/users.h"
#include "platform/console.h"
#include "setup/advertising.h"
#include "setup/data_check.h"
#include "setup/data_screens.h"
#include "setup/supplier_manager.h"
#include "journal/entry.h"
#include "setup/setup.h"
#include "tests/setupdata/setup_screen_fixture.h"
#include "tests/support/fault_seam.h"

namespace verkado {
namespace {

using namespace testing;
using platform::key::Down;
using platform::key::F1;
using platform::key::F3;

// Attribute byte with background 7 in the high nibble and foreground 1 in the low: (7 << 4) | 1 =
// 112 + 1 = 113.
constexpr unsigned char kBlueOnGrey = (7 << 4) | 1;

using ImportScreenTest = SetupScreenTest;

// The pushed Esc answers the wait behind the success message, so the import returns normally. The
// article file stays open afterwards with both records and is closed here by the test.
TEST_F(ImportScreenTest, ArticleImportShowsHelpBarNoteAndSuccess) {
  Spit("improduk.csv", "1;a;19;1\r\n2;b;7;2\r\n");
  Esc();
  ArticleImport();
  EXPECT_EQ(WorkText(1, 9, 24), "  Beispiel:   000001;Apf");
  EXPECT_EQ(WorkText(25, 12, 32), "IMPORT erfolgreich beendet![ESC]");
  // Masking with 0x0f keeps only the foreground colour and drops the background nibble.
  EXPECT_EQ(WorkAttr(25, 12) & 0x0f, platform::LightGreen);
  EXPECT_NE(platform::RowText(14).find("[F:Mwst>16%](kor.)"), std::string::npos);
  EXPECT_EQ(ReadRecords<ArticleRecord>("ABASE.SDB").size(), 2u);
  EXPECT_TRUE(ArticleFile().IsOpen());
  EXPECT_EQ(ArticleFile().Count(), 2);
  ArticleFile().Close();
}

// The supplier import's help example fits its row: the rule below it and
// the progress row stay whole.
TEST_F(ImportScreenTest, SupplierImportHelpStaysAboveTheProgressRow) {
  // A single supplier line is enough to reach the help text and the success message.
  Spit("IMLIEFER.csv", "1;Obst AG;\r\n");
  Esc();
  SupplierImport();
  EXPECT_EQ(WorkText(1, 10, 16), " 99121013040799;");
  // Row 11 must still hold the full run of 72 characters after a leading blank, and row 12 must
  // start blank, so the help example has not spilled downwards.
  EXPECT_EQ(WorkText(1, 11, 73), " " + std::string(72, '\xc4'));
  EXPECT_EQ(WorkText(1, 12, 24), std::string(24, ' '));
  EXPECT_EQ(WorkText(25, 12, 32), "IMPORT erfolgreich beendet![ESC]");
}

// No keys are queued: the screen reaches its wait for ESC, the headless console throws
// KeysExhausted, and the message can be read at that point.
TEST_F(ImportScreenTest, ArticleImportWithoutFileSaysSo) {
  EXPECT_THROW(ArticleImport(), platform::headless::KeysExhausted);
  EXPECT_EQ(WorkText(1, 11, 52), " SORRY! Die Datei IMPRODUK.CSV konnte im aktuellen  ");
  EXPECT_EQ(WorkText(1, 12, 51), " Verzeichnis nicht gefunden werden.          [ESC] ");
}

// KUNDEN.SDB already exists, so the import asks first. No pending keys afterwards shows that both
// typed keys were read and the screen ended without waiting for more, leaving the file byte for
// byte as it was.
TEST_F(ImportScreenTest, CustomerQuestionNoKeepsTheFile) {
  WriteRecords<CustomerRecord>("KUNDEN.SDB", {CustomerRecord{}});
  const std::string before = Slurp("KUNDEN.SDB");
  Spit("exkunden.csv", "Nr;\r\n5;Herr\r\n");
  Keys("xn");
  CustomerImport();
  EXPECT_EQ(Slurp("KUNDEN.SDB"), before);
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
}

// Two records before and one after shows that the import replaces the customer file rather than
// appending to it. Only "J" is queued, so the run stops at the success message's wait for ESC.
TEST_F(ImportScreenTest, CustomerQuestionYesImports) {
  WriteRecords<CustomerRecord>("KUNDEN.SDB", {CustomerRecord{}, CustomerRecord{}});
  Spit("exkunden.csv", "Nr;\r\n5;Herr\r\n");
  EXPECT_THROW(
      {
        Keys("J");
        CustomerImport();
      },
      platform::headless::KeysExhausted);  // stops at the success message
  EXPECT_EQ(WorkText(25, 12, 32), "IMPORT erfolgreich beendet![ESC]");
  const auto got = ReadRecords<CustomerRecord>("KUNDEN.SDB");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].number, 5);
}

// The articles are replaced when the journal cannot take the import's entry;
// the screen says so below the bar, beside the success message.
TEST_F(ImportScreenTest, AnImportMissingFromTheJournalIsSaid) {
  Spit("improduk.csv", "1;a;7;1\r\n");
  // A directory named like the journal file makes the journal impossible to write, while the
  // article file can still be written.
  std::filesystem::create_directory("FISKAL.JNL");
  Esc();
  ArticleImport();
  EXPECT_EQ(WorkText(25, 12, 32), "IMPORT erfolgreich beendet![ESC]");
  // The error appears at column 2, row 14 of the work window, in light red. The article file still
  // holds the one imported record.
  EXPECT_EQ(WorkText(2, 14, 45), "FEHLER: Journal FISKAL.JNL nicht beschreibbar");
  EXPECT_EQ(WorkAttr(2, 14) & 0x0f, platform::LightRed);
  EXPECT_EQ(ReadRecords<ArticleRecord>("ABASE.SDB").size(), 1u);
  ArticleFile().Close();
}

// A full disk while the new customer file is written ends setup with the
// write error, and the old file stays.
TEST_F(ImportScreenTest, CustomerImportOnAFullDiskEndsWithTheWriteError) {
  WriteRecords<CustomerRecord>("KUNDEN.SDB", {CustomerRecord{}});
  const std::string before = Slurp("KUNDEN.SDB");
  Spit("exkunden.csv", "Nr;\r\n5;Herr\r\n");
  // Start takes the files present now as already on disk. FillDiskAt then makes the first write to
  // the scratch customer file store 10 bytes and fail with ENOSPC.
  faults::Start();
  faults::FillDiskAt(std::string(files::kCustomerScratch), 1, 10);
  Keys("J");
  int code = 0;
  // The failing write surfaces as a dos::IoError carrying the disk write code. Stop runs before
  // the checks so the hook is removed again.
  try {
    CustomerImport();
  } catch (const dos::IoError& e) {
    code = e.code;
  }
  faults::Stop();
  EXPECT_EQ(code, dos::DiskWriteError);
  // The old KUNDEN.SDB is unchanged because the failed write went to the scratch file, not to the
  // customer file itself.
  EXPECT_EQ(Slurp("KUNDEN.SDB"), before);
}

// With neither the customer file nor the CSV present, the import rings once, prints the note on
// screen row 9 and leaves an empty KUNDEN.SDB.
TEST_F(ImportScreenTest, CustomerImportWithoutCsvBeepsAndKeepsTheFile) {
  CustomerImport();  // a missing customer file is created; no key is read
  EXPECT_EQ(platform::headless::Bells(), 1u);
  EXPECT_NE(platform::RowText(9).find("Es wurden keine importierbaren Daten gefunden (EXKUNDEN.CSV)"),
            std::string::npos);
  EXPECT_EQ(Slurp("KUNDEN.SDB"), "");
}

// An empty source says so as a missing customer file does, and keeps the
// records; no key is read.
TEST_F(ImportScreenTest, ImportsOfAnEmptyFileSayThereIsNothingAndKeepTheRecords) {
  // Each target starts as 408 bytes of 'o' so that any rewrite, even one that writes nothing,
  // would show up.
  const std::string old(408, 'o');
  const struct {
    void (*run)();
    const char* csv;
    const char* target;
    const char* shownName;
  } cases[] = {
      {ArticleImport, "improduk.csv", "ABASE.SDB", "IMPRODUK.CSV"},
      {SupplierImport, "IMLIEFER.csv", "LBASE.SDB", "IMLIEFER.CSV"},
      {UserImport, "imuser.csv", "USRDAT.SDB", "IMUSER.CSV"},
  };
  // The console is not reset between cases, so the bell count grows by one per case: 1, 2, 3.
  size_t bells = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csv);
    Spit(c.target, old);
    // The source holds just one empty CR LF line.
    Spit(c.csv, "\r\n");
    c.run();
    EXPECT_EQ(platform::headless::Bells(), ++bells);
    const std::string text = std::string("Es wurden keine importierbaren Daten gefunden (") + c.shownName + ")";
    bool shown = false;
    // The note's row differs between the imports, so all 25 screen rows are searched.
    for (int y = 1; y <= 25; ++y) shown = shown || platform::RowText(y).find(text) != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(Slurp(c.target), old);
  }
  // The user import may leave the user list open; it is closed here only if it is.
  if (UserFile().IsOpen()) UserFile().Close();
}

TEST_F(ImportScreenTest, UserImportLeavesTheUserListOpen) {
  Spit("imuser.csv", "0;Anna;CHEF;1234\r\n");
  bool created = false;
  // The user list is opened before the import, and the import must leave it open with the new
  // single record.
  ASSERT_TRUE(OpenUserFile(created));
  Esc();
  UserImport();
  ASSERT_TRUE(UserFile().IsOpen());
  EXPECT_EQ(UserFile().Count(), 1);
  UserFile().Close();
}

using ExportScreenTest = SetupScreenTest;

TEST_F(ExportScreenTest, CashBookExportNamesTheTillAndFillsGreen) {
  // One cash book record yields two lines in EXKASSE.CSV, one more than the records; the article
  // export below gives seven lines for seven records.
  WriteRecords<CashBookRecord>("CBASE2.SDB", {CashBookRecord{}});
  Esc();
  CashBookExport();
  // Row 1 of the work window names the till.
  EXPECT_EQ(WorkText(1, 1, 20), " Verkado            ");
  EXPECT_EQ(WorkText(25, 12, 39), "EXPORT erfolgreich beendet![ESC]       ");
  EXPECT_EQ(TextLines("EXKASSE.CSV").size(), 2u);
}

TEST_F(ExportScreenTest, ArticleExportWritesEveryRecordAndWaitsForEsc) {
  WriteRecords<ArticleRecord>("ABASE.SDB", std::vector<ArticleRecord>(7));
  // Nothing is queued, so the export runs to its wait for ESC and the output file is read at that
  // point.
  EXPECT_THROW(ArticleExport(), platform::headless::KeysExhausted);
  EXPECT_EQ(WorkText(25, 12, 32), "EXPORT erfolgreich beendet![ESC]");
  EXPECT_EQ(TextLines("EXPRODUK.CSV").size(), 7u);
}

TEST_F(ExportScreenTest, MissingSourceMessage) {
  // LBASE.SDB was never written, so the supplier export reports it missing in rows 7 and 8 and
  // waits for ESC.
  EXPECT_THROW(SupplierExport(), platform::headless::KeysExhausted);
  EXPECT_EQ(WorkText(1, 7, 46), "SORRY! Die Datei LBASE.SDB konnte im aktuellen");
  EXPECT_EQ(WorkText(1, 8, 40), "Verzeichnis nicht gefunden werden. [ESC]");
}

// The DSFinV-K export asks for the range and writes into "DSFINVK"; the
// menu offers it only in a shop with a fiscal journal.
TEST_F(ExportScreenTest, DsfinvkExportAsksForTheRangeAndWritesTheFiles) {
  // Counts the entries of the menu titled EXPORT in the table built right now, so the count can
  // change once the journal exists.
  auto exportEntries = [] {
    for (const Menu& m : BuildMenuTable())
      if (m.title == "EXPORT") return m.entries.size();
    return size_t{0};
  };
  EXPECT_EQ(exportEntries(), 5u);
  // Two chained entries, a sale and a day close: the second line is made against the head that
  // follows the sale line.
  journal::ChainHead head;
  const std::string sale = journal::MakeEntryLine(
      head, {"2000-07-15T09:00:00", "K1", "Anna", "VERKAUF",
             {{"bon", "7"}, {"b", journal::JoinParts({"0", "1", "Tee", "1", "2.5", "2.5", "7"})}}});
  Spit("FISKAL.JNL", sale + journal::MakeEntryLine(journal::HeadAfter(head, sale),
                                                   {"2000-07-15T18:00:00", "K1", "Anna", "TAGESABSCHLUSS", {}}));
  EXPECT_EQ(exportEntries(), 6u);
  // The start and end dates of the range, each ended by CR; the Esc after them answers the success
  // message.
  platform::headless::PushKeys("2000-07-01\r2000-07-31\r");
  Esc();
  DsfinvkExport();
  EXPECT_EQ(WorkText(25, 12, 32), "EXPORT erfolgreich beendet![ESC]");
  // The one sale gives two lines in transactions.csv.
  EXPECT_EQ(TextLines("DSFINVK/transactions.csv").size(), 2u);
  EXPECT_TRUE(dos::FileExists("DSFINVK/index.xml"));
}

using SupplierScreenTest = SetupScreenTest;

// Every field gets a value, several derived from the company, so records differ and a field moved
// or lost changes the encoded bytes.
SupplierRecord Supplier(std::string company) {
  SupplierRecord s;
  s.id = "ID-" + company;
  s.company = std::move(company);
  s.postcode = "12345";
  s.city = "Ort";
  s.contact = "Frau X";
  s.poBox = "PF 1";
  s.country = "D";
  s.remark = "Bem";
  s.customerNumber = "KD-" + s.company;
  return s;
}

TEST_F(SupplierScreenTest, ScrollMarks) {
  Esc();
  // With no supplier file and only Esc queued, the manager creates LBASE.SDB empty and returns.
  SupplierManager();  // no file: created empty
  EXPECT_EQ(Slurp("LBASE.SDB"), "");
  WriteRecords<SupplierRecord>("LBASE.SDB", {Supplier("A")});
  EXPECT_THROW(SupplierManager(), platform::headless::KeysExhausted);
  // With one record the mark at column 71 of row 17 is "\x18". The list row shows company,
  // postcode and city, then contact, and column 13 of row 3 shows the selected company.
  EXPECT_EQ(WorkText(71, 17, 1), "\x18");
  EXPECT_EQ(WorkText(2, 17, 20), "A, 12345 Ort, Frau X");
  EXPECT_EQ(WorkText(13, 3, 1), "A");
  WriteRecords<SupplierRecord>("LBASE.SDB", {Supplier("A"), Supplier("B")});
  EXPECT_THROW(SupplierManager(), platform::headless::KeysExhausted);
  // With two records and the first selected, the mark is "\x19". After Down the second record is
  // selected and the mark is "\x18" again.
  EXPECT_EQ(WorkText(71, 17, 1), "\x19");
  Extended(Down);
  EXPECT_THROW(SupplierManager(), platform::headless::KeysExhausted);
  EXPECT_EQ(WorkText(71, 17, 1), "\x18");
  EXPECT_EQ(WorkText(13, 3, 1), "B");
}

TEST_F(SupplierScreenTest, DeletingTheThirdOfFiveKeepsOrderAndFields) {
  std::vector<SupplierRecord> five;
  for (const char* c : {"A", "B", "C", "D", "E"}) five.push_back(Supplier(c));
  WriteRecords("LBASE.SDB", five);
  // Two Downs select the third record (index 2), F3 deletes it, "J" confirms and Esc leaves.
  Extended(Down);
  Extended(Down);
  Extended(F3);
  Keys("J");
  Esc();
  SupplierManager();
  const auto got = ReadRecords<SupplierRecord>("LBASE.SDB");
  ASSERT_EQ(got.size(), 4u);
  five.erase(five.begin() + 2);
  // Records are compared as encoded bytes, so every field of the four survivors must match the
  // list with index 2 erased.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(Encode(got[i]), Encode(five[i])) << i;
}

TEST_F(SupplierScreenTest, NewSupplierAndEscOnCompany) {
  // The first F1 is dropped by Esc on the company field. The second enters the company, skips 12
  // fields with CR and sets the customer number.
  Extended(F1);
  Esc();  // on the company: nothing saved
  Extended(F1);
  Keys("Obst GmbH\r");
  for (int i = 0; i < 12; ++i) Keys("\r");
  Keys("KD7\r");
  Esc();
  SupplierManager();
  const auto got = ReadRecords<SupplierRecord>("LBASE.SDB");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].company, "Obst GmbH");
  EXPECT_EQ(got[0].customerNumber, "KD7");
  EXPECT_EQ(got[0].id.size(), 15u);
  // The id starts with the fixture's fixed clock as day, month, year, hour, minute, second: 05 03
  // 2001 09 07 03 gives "05032001090703", followed by one more character that is not checked.
  EXPECT_EQ(got[0].id.substr(0, 14), "05032001090703");
}

TEST_F(SupplierScreenTest, DeleteOnEmptyFileKeepsItEmpty) {
  // Deleting on an empty list and confirming must still leave the file empty.
  Extended(F3);
  Keys("j");
  Esc();
  SupplierManager();
  EXPECT_EQ(Slurp("LBASE.SDB"), "");
}

using CheckScreenTest = SetupScreenTest;

TEST_F(CheckScreenTest, CountsMarksAndReopensTheFiles) {
  // 1234 × 110 zero bytes are reported as 1234 entries, so the check counts the file size in steps
  // of 110 bytes.
  Spit("CBASE2.SDB", std::string(1234 * 110, '\0'));
  bool created = false;
  ASSERT_TRUE(OpenUserFile(created));
  EXPECT_THROW(DatabaseCheck(), platform::headless::KeysExhausted);
  EXPECT_EQ(WorkText(17, 7, 19), "OK  (1234 Eintr\x84ge)");
  EXPECT_EQ(WorkAttr(17, 7) & 0x0f, platform::LightGreen);
  EXPECT_EQ(WorkText(17, 11, 1), "X");
  // The mask 0x8f keeps the blink bit with the foreground, so the "X" must be light red and
  // blinking. It stands in the row of EXKASSE.CSV, which this test never writes.
  EXPECT_EQ(WorkAttr(17, 11) & 0x8f, platform::LightRed | platform::Blink);
  EXPECT_EQ(WorkText(2, 17, 61),
            "KERNwerk     (Verkado KERNPROGAMM)       - 23.06.2000 / V3.22");
  EXPECT_EQ(WorkText(2, 11, 12), "EXKASSE.CSV ");
  EXPECT_EQ(WorkText(42, 11, 25), " - Kassenbuch Exportdatei");
  Esc();
  // The console is reset and the work window restored for a second run that ends on Esc. After it
  // the user list must be open again.
  platform::headless::Reset();
  platform::Window(2, 3, 77, 23);
  Esc();
  DatabaseCheck();
  EXPECT_TRUE(UserFile().IsOpen());
  UserFile().Close();
  if (ArticleFile().IsOpen()) ArticleFile().Close();
}

using AdvertisingScreenTest = SetupScreenTest;

TEST_F(AdvertisingScreenTest, ShowsThreeLinesAndStoresNewOnes) {
  Spit("werbung.txt", "eins\r\nzwei\r\ndrei\r\nvier\r\nfuenf\r\n");
  // "Ja" answers the question, then three new lines follow.
  Keys("Ja\r");
  Keys("Neu 1\r");
  // 100 characters are typed but only 80 are stored.
  Keys(std::string(100, 'x') + "\r");
  // The backspace removes the 'u', so "Neu", backspace, "3" is stored as "Ne3".
  Keys("Neu\x08" "3\r");
  AdvertisingEditor();
  EXPECT_EQ(ReadAdvertising(), (AdvertisingLines{"Neu 1", std::string(80, 'x'), "Ne3"}));
  // The file is rewritten with exactly the three new lines; the old five are gone.
  EXPECT_EQ(TextLines("werbung.txt").size(), 3u);
}

TEST_F(AdvertisingScreenTest, OtherAnswerChangesNothing) {
  Spit("werbung.txt", "eins\r\nzwei\r\ndrei\r\nvier\r\n");
  // Any answer other than the yes answer leaves the file as it was, with 4 lines.
  Keys("nein\r");
  AdvertisingEditor();
  EXPECT_EQ(TextLines("werbung.txt").size(), 4u);
  Spit("werbung.txt", "eins\r\nzwei\r\ndrei\r\nvier\r\n");
  // Nothing is queued, so the editor stops at its question. The first three lines show on rows 4
  // to 6, padded, in blue on grey.
  EXPECT_THROW(AdvertisingEditor(), platform::headless::KeysExhausted);
  EXPECT_EQ(WorkText(2, 4, 4), "eins");
  EXPECT_EQ(WorkText(2, 6, 5), "drei ");
  EXPECT_EQ(WorkAttr(2, 4), kBlueOnGrey);
}

}  // namespace
}  // namespace verkado
