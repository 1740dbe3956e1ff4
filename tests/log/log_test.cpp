// The event log, the held record files, the error log and the error-code
// messages, including logs that cannot be written.
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/articles.h"
#include "common/customers.h"
#include "common/log.h"
#include "common/screen.h"
#include "common/suppliers.h"
#include "common/settings.h"
#include "common/users.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "tests/support/temp_dir.h"

namespace verkado {
namespace {

using testing::Slurp;
using testing::Spit;
using testing::TempDir;

// Splits text at each CR LF pair and returns the pieces without their line ends, so "a\r\nb\r\n"
// gives {"a", "b"}. Any text after the last pair is not returned, and the EXPECT fails on it, so a
// missing final line end or a bare LF is caught.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // start moves two characters past each pair found; once no pair is left, start equals
  // text.size() only if the text ended on a line end.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text does not end with a line end";
  return lines;
}

// The tests open bare file names and count the entries of ".", so they rely on shop being the
// current directory while each test runs.
struct LogFixture : ::testing::Test {
  TempDir shop;
  void SetUp() override {
    // The log lines below show "01.03.2001" and "09:05" from this time; the seconds and hundredths
    // never appear in them.
    platform::testclock::Set({2001, 3, 1, 9, 5, 3, 40});
    platform::headless::Reset();
    // Sounds are recorded and the record emptied, so Tones() holds only this test's tones.
    platform::testsound::Record(true);
    platform::testsound::Clear();
    // Until a test names a user, every line carries "Kein Benutzer".
    SetLogUser(kNoUser);
    SetLogFailureNotice(ShowMessageRow);  // as RunProgram does
  }
  void TearDown() override {
    // Closed here even in tests whose open failed, so the next test opens the log anew.
    CloseEventLog();
    platform::testclock::Release();
  }
};

using EventLog = LogFixture;

// With no files present, opening creates the log with its header, writes one code 001 "angelegt"
// line for each record file it creates, then "Programmstart"; closing adds "Programm beendet".
TEST_F(EventLog, FirstStartCreatesLogAndRecordFiles) {
  ASSERT_TRUE(OpenEventLog());
  CloseEventLog();
  EXPECT_EQ(CrLfLines(Slurp("SHOPLOG.TXT")),
            (std::vector<std::string>{
                "Datum;Zeit;Benutzer;Code;Aktion;Daten;",
                "01.03.2001;09:05;Kein Benutzer;001;ABASE.SDB angelegt;;",
                "01.03.2001;09:05;Kein Benutzer;001;LBASE.SDB angelegt;;",
                "01.03.2001;09:05;Kein Benutzer;001;KUNDEN.SDB angelegt;;",
                "01.03.2001;09:05;Kein Benutzer;001;USRDAT.SDB angelegt;;",
                "01.03.2001;09:05;Kein Benutzer;000;Programmstart;;",
                "01.03.2001;09:05;Kein Benutzer;000;Programm beendet;;"}));
  for (const char* name : {"ABASE.SDB", "LBASE.SDB", "KUNDEN.SDB", "USRDAT.SDB"}) {
    EXPECT_EQ(std::filesystem::file_size(name), 0u) << name;
  }
  // Only the user file's mode is checked: owner read and write, nothing for group or others.
  struct stat st {};
  ASSERT_EQ(stat("USRDAT.SDB", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // access codes inside
}

TEST_F(EventLog, LaterStartAppendsWithoutHeaderAndKeepsTheFiles) {
  // The log exists with its header, so opening must append without writing a second header.
  Spit("shoplog.txt", "Datum;Zeit;Benutzer;Code;Aktion;Daten;\r\nold;\r\n");
  for (const char* name : {"abase.sdb", "LBASE.SDB", "kunden.sdb", "usrdat.SDB"})
    Spit(name, std::string(10, 'x'));
  // Set before opening so the mode matches the one a first start would create.
  ASSERT_EQ(chmod("usrdat.SDB", 0600), 0);  // as the till keeps it
  ASSERT_TRUE(OpenEventLog());
  EXPECT_TRUE(ArticleFile().IsOpen());
  EXPECT_TRUE(CustomerFile().IsOpen());
  EXPECT_TRUE(SupplierFile().IsOpen());
  EXPECT_TRUE(UserFile().IsOpen());
  SetLogUser("MEIER");
  LogEvent("005", "Bezahlt: Rechnungsbetrag", "12,50");
  EXPECT_EQ(CrLfLines(Slurp("shoplog.txt")),
            (std::vector<std::string>{"Datum;Zeit;Benutzer;Code;Aktion;Daten;", "old;",
                                      "01.03.2001;09:05;Kein Benutzer;000;Programmstart;;",
                                      "01.03.2001;09:05;MEIER;005;Bezahlt: Rechnungsbetrag;12,50;"}));
  // Opening leaves the record file's content as it was.
  EXPECT_EQ(Slurp("abase.sdb"), std::string(10, 'x'));
  // The existing files were opened, not created beside them in upper case.
  const auto entries = std::distance(std::filesystem::directory_iterator("."),
                                     std::filesystem::directory_iterator());
  // Five entries are the log and the four record files; a sixth would be an upper-case file
  // created beside a lower-case one.
  EXPECT_EQ(entries, 5);
}

// EventLine joins date, time, user, code, action and data, each followed by ';', without escaping,
// so the ';' inside the action stays. With 300 data characters the line is cut to 255 characters,
// final ';' included in what is cut.
TEST_F(EventLog, LinesAreComposedAsTheyAreAndCutAt255) {
  SetLogUser("SCHULZ");
  EXPECT_EQ(EventLine("010", "Kunde dem Kauf zugeordnet:Hans; Meier", "1001"),
            "01.03.2001;09:05;SCHULZ;010;Kunde dem Kauf zugeordnet:Hans; Meier;1001;");
  const std::string longLine = EventLine("007", "STORNO", std::string(300, 'a'));
  EXPECT_EQ(longLine.size(), 255u);
  EXPECT_TRUE(longLine.starts_with("01.03.2001;09:05;SCHULZ;007;STORNO;aaa"));
  SetLogUser(kNoUser);
  EXPECT_EQ(EventLine("000", "Modus", "1"), "01.03.2001;09:05;Kein Benutzer;000;Modus;1;");
}

// A directory under the log's name can be neither opened nor created as a file, so the start fails
// and the log counts as closed.
TEST_F(EventLog, NeitherOpenedNorCreatedFailsTheStart) {
  std::filesystem::create_directory("shoplog.txt");
  EXPECT_FALSE(OpenEventLog());
  EXPECT_FALSE(EventLogOpen());
}

// A record file blocked the same way fails the start too, even though the log itself could be
// created.
TEST_F(EventLog, ARecordFileThatCannotBeCreatedFailsTheStart) {
  std::filesystem::create_directory("KUNDEN.SDB");
  EXPECT_FALSE(OpenEventLog());
}

// Every write of the event log meets a full disk.
int LogDiskFull(dos::FileOp op, int, const char* path) {
  // Returns ENOSPC only for a Write whose path ends in "shoplog.txt", compared without regard to
  // case; 11 is that name's length. Every other operation and path gets 0.
  const std::string p = path;
  return op == dos::FileOp::Write && p.size() >= 11 && strcasecmp(p.c_str() + p.size() - 11, "shoplog.txt") == 0
             ? ENOSPC
             : 0;
}

// Installs the hook for its scope and removes it in the destructor, so later tests write normally.
struct FullLogDisk {
  FullLogDisk() { dos::fileOpHook = &LogDiskFull; }
  ~FullLogDisk() { dos::fileOpHook = nullptr; }
};

TEST_F(EventLog, AFullDiskIsReportedOnceOnTheMessageRowAndTheSaleGoesOn) {
  // Seeded before the hook is installed, so this write still succeeds.
  Spit("shoplog.txt", std::string(kEventLogHeader) + "\r\n");
  const FullLogDisk full;
  // The notice attribute is the background in the high nibble and the text in the low one: 4 and
  // 14 give 0x4E, checked below.
  settings().colourAlertText = 14;
  settings().colourAlertBack = 4;
  // Window, colour and cursor are set first so the test can check that the notice puts them back.
  platform::Window(2, 2, 77, 23);
  platform::TextColor(platform::Black);
  platform::TextBackground(platform::LightGray);
  platform::GotoXY(5, 6);
  // The start still succeeds although its own Programmstart line cannot be written: the failure is
  // shown, not fatal.
  ASSERT_TRUE(OpenEventLog());  // its own lines already fail
  const std::string row = platform::RowText(25);
  EXPECT_EQ(row.substr(0, kEventLogWriteFailed.size()), kEventLogWriteFailed);
  EXPECT_EQ(platform::CellAt(1, 25).attr, 0x4E);
  // Window, cursor and colour as they were.
  const platform::WindowRect w = platform::CurrentWindow();
  EXPECT_EQ(w.left, 2);
  EXPECT_EQ(w.bottom, 23);
  EXPECT_EQ(platform::WhereX(), 5);
  EXPECT_EQ(platform::WhereY(), 6);
  // 0x70 is the attribute set above by TextColor(Black) and TextBackground(LightGray).
  EXPECT_EQ(platform::TextAttr(), 0x70);
  // Once: later failures leave the row alone.
  platform::Window(1, 25, 80, 25);
  platform::ClrScr();
  platform::Window(2, 2, 77, 23);
  LogEvent("005", "Bezahlt: Rechnungsbetrag", "1,00");
  EXPECT_EQ(platform::RowText(25), std::string(80, ' '));
}

using ErrorLog = LogFixture;

TEST_F(ErrorLog, KindsWriteTheirLineOthersOnlyTouchTheFile) {
  // Kind 7 creates FEHLER.TXT but writes nothing into it.
  LogFileError(7);
  EXPECT_TRUE(std::filesystem::exists("FEHLER.TXT"));
  EXPECT_EQ(Slurp("FEHLER.TXT"), "");
  // Kinds 0 to 3 each write their line; -1 and 4 add nothing.
  for (int kind = 0; kind <= 3; ++kind) LogFileError(kind);
  LogFileError(-1);
  LogFileError(4);
  EXPECT_EQ(Slurp("FEHLER.TXT"),
            "FEHLER: Datei erzeugen\r\nFEHLER: Datei oeffnen\r\nFEHLER: Datei loeschen\r\n"
            "FEHLER: Datei umbenennen\r\n");
}

TEST_F(ErrorLog, AnErrorLogThatCannotBeWrittenIsReportedOnce) {
  // A directory named fehler.txt keeps the error log from being written.
  std::filesystem::create_directory("fehler.txt");
  ASSERT_TRUE(OpenEventLog());
  LogFileError(FileErrorRename);
  EXPECT_EQ(platform::RowText(25).substr(0, kErrorLogWriteFailed.size()), kErrorLogWriteFailed);
  platform::Window(1, 25, 80, 25);
  platform::ClrScr();
  platform::Window(1, 1, 80, 25);
  LogFileError(FileErrorDelete);
  EXPECT_EQ(platform::RowText(25), std::string(80, ' '));
  // The event log itself still works.
  LogEvent("000", "Modus", "1");
  // The log was created by OpenEventLog under the upper-case name, which is the name read here.
  EXPECT_TRUE(Slurp("SHOPLOG.TXT").ends_with("000;Modus;1;\r\n"));
}

using ErrorCodes = LogFixture;

// Codes 1 to 4 have their own text; 5 to 22 give an empty description in the same frame, with the
// number padded to three digits; 0, 23 and -1 give an empty string.
TEST_F(ErrorCodes, TextsOfTheCodes) {
  const struct { int code; const char* text; } cases[] = {
      {1, "Fehler: Die Datei wurde nicht gefunden. [CODE:FE001]"},
      {2, "Fehler: Die Datei konnte nicht ge\x94" "ffnet werden. [CODE:FE002]"},
      {3, "Fehler: Die Datei konnte nicht geschrieben werden. [CODE:FE003]"},
      {4, "Fehler: Auf das Programmverzeichnis kann nicht zugegriffen werden. [CODE:FE004]"},
      {5, "Fehler:  [CODE:FE005]"}, {9, "Fehler:  [CODE:FE009]"}, {22, "Fehler:  [CODE:FE022]"},
      {0, ""}, {23, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(ErrorCodeText(c.code), c.text) << c.code;
}

// The text is written at the cursor in attribute 0x4E and followed by a line end, after which the
// attribute is 0x07 and one 5000 Hz tone of 0 ms has been played.
TEST_F(ErrorCodes, ShownYellowOnRedWithAClickThenLightGreyOnBlack) {
  platform::GotoXY(3, 4);
  ShowErrorCode(9);
  const std::string text = "Fehler:  [CODE:FE009]";
  // RowText is indexed from 0, so screen column 3 is index 2.
  EXPECT_EQ(platform::RowText(4).substr(2, text.size()), text);
  for (size_t i = 0; i < text.size(); ++i)
    EXPECT_EQ(platform::CellAt(static_cast<int>(3 + i), 4).attr, 0x4E) << i;
  EXPECT_EQ(platform::WhereX(), 1);  // line end written
  EXPECT_EQ(platform::WhereY(), 5);
  EXPECT_EQ(platform::TextAttr(), 0x07);
  ASSERT_EQ(platform::testsound::Tones().size(), 1u);
  EXPECT_EQ(platform::testsound::Tones()[0].hz, 5000);
  EXPECT_EQ(platform::testsound::Tones()[0].ms, 0);
}

// For code 23 nothing is written and no line end follows, so the cursor stays at column 3, but the
// attribute is still reset to 0x07 over the White set before, and the tone still plays.
TEST_F(ErrorCodes, UnknownCodeWritesNothingButClicks) {
  platform::TextColor(platform::White);
  platform::GotoXY(3, 4);
  ShowErrorCode(23);
  EXPECT_EQ(platform::RowText(4), std::string(80, ' '));
  EXPECT_EQ(platform::WhereX(), 3);
  EXPECT_EQ(platform::TextAttr(), 0x07);
  EXPECT_EQ(platform::testsound::Tones().size(), 1u);
}

}  // namespace
}  // namespace verkado
