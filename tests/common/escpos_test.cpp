// The ESC/POS writer read back by the tests' own decoder: tables, widths,
// cut, drawer pulse, status replies, and the "bondrucker" keys.
#include "common/escpos.h"

#include <gtest/gtest.h>

#include "common/config.h"
#include "tests/support/escpos_decoder.h"

namespace verkado::testing {
namespace {

// Start(19) must decode to exactly two commands, the reset first and the table selection second,
// and the table number must arrive unchanged.
TEST(EscPos, StartSelectsTheTableAfterTheReset) {
  const auto events = DecodeEscPos(escpos::Start(19));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, PrinterEvent::Init);
  EXPECT_EQ(events[1].kind, PrinterEvent::Table);
  EXPECT_EQ(events[1].args, std::vector<int>{19});
}

// The same CP437 input is encoded for five table numbers. ESC and GS each come out as "?", while
// the "V" after them stays as text. Tables 19 and 4 give identical bytes, and only table 16 moves
// the German letters to other codes.
TEST(EscPos, GermanTextAndTheEuroSignInEachTable) {
  // "äöüÄÖÜß" in code page 437, then the euro mark, then ESC and GS bytes
  // that must never reach the printer as commands.
  const std::string text = std::string("\x84\x94\x81\x8e\x99\x9a\xe1 ") + escpos::kEuroMark + " \x1b\x1dV";
  struct Case { int table; std::string expected; } cases[] = {
      {19, "\x84\x94\x81\x8e\x99\x9a\xe1 \xd5 ??V"},  // PC858: € at D5
      {2, "\x84\x94\x81\x8e\x99\x9a\xe1 ? ??V"},      // PC850 has no €
      {16, "\xe4\xf6\xfc\xc4\xd6\xdc\xdf \x80 ??V"},  // Windows-1252
      {0, "\x84\x94\x81\x8e\x99\x9a\xe1 ? ??V"},      // PC437
      {4, "\x84\x94\x81\x8e\x99\x9a\xe1 \xd5 ??V"},   // another maker's number for PC858
  };
  // The table number is streamed on failure, so the message names the failing case.
  for (const Case& c : cases) EXPECT_EQ(escpos::Encode(text, c.table), c.expected) << c.table;
  // Under table 19, byte 0xB5 becomes "?" while 0xCD passes through unchanged.
  EXPECT_EQ(escpos::Encode("\xb5\xcd", 19), "?\xcd") << "a glyph PC858 lacks, one it keeps";
}

// Each case lists the expected paper lines. For example, 57 blanks plus the 16-character date at
// width 48 keep only 32 blanks, so the text ends at column 48. Runs of "_" or "=" are cut to the
// width, while 40 "x" wrap into 32 letters plus 8 pushed right behind 24 blanks.
TEST(EscPos, LinesFitThePaper) {
  const std::string item = "01 Vollmilch 3,5%                   1.09 EUR     2 Stk.   7%     2.18 EUR";
  struct Case { std::string line; int width; std::vector<std::string> paper; } cases[] = {
      {"kurz", 48, {"kurz"}},
      {std::string(57, ' ') + "Datum:15.07.2000", 48, {std::string(32, ' ') + "Datum:15.07.2000"}},
      {std::string(75, '_'), 48, {std::string(48, '_')}},
      {std::string(64, ' ') + std::string(11, '_'), 32, {std::string(21, ' ') + std::string(11, '_')}},
      {item, 48,
       {"01 Vollmilch 3,5%                   1.09 EUR", std::string(24, ' ') + "2 Stk.   7%     2.18 EUR"}},
      {item, 32, {"01 Vollmilch 3,5%", "        1.09 EUR     2 Stk.   7%", std::string(24, ' ') + "2.18 EUR"}},
      {std::string(35, ' ') + "Rechnungsbetrag (incl. MwSt):  11.25 DM ", 32,
       {"Rechnungsbetrag (incl. MwSt):", std::string(24, ' ') + "11.25 DM"}},
      {std::string(40, 'x'), 32, {std::string(32, 'x'), std::string(24, ' ') + std::string(8, 'x')}},
      {std::string(40, '='), 32, {std::string(32, '=')}},
  };
  for (const Case& c : cases) {
    // At width 32 the item line breaks at blanks into three pieces, the blanks at each break are
    // dropped, and the last two pieces end exactly at column 32.
    EXPECT_EQ(escpos::FitToWidth(c.line, c.width), c.paper) << c.line << " at " << c.width;
    // Each produced line is checked against the width on its own, so an over-long piece is caught
    // even if the expected list were wrong.
    for (const std::string& l : escpos::FitToWidth(c.line, c.width)) EXPECT_LE(l.size(), size_t(c.width));
  }
}

// For each cut mode the output starts with a feed. A Full cut then carries argument 0, Partial
// carries 1, and None produces no second command at all.
TEST(EscPos, CutAndDrawerPulse) {
  struct Case { PaperCut cut; std::vector<int> args; } cases[] = {
      {PaperCut::Full, {0}}, {PaperCut::Partial, {1}}, {PaperCut::None, {}}};
  for (const Case& c : cases) {
    const auto events = DecodeEscPos(escpos::FeedAndCut(c.cut));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, PrinterEvent::Feed);
    EXPECT_GE(events[0].args[0], 4) << "the last line must pass the cutter";
    EXPECT_EQ(events.size(), c.args.empty() ? 1u : 2u);
    if (!c.args.empty()) {
      EXPECT_EQ(events[1].args, c.args);
    }
  }
  // DrawerPulse halves both times into 2 ms steps, so 50 and 250 ms become 25 and 125, and pin 2
  // is sent as 0.
  const auto pin2 = DecodeEscPos(escpos::DrawerPulse(2, 50, 250));
  ASSERT_EQ(pin2.size(), 1u);
  EXPECT_EQ(pin2[0].kind, PrinterEvent::Pulse);
  EXPECT_EQ(pin2[0].args, (std::vector<int>{0, 25, 125}));  // steps of 2 ms
  // Pin 5 is sent as 1, and 510 ms and 2 ms become 255 and 1, so the longest on time shown fills
  // exactly one byte.
  EXPECT_EQ(DecodeEscPos(escpos::DrawerPulse(5, 510, 2))[0].args, (std::vector<int>{1, 255, 1}));
}

