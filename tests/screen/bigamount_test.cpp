// The large amount display: glyphs (read back as pixels), places, colours
// and where it leaves the cursor.
#include <array>
#include <string>
#include <vector>

#include "common/screen.h"
#include "screen_fixture.h"

namespace verkado::test {
namespace {

using Rows = std::array<const char*, 5>;
// A glyph as the eye sees it: ten pixel rows, "#" lit, a text cell being two
// pixels high. Drawn apart from the half-block table the display is built
// from, so a wrong block in that table shows here as a wrong pixel.
using Picture = std::array<std::string, 10>;

const std::array<Picture, 10> kDigitPictures{{
    {".#####.", "#.....#", "#.....#", "#.....#", "#.....#",
     "#.....#", "#.....#", "#.....#", "#.....#", ".#####."},
    {"......#", ".....##", "......#", "......#", "......#",
     "......#", "......#", "......#", "......#", "......#"},
    {".#####.", "......#", "......#", "......#", ".#####.",
     "#......", "#......", "#......", "#......", ".#####."},
    {".#####.", "......#", "......#", "......#", "..####.",
     "......#", "......#", "......#", "......#", ".#####."},
    {"#.....#", "#.....#", "#.....#", "#.....#", ".######",
     "......#", "......#", "......#", "......#", "......#"},
    {".#####.", "#......", "#......", "#......", ".#####.",
     "......#", "......#", "......#", "......#", ".#####."},
    {".#####.", "#......", "#......", "#......", ".#####.",
     "#.....#", "#.....#", "#.....#", "#.....#", ".#####."},
    {".######", "......#", ".....#.", ".....#.", "....##.",
     "....#..", "...#...", "...#...", "...#...", "...#..."},
    {".#####.", "#.....#", "#.....#", "#.....#", ".#####.",
     "#.....#", "#.....#", "#.....#", "#.....#", ".#####."},
    {".#####.", "#.....#", "#.....#", "#.....#", ".#####.",
     "......#", "......#", "......#", "......#", ".#####."},
}};
const Picture kCommaPicture{"....", "....", "....", "....", "....",
                            "....", "....", "....", ".##.", "..#."};
const Rows kDM{".FUUL.", ".F..LU", ".UUU..", ".FL.LF", ".F.U.F"};
const Rows kEUR{"......", "..LUUU", "=F===.", "..ULLL", "..Euro"};

// The pixels of `width` cells from screen column x on screen rows 2 to 6;
// a cell that is no block or blank reads as "??".
Picture ShownPicture(int x, int width) {
  Picture p;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < width; ++c) {
      const unsigned char ch = platform::CellAt(x + c, r + 2).ch;
      const bool known = ch == 0xdb || ch == 0xdf || ch == 0xdc || ch == ' ';
      p[2 * r] += !known ? '?' : ch == 0xdb || ch == 0xdf ? '#' : '.';
      p[2 * r + 1] += !known ? '?' : ch == 0xdb || ch == 0xdc ? '#' : '.';
    }
  return p;
}

// A digit place: ' ' blank, else the digit; five places before the comma
// use digits one column narrower (their second column left out).
Picture Expected(char c, bool narrow) {
  Picture p = c == ' ' ? Picture{} : kDigitPictures[static_cast<size_t>(c - '0')];
  for (auto& row : p) {
    if (c == ' ') row.assign(7, '.');
    if (narrow) row.erase(1, 1);
  }
  return p;
}

class AmountDisplayTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    platform::Window(2, 2, 77, 23);  // the till's work window
  }
  // Screen columns 22 to 73 of screen rows 2 to 6: window columns 21 to 72.
  void ExpectDisplay(std::string_view whole, std::string_view cents, const Rows& currency,
                     int textColour) {
    const bool narrow = whole.size() == 5;
    const int width = narrow ? 6 : 7;
    int x = 22;
    for (const std::string_view part : {whole, std::string_view(","), cents}) {
      for (const char c : part) {
        const bool comma = c == ',';
        EXPECT_EQ(ShownPicture(x, comma ? 4 : width), comma ? kCommaPicture : Expected(c, narrow))
            << "place at column " << x << " shows '" << c << "'";
        x += comma ? 4 : width;
      }
    }
    EXPECT_EQ(x, 68);  // the currency glyph takes columns 68 to 73
    const unsigned char attr = MakeAttr(textColour, settings().colourPanel);
    for (int r = 0; r < 5; ++r) {
      EXPECT_EQ(ScreenText(x, r + 2, 6), Blocks(currency[r])) << "currency row " << r + 1;
      EXPECT_EQ(Attr(22, r + 2), attr);
      EXPECT_EQ(Attr(73, r + 2), attr);
      EXPECT_EQ(Attr(21, r + 2), MakeAttr(platform::LightGray, platform::Black));
      EXPECT_EQ(Attr(74, r + 2), MakeAttr(platform::LightGray, platform::Black));
    }
  }
};

TEST_F(AmountDisplayTest, AmountsAsTheirPlaces) {
  const struct { double amount; const char* whole; const char* cents; int colour; } cases[] = {
      {0, "   0", "00", platform::Black},
      {-12.5, "  12", "50", platform::Red},
      {1234.56, "1234", "56", platform::Black},
      {100000, "   0", "00", platform::Black},   // too large: 0
      {-100000, "   0", "00", platform::Black},
      {99999.996, "   0", "00", platform::Black},
      {0.07, "   0", "07", platform::Black},
      {9999.99, "9999", "99", platform::Black},
      {-1234.56, "1234", "56", platform::Red},   // all four places, not cut by the sign
      {-987.6, " 987", "60", platform::Red},
      {12345.67, "12345", "67", platform::Black},
      {-80000.09, "80000", "09", platform::Red},
      {99999.99, "99999", "99", platform::Black},
      {9999.996, "10000", "00", platform::Black},  // rounding carries into the fifth place
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    ShowAmountLarge(c.amount);
    ExpectDisplay(c.whole, c.cents, kDM, c.colour);
  }
}

TEST_F(AmountDisplayTest, EuroGlyphAndColoursOfTheScheme) {
  settings().betrag = Currency::EUR;
  settings().colourPanel = platform::Cyan;
  settings().colourWork = platform::Blue;
  ShowAmountLarge(1234.56);
  ExpectDisplay("1234", "56", kEUR, platform::Black);
  EXPECT_EQ((platform::TextAttr() >> 4) & 7, platform::Blue);
  EXPECT_EQ(platform::WhereX(), 23);
  EXPECT_EQ(platform::WhereY(), 8);
}

TEST_F(AmountDisplayTest, BuildingTheGlyphsTwiceChangesNothing) {
  BuildAmountGlyphs();
  BuildAmountGlyphs();
  ShowAmountLarge(0);
  ExpectDisplay("   0", "00", kDM, platform::Black);
}

}  // namespace
}  // namespace verkado::test
