// The line editors and field display: results, the cells they leave, clicks.
#include <vector>

#include "common/screen.h"
#include "screen_fixture.h"

namespace verkado::test {
namespace {

using platform::headless::PushExtended;
using platform::headless::PushKeys;

// Counts every recorded tone and expects each one to be the 700 Hz, 30 ms key click, so a tone of
// another pitch or length fails the test while still being counted.
int ClickCount() {
  int n = 0;
  for (const auto& t : platform::testsound::Tones()) {
    EXPECT_EQ(t.hz, 700);
    EXPECT_EQ(t.ms, 30);
    ++n;
  }
  return n;
}

using EditorTest = ScreenTest;

// Each case types its keys at column x of row 3. At column 70 only three digits are kept, so
// "12345" yields 123.
TEST_F(EditorTest, AmountEditorResults) {
  const struct { const char* keys; int x; double result; } cases[] = {
      {"1K2\r", 5, 2},           // "K" removes like Backspace
      {"1,5\r", 5, 1.5},         // comma kept as a point
      {"1.25\r", 5, 1.25},
      {"1234567\r", 5, 123456},  // only six characters count
      {"12\x1b", 5, 0},          // Esc gives 0 whatever was typed
      {"\r", 5, 0},
      {"1.2.3\r", 5, 0},         // two points: not a number
      {"12\b3\r", 5, 13},
      {"1a-b 5\r", 5, 15},       // anything else is ignored
      {"12345\r", 70, 123},      // the text never reaches beyond column 73
      {"5.\r", 5, 5},
      {".5\r", 5, 0.5},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh headless screen and an empty key queue, so keys left over from
    // one case cannot feed the next.
    platform::headless::Reset();
    PushKeys(c.keys);
    EXPECT_DOUBLE_EQ(EditAmount(c.x, 3), c.result) << c.keys;
    // No key may be left pending, so the editor ends exactly on Enter or Esc and does not stop
    // early.
    EXPECT_EQ(platform::headless::PendingKeys(), 0u) << c.keys;
  }
}

TEST_F(EditorTest, AmountEditorLeftKeyRemovesAndOtherExtendedKeysAreIgnored) {
  PushKeys("12");
  // Left removes the "2" before the 7 is typed, which gives 17.
  PushExtended(platform::key::Left);
  PushExtended(platform::key::Up);  // its scan code 72 is "H": no digit
  PushKeys("7\r");
  EXPECT_DOUBLE_EQ(EditAmount(5, 3), 17);
  // Two keys, two clicks for each extended key: 2 + 2 + 2 + 2.
  EXPECT_EQ(ClickCount(), 8);
}

// The cells are prefilled with x so the test shows which cells the editor writes. Only the first
// three change: the "1" and two blanks.
TEST_F(EditorTest, AmountEditorBlanksWhatItRemovedAndNothingBeyond) {
  platform::GotoXY(5, 3);
  platform::Write("xxxxxxxx");
  PushKeys("12\b\r");
  EXPECT_DOUBLE_EQ(EditAmount(5, 3), 1);
  EXPECT_EQ(ScreenText(5, 3, 8), "1  xxxxx");
}

TEST_F(EditorTest, AmountEditorWorksInTheActiveWindow) {
  // Window coordinates are offset by one from screen coordinates, so window column 70 of row 5 is
  // screen column 71 of row 6. The three-digit cut holds in window coordinates.
  platform::Window(2, 2, 77, 23);
  PushKeys("12345\r");
  EXPECT_DOUBLE_EQ(EditAmount(70, 5), 123);
  EXPECT_EQ(ScreenText(71, 6, 4), "123 ");
}

TEST_F(EditorTest, NumberEditorRoundsHalfAwayFromZeroAndHoldsTheIntegerRange) {
  // Halves round away from zero, so 2.5 gives 3 and 0.5 gives 1. Anything above 32767 is held at
  // 32767, and Esc gives 0.
  const struct { const char* keys; int result; } cases[] = {
      {"2.5\r", 3},     {"2,4\r", 2},       {"0.5\r", 1},    {"7\r", 7},
      {"32767\r", 32767}, {"32768\r", 32767}, {"999999\r", 32767}, {"12\x1b", 0},
  };
  for (const auto& c : cases) {
    platform::headless::Reset();
    PushKeys(c.keys);
    EXPECT_EQ(EditNumber(5, 3), c.result) << c.keys;
  }
}

TEST_F(EditorTest, TextEditorResults) {
  // Backspace on an empty line does nothing, so "\b\bz" gives "z". Esc drops what was typed.
  const struct { const char* keys; int x; const char* result; } cases[] = {
      {"Hallo Welt\r", 5, "Hallo Welt"},
      {"ab\bc\r", 5, "ac"},
      {"\b\bz\r", 5, "z"},
      {"a\tb\r", 5, "ab"},                 // control keys are not kept
      {"M\x81ller \xe1\r", 5, "M\x81ller \xe1"},  // code page 437 above 127 is kept
      {"abcdef\r", 70, "abc"},             // at column 70 at most 3 characters
      {"abc\x1b", 5, "\x1b"},              // Esc: the Esc character alone
  };
  for (const auto& c : cases) {
    platform::headless::Reset();
    PushKeys(c.keys);
    EXPECT_EQ(EditText(c.x, 3), c.result) << c.keys;
  }
}

TEST_F(EditorTest, TextEditorIgnoresExtendedKeysWithoutClick) {
  PushKeys("a");
  PushExtended(platform::key::Left);
  PushExtended(platform::key::F1);
  PushKeys("b\r");
  EXPECT_EQ(EditText(5, 3), "ab");
  // The amount editor clicks twice for each extended key. Here the two extended keys add no click
  // at all.
  EXPECT_EQ(ClickCount(), 3);  // a, b, Enter
  EXPECT_EQ(ScreenText(5, 3, 3), "ab ");
}

TEST_F(EditorTest, MaskedEditorShowsHashesAndGivesTheText) {
  // Backspace removes the "m" of "geheim", which leaves five hashes and then two blanks before the
  // untouched x.
  platform::GotoXY(10, 4);
  platform::Write("xxxxxxxx");
  PushKeys("geheim\b\r");
  EXPECT_EQ(EditMasked(10, 4), "gehei");
  EXPECT_EQ(ScreenText(10, 4, 8), "#####  x");

  PushKeys("abc\x1b");
  EXPECT_EQ(EditMasked(10, 4), "\x1b");
}

TEST_F(EditorTest, FieldEditorResultsWithoutClicks) {
  const struct { const char* initial; int width; const char* keys; bool left; const char* result; }
  // Up is pushed ahead of every case and has no effect on any result. The initial text is edited
  // as if it had been typed, and the width cuts "ABCXYZ" to "ABCXY".
  cases[] = {
      {"ABC", 5, "\bX\r", false, "ABX"},
      {"ABC", 5, "\bX\x1b", false, "ABC\x1b"},  // Esc: initial text plus Esc
      {"ABC", 5, "XYZ\r", false, "ABCXY"},      // cut to the width
      {"ABC", 5, "\r", true, "AB"},             // Left removes the last character
      {"", 3, "\b\b\r", false, ""},
      {"AB", 4, "\x01" "C\r", false, "ABC"},    // control keys are not kept
  };
  for (const auto& c : cases) {
    platform::headless::Reset();
    // Tones are cleared for each case so the check that no tone was made covers only that case's
    // keys.
    platform::testsound::Clear();
    if (c.left) PushExtended(platform::key::Left);
    PushExtended(platform::key::Up);
    PushKeys(c.keys);
    EXPECT_EQ(EditField(5, 3, c.initial, c.width), c.result) << c.keys;
    EXPECT_TRUE(platform::testsound::Tones().empty()) << c.keys;
  }
}

TEST_F(EditorTest, FieldEditorLeavesTheFieldBlueOnLightGrey) {
  platform::GotoXY(5, 3);
  platform::Write("xxxxxxxx");
  PushKeys("\bX\r");
  EditField(5, 3, "ABC", 5);
  EXPECT_EQ(ScreenText(5, 3, 8), "ABX  xxx");
  // The colour covers exactly the field width, columns 5 to 9. Column 10 keeps the default
  // attribute.
  for (int x = 5; x <= 9; ++x) EXPECT_EQ(Attr(x, 3), MakeAttr(platform::Blue, platform::LightGray));
  EXPECT_EQ(Attr(10, 3), MakeAttr(platform::LightGray, platform::Black));

  // After Esc the screen again shows the initial text, and the typed Q's are blanked.
  PushKeys("QQ\x1b");
  EXPECT_EQ(EditField(5, 3, "ABC", 5), "ABC\x1b");
  EXPECT_EQ(ScreenText(5, 3, 6), "ABC  x");
}

TEST_F(EditorTest, ShowFieldAndShowFieldSelected) {
  const unsigned char normal = MakeAttr(platform::Blue, platform::LightGray);
  const unsigned char selected = MakeAttr(platform::White, platform::Cyan);
  const unsigned char after = MakeAttr(platform::Black, platform::LightGray);
  const struct { int which; unsigned char field; } cases[] = {
      {0, normal}, {1, selected}, {2, normal}};  // ShowField, selected, not selected
  for (const auto& c : cases) {
    platform::headless::Reset();
    platform::GotoXY(3, 2);
    platform::Write("xxxxxxx");
    if (c.which == 0)
      ShowField(3, 2, "Hi", 5);
    else
      ShowFieldSelected(3, 2, "Hi", 5, c.which == 1);
    EXPECT_EQ(ScreenText(3, 2, 7), "Hi   xx") << c.which;
    for (int x = 3; x <= 7; ++x) EXPECT_EQ(Attr(x, 2), c.field) << c.which << " " << x;
    // Masking with 0x7F drops the blink bit. The text attribute left behind is black on light grey
    // whichever call drew the field.
    EXPECT_EQ(platform::TextAttr() & 0x7F, after) << c.which;
  }
}

TEST_F(EditorTest, TonesHaveTheirPitchAndLength) {
  KeyClick();
  AttentionTone();
  const auto& tones = platform::testsound::Tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].hz, 700);
  EXPECT_EQ(tones[0].ms, 30);
  EXPECT_EQ(tones[1].hz, 1230);
  EXPECT_EQ(tones[1].ms, 30);
}

}  // namespace
}  // namespace verkado::test