// StateFrom combines three optional status bytes into one PaperState, and StateText gives the
// German text for that state.
TEST(EscPos, StatusRepliesGiveTheCause) {
  using escpos::PaperState;
  struct Case {
    // The bytes are optional so that a query without a reply can be passed as nullopt. The last
    // case shows that printer byte 0x12 with no cause or roll byte still gives Ready.
    std::optional<unsigned char> printer, cause, roll;
    PaperState state;
    const char* text;
  } cases[] = {
      {0x12, 0x12, 0x12, PaperState::Ready, "bereit"},
      {0x1A, 0x32, 0x72, PaperState::PaperEnd, "Papierende"},
      {0x1A, 0x16, 0x12, PaperState::CoverOpen, "Deckel offen"},
      {0x1A, 0x12, 0x12, PaperState::Offline, "offline"},
      {0x12, 0x12, 0x1E, PaperState::NearEnd, "Papier geht zu Ende"},
      {0x12, std::nullopt, std::nullopt, PaperState::Ready, "bereit"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escpos::StateFrom(c.printer, c.cause, c.roll), c.state) << c.text;
    EXPECT_EQ(escpos::StateText(c.state), c.text);
  }
  // Bytes 0x12 and 0x7E count as replies to a status query; 0x10 and 0x92 do not.
  EXPECT_TRUE(escpos::IsStatusReply(0x12));
  EXPECT_TRUE(escpos::IsStatusReply(0x7E));
  EXPECT_FALSE(escpos::IsStatusReply(0x10));  // the first byte of an automatic status block
  EXPECT_FALSE(escpos::IsStatusReply(0x92));
}

// This is a complete set of receipt-printer keys. The width value is followed by blanks and a
// bracketed hint that must not spoil the number, and "teil" selects the partial cut.
TEST(EscPos, BondruckerKeys) {
  const std::vector<std::string> lines = {
      "druckerport=LPT2",       "bondrucker=escpos",        "bondrucker_tabelle=16",
      "bondrucker_breite=32  [32/42/48]", "bondrucker_schnitt=teil", "bondrucker_schublade=5",
      "bondrucker_puls=100,400"};
  const ReceiptPrinter p = BondruckerFrom(lines);
  EXPECT_EQ(p.kind, PrinterKind::EscPos);
  EXPECT_EQ(p.table, 16);
  EXPECT_EQ(p.width, 32);
  EXPECT_EQ(p.cut, PaperCut::Partial);
  EXPECT_EQ(p.drawerPin, 5);
  EXPECT_EQ(p.pulseOnMs, 100);
  EXPECT_EQ(p.pulseOffMs, 400);
  // The specified readers do not take the new lines for their keys.
  EXPECT_EQ(DruckerportFrom(lines, "LPT1"), "LPT2");

  // Every value here is unusable. A blank before "=" keeps the "bondrucker" key from matching, so
  // the kind stays Text. Table 300, width "x", cut "halb" and pin 3 fall back to 19, 48, Full and
  // 0. A single pulse number sets only the on time and leaves the off time at 250.
  const ReceiptPrinter defaults = BondruckerFrom(std::vector<std::string>{
      "bondrucker =escpos", "bondrucker_tabelle=300", "bondrucker_breite=x", "bondrucker_schnitt=halb",
      "bondrucker_schublade=3", "bondrucker_puls=50"});
  EXPECT_EQ(defaults.kind, PrinterKind::Text);
  EXPECT_EQ(defaults.table, 19);
  EXPECT_EQ(defaults.width, 48);
  EXPECT_EQ(defaults.cut, PaperCut::Full);
  EXPECT_EQ(defaults.drawerPin, 0);
  EXPECT_EQ(defaults.pulseOnMs, 50);
  EXPECT_EQ(defaults.pulseOffMs, 250);

  // Reading the default lines with and without the receipt-printer keys must give the same values
  // for the other settings.
  Settings withKeys, without;
  SettingsFromLines(DefaultConfigLines(), without);
  std::vector<std::string> all = DefaultConfigLines();
  // Starting at begin() + 1 skips "druckerport=LPT2", so druckerport must still equal its default.
  all.insert(all.end(), lines.begin() + 1, lines.end());
  SettingsFromLines(all, withKeys);
  // Copying bondrucker across leaves only the other fields able to differ.
  withKeys.bondrucker = without.bondrucker;
  EXPECT_EQ(withKeys.druckerport, without.druckerport);
  EXPECT_EQ(withKeys.betrag, without.betrag);
  EXPECT_EQ(withKeys.barcodemodus, without.barcodemodus);
}

}  // namespace
}  // namespace verkado::testing
