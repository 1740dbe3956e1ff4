// The screen routines the setup functions share: the frame, the line input
// and the transfer-screen layout with its progress bar.
#include "platform/console.h"
#include "setup/setup_screen.h"
#include "tests/setup/setup_fixture.h"

namespace setuptest {
namespace {

using namespace verkado;

// The arguments are top, left, bottom and right; 'd' means double lines. The shadow lies one
// column to the right, at column 79 from row 3 on, and one row below, on row 25 across columns 2
// to 79, which is 78 cells. The text attribute is left at the box's colours.
TEST_F(SetupTest, DoubleBoxHasCornersLinesAndAShadow) {
  DrawBox(2, 1, 24, 78, 'd');
  EXPECT_EQ(Text(1, 2, 3), "\xc9\xcd\xcd");
  EXPECT_EQ(Text(78, 2, 1), "\xbb");
  EXPECT_EQ(Text(1, 24, 1), "\xc8");
  EXPECT_EQ(Text(78, 24, 1), "\xbc");
  EXPECT_EQ(Text(1, 10, 1), "\xba");
  EXPECT_EQ(Text(78, 10, 1), "\xba");
  EXPECT_EQ(platform::CellAt(1, 2).attr, Attr(0, 7));
  EXPECT_EQ(Text(79, 3, 1), " ");
  EXPECT_EQ(platform::CellAt(79, 3).attr, Attr(1, 0));
  EXPECT_EQ(Text(2, 25, 78), std::string(78, '\xdc'));
  EXPECT_EQ(Text(1, 25, 1), " ");  // the shadow starts one column in
  EXPECT_EQ(platform::TextAttr(), Attr(0, 7));
}

// Any style other than 'd' draws single lines and no shadow. Each of the five bad boxes has bottom
// above top, bottom at row 25, left at 0, left right of right, or right at 80. None of them may
// change a character.
TEST_F(SetupTest, SingleBoxForAnyOtherStyleAndNothingForBadCoordinates) {
  DrawBox(8, 16, 16, 62, 'x');
  EXPECT_EQ(Text(16, 8, 2), "\xda\xc4");
  EXPECT_EQ(Text(62, 16, 1), "\xd9");
  EXPECT_EQ(Text(63, 9, 1), " ");
  EXPECT_EQ(platform::CellAt(63, 9).attr, Attr(7, 0));  // no shadow
  platform::headless::Reset();
  const std::vector<platform::Cell> before = platform::SaveScreen();
  for (const auto& box : {std::array{5, 10, 4, 20}, std::array{1, 10, 25, 20}, std::array{1, 0, 5, 20},
                          std::array{1, 30, 5, 20}, std::array{1, 10, 5, 80}})
    DrawBox(box[0], box[1], box[2], box[3], 'd');
  const std::vector<platform::Cell> after = platform::SaveScreen();
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i].ch, before[i].ch) << i;
}

// The field starts at column 60 and takes characters only up to column 72, so 20 typed a's keep
// 13. In the second run, backspace removes b, the extended Left key is dropped, and Esc still
// returns the text but sets fieldCancelled. The blank after "ac" shows the field is cleared.
TEST_F(SetupTest, LineFieldStopsAtColumn73AndKeepsTheTextOnEsc) {
  platform::headless::PushKeys(std::string(20, 'a') + "\r");
  EXPECT_EQ(ReadLineField(60, 3), std::string(13, 'a'));
  EXPECT_FALSE(setupInput().fieldCancelled);
  platform::headless::PushKeys("ab\bc");
  platform::headless::PushExtended(platform::key::Left);  // ignored whole
  platform::headless::PushKeys("\x1b");
  EXPECT_EQ(ReadLineField(5, 4), "ac");
  EXPECT_TRUE(setupInput().fieldCancelled);
  EXPECT_EQ(Text(5, 4, 3), "ac ");
}

// The window starts at column 2, row 3, so window row 1 is screen row 3. The bar has 21 cells
// between its two ends. One of three fills 8 cells from window column 35 on, and three of three
// fills all 21.
TEST_F(SetupTest, TransferScreenLayoutAndProgress) {
  platform::Window(2, 3, 77, 23);
  DrawTransferScreen("Artikel-Import", "improduk.csv", "ABASE.SDB");
  EXPECT_EQ(Text(2, 3, 42), " Setup            \xc4\xf0\xc4\xc4 Artikel-Import \xc4\xf0\xc4\xc4");
  EXPECT_EQ(Text(3, 5, 72), std::string(72, '\xc4'));
  EXPECT_EQ(Text(3, 6, 72), "  Quelldatei: improduk.csv" + std::string(46, ' '));
  EXPECT_EQ(Text(3, 7, 72), "  Zieldatei : ABASE.SDB" + std::string(49, ' '));
  EXPECT_EQ(platform::CellAt(3, 6).attr, Attr(14, 4));
  DrawTransferProgress("IMPORT");
  // Window column c, row 12 is screen column c + 1, row 14.
  EXPECT_EQ(Text(26, 14, 32), "IMPORT...\xc3" + std::string(21, '\xb0') + "\xb4");
  ShowTransferProgress(1, 3, platform::Blue);
  EXPECT_EQ(Text(36, 14, 9), std::string(8, '\xdb') + "\xb0");  // 35..35+7
  EXPECT_EQ(platform::CellAt(36, 14).attr & 0x0F, platform::Blue);
  ShowTransferProgress(2, 3, platform::Blue);
  ShowTransferProgress(3, 3, platform::Blue);
  EXPECT_EQ(Text(36, 14, 22), std::string(21, '\xdb') + "\xb4");
}

}  // namespace
}  // namespace setuptest
