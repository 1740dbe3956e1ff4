// The headless console: cells, window, cursor, attributes, scrolling and the key queue.
#include <gtest/gtest.h>

#include "platform/console.h"

namespace platform {
namespace {

// The console's state lives outside any object and is shared by all tests. Reset gives each test a
// blank screen, the whole window, attribute 0x07, an empty key queue and a visible cursor.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

// An all-blank row makes find_last_not_of return npos, and npos + 1 wraps to 0, so the whole row
// is erased and "" is returned.
std::string Trimmed(int y) {
  std::string row = RowText(y);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

TEST_F(ConsoleTest, FreshScreenIsBlankLightGreyWithWholeWindow) {
  // The screen is 80 columns by 25 rows, with coordinates starting at 1.
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  EXPECT_EQ(CellAt(80, 25).attr, 0x07);
  const WindowRect w = CurrentWindow();
  EXPECT_EQ(w.left, 1);
  EXPECT_EQ(w.top, 1);
  EXPECT_EQ(w.right, 80);
  EXPECT_EQ(w.bottom, 25);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_TRUE(CursorVisible());
}

TEST_F(ConsoleTest, WriteUsesAttributeAndMovesCursor) {
  TextColor(Yellow);
  TextBackground(Blue);
  GotoXY(5, 3);
  Write("Kasse \x84");
  EXPECT_EQ(Trimmed(3), "    Kasse \x84");
  // The attribute byte holds the background in bits 4 to 6 and the foreground in the low nibble,
  // so 0x1E is background 1 with foreground 14.
  EXPECT_EQ(CellAt(5, 3).attr, 0x1E);
  EXPECT_EQ(CellAt(11, 3).ch, 0x84);
  EXPECT_EQ(WhereX(), 12);
  EXPECT_EQ(WhereY(), 3);
  TextColor(LightRed + Blink);
  // Blink is bit 7: 0x80 plus background 1 in 0x10 plus foreground 0x0C gives 0x9C.
  EXPECT_EQ(TextAttr(), 0x9C);
  TextBackground(15);  // only eight backgrounds
  // 15 keeps only its low three bits, 7, so the background nibble becomes 7 and blink and the
  // foreground stay: 0xFC.
  EXPECT_EQ(TextAttr(), 0xFC);
}

TEST_F(ConsoleTest, WindowWrapsAtRightEdgeAndScrollsAtBottom) {
  Window(11, 6, 15, 8);  // 5 columns, 3 rows
  Write("abcdefgh");
  EXPECT_EQ(RowText(6).substr(10, 5), "abcde");
  EXPECT_EQ(RowText(7).substr(10, 5), "fgh  ");
  // WhereX and WhereY count from the window's corner, not the screen's. After "fgh" the cursor is
  // at column 4 of window row 2.
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 2);
  WriteLn();
  TextBackground(Red);
  WriteLn("123");  // the cursor is on the last row: the line feed scrolls
  Write("XY");  // third line full: the window scrolls, the rest of the screen stays
  // Trace: the first WriteLn moves to row 3, and "123" is written there. Its line feed then
  // scrolls "abcde" out, leaving "fgh" on row 1, "123" on row 2 and a blank row 3 where "XY"
  // lands.
  EXPECT_EQ(RowText(6).substr(10, 5), "fgh  ");
  EXPECT_EQ(RowText(7).substr(10, 5), "123  ");
  EXPECT_EQ(RowText(8).substr(10, 5), "XY   ");
  // Cell 14 of row 8 is blank; its attribute is the red background 4 with grey foreground 7.
  EXPECT_EQ(CellAt(14, 8).attr, 0x47);  // the new line is blank in the current attribute
  EXPECT_EQ(RowText(5), std::string(80, ' '));
  EXPECT_EQ(RowText(9), std::string(80, ' '));
  EXPECT_EQ(CellAt(10, 7).ch, ' ');
  EXPECT_EQ(CellAt(16, 7).ch, ' ');
}

// "abc" fills row 1, and writing "f" into the last cell scrolls at once. "abc" is lost, "def"
// moves up to row 1, and the cursor waits at column 1 of row 2.
TEST_F(ConsoleTest, WritingTheLastCellOfTheWindowScrolls) {
  Window(1, 1, 3, 2);
  Write("abcdef");
  EXPECT_EQ(RowText(1).substr(0, 3), "def");
  EXPECT_EQ(RowText(2).substr(0, 3), "   ");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(ConsoleTest, ControlCharactersActAndGraphicsPrint) {
  // Backspace steps back so X overwrites b, and CR returns to column 1 so Z overwrites a.
  Write("ab\x08X\rZ");
  EXPECT_EQ(Trimmed(1), "ZX");
  Write("\x07");
  EXPECT_EQ(headless::Bells(), 1u);
  EXPECT_EQ(Trimmed(1), "ZX");
  Write("\n\x18\x19\x7f\x01");
  // LF only moves down a row and keeps column 2. The following bytes, control codes included, are
  // printed as glyphs in columns 2 to 5.
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(RowText(2).substr(1, 4), "\x18\x19\x7f\x01");
}

// The window is 11 by 3. (12,1) is past its width, (1,4) past its height and (0,1) below its first
// column, so only (3,2) takes effect.
TEST_F(ConsoleTest, GotoXYOutsideWindowAndInvalidWindowAreIgnored) {
  Window(10, 10, 20, 12);
  GotoXY(3, 2);
  GotoXY(12, 1);
  GotoXY(1, 4);
  GotoXY(0, 1);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  // Each of these windows is rejected: left beyond right, right beyond 80, and a left of 0. The
  // window from 10,10 to 20,12 stays in force.
  Window(5, 5, 4, 6);
  Window(1, 1, 81, 25);
  Window(0, 1, 10, 25);
  EXPECT_EQ(CurrentWindow().left, 10);
  EXPECT_EQ(CurrentWindow().bottom, 12);
  GotoXY(11, 3);
  EXPECT_EQ(WhereX(), 11);
}

TEST_F(ConsoleTest, ClrScrAndClrEolStayInsideTheWindow) {
  for (int y = 1; y <= 25; ++y) {
    GotoXY(1, y);
    // Row 25 gets only 79 characters, because writing the screen's last cell would scroll the
    // whole-screen window.
    Write(std::string(80, '#').substr(0, y == 25 ? 79 : 80));
  }
  Window(3, 3, 6, 4);
  TextBackground(Green);
  ClrScr();
  // ClrScr clears only columns 3 to 6 of rows 3 and 4, using green background 2 with grey text,
  // which is 0x27. It puts the cursor at the window's corner.
  EXPECT_EQ(RowText(3).substr(0, 8), "##    ##");
  EXPECT_EQ(RowText(4).substr(0, 8), "##    ##");
  EXPECT_EQ(RowText(5).substr(0, 8), "########");
  EXPECT_EQ(CellAt(3, 3).attr, 0x27);
  EXPECT_EQ(WhereX(), 1);
  Window(1, 10, 80, 10);
  GotoXY(78, 1);
  ClrEol();
  // ClrEol clears columns 78 to 80 of the one-row window; substr(75) is columns 76 to 80.
  EXPECT_EQ(RowText(10).substr(75), "##   ");
  EXPECT_EQ(WhereX(), 78);
}

TEST_F(ConsoleTest, SaveAndRestoreScreen) {
  Write("vorher");
  const std::vector<Cell> saved = SaveScreen();
  // The saved copy covers every cell: 80 × 25 = 2000.
  ASSERT_EQ(saved.size(), 2000u);
  ClrScr();
  Write("nachher");
  RestoreScreen(saved);
  EXPECT_EQ(Trimmed(1), "vorher");
}

TEST_F(ConsoleTest, CursorOnOff) {
  CursorOff();
  EXPECT_FALSE(CursorVisible());
  CursorOn();
  EXPECT_TRUE(CursorVisible());
}

TEST_F(ConsoleTest, KeysComeInOrderWithExtendedPairs) {
  headless::PushKeys("a\x84");
  headless::PushExtended(key::F1);
  headless::PushKey(key::Enter);
  // An extended key is queued as two bytes, 0 and then its scan code. Three pushes therefore give
  // five pending bytes.
  EXPECT_EQ(headless::PendingKeys(), 5u);
  EXPECT_TRUE(KeyPressed());
  const unsigned char expected[] = {'a', 0x84, 0, key::F1, key::Enter};
  for (unsigned char e : expected) EXPECT_EQ(ReadKey(), e);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(ConsoleTest, DryQueueThrowsInsteadOfHanging) {
  EXPECT_THROW(ReadKey(), headless::KeysExhausted);
  // With a limit of 3, three empty polls return false and the fourth throws. This turns a test
  // that waits for a key that never comes into a failure instead of a hang.
  headless::SetIdlePollLimit(3);
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(KeyPressed());
  EXPECT_THROW(KeyPressed(), headless::KeysExhausted);
  // A key in between starts the count afresh.
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(KeyPressed());
  headless::PushKey('x');
  // Reading a key also restarts the count, so three more empty polls are allowed again.
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(KeyPressed());
  EXPECT_THROW(KeyPressed(), headless::KeysExhausted);
}

TEST_F(ConsoleTest, ResetClearsEverything) {
  Window(2, 2, 10, 10);
  TextColor(White);
  Write("x");
  headless::PushKey('k');
  CursorOff();
  headless::Reset();
  EXPECT_EQ(RowText(2), std::string(80, ' '));
  EXPECT_EQ(CurrentWindow().left, 1);
  EXPECT_EQ(TextAttr(), 0x07);
  EXPECT_EQ(headless::PendingKeys(), 0u);
  EXPECT_TRUE(CursorVisible());
}

}  // namespace
}  // namespace platform
