// The large amount display: glyphs, places, colours and where it leaves the cursor.
#include <array>
#include <string>
#include <vector>

#include "common/screen.h"
#include "screen_fixture.h"

namespace verkado::test {
namespace {

using Rows = std::array<const char*, 5>;

// The glyph table in block notation.
const std::array<Rows, 10> kDigits{{
    {"LUUUUUL", "F.....F", "F.....F", "F.....F", "ULLLLLU"},
    {".....LF", "......F", "......F", "......F", "......F"},
    {".UUUUUL", "......F", "LUUUUU.", "F......", "ULLLLL."},
    {".UUUUUL", "......F", "..UUUUL", "......F", ".LLLLLU"},
    {"F.....F", "F.....F", ".UUUUUF", "......F", "......F"},
    {"LUUUUU.", "F......", ".UUUUUL", "......F", ".LLLLLU"},
    {"LUUUUU.", "F......", "LUUUUUL", "F.....F", "ULLLLLU"},
    {".UUUUUF", ".....F.", "....FU.", "...F...", "...F..."},
    {"LUUUUUL", "F.....F", "LUUUUUL", "F.....F", "ULLLLLU"},
    {"LUUUUUL", "F.....F", ".UUUUUL", "......F", ".LLLLLU"},
}};
// The six-column digits of amounts with five places before the comma.
const std::array<Rows, 10> kNarrowDigits{{
    {"LUUUUL", "F....F", "F....F", "F....F", "ULLLLU"},
    {"....LF", ".....F", ".....F", ".....F", ".....F"},
    {".UUUUL", ".....F", "LUUUU.", "F.....", "ULLLL."},
    {".UUUUL", ".....F", ".UUUUL", ".....F", ".LLLLU"},
    {"F....F", "F....F", ".UUUUF", ".....F", ".....F"},
    {"LUUUU.", "F.....", ".UUUUL", ".....F", ".LLLLU"},
    {"LUUUU.", "F.....", "LUUUUL", "F....F", "ULLLLU"},
    {".UUUUF", "....F.", "...FU.", "..F...", "..F..."},
    {"LUUUUL", "F....F", "LUUUUL", "F....F", "ULLLLU"},
    {"LUUUUL", "F....F", ".UUUUL", ".....F", ".LLLLU"},
}};
const Rows kComma{"....", "....", "....", "....", ".UF."};
const Rows kDM{".FUUL.", ".F..LU", ".UUU..", ".FL.LF", ".F.U.F"};
const Rows kEUR{"......", "..LUUU", "=F===.", "..ULLL", "..Euro"};

// Places before the comma as digits or ' ' for blank, two places after it.
std::string ExpectedRow(std::string_view whole, std::string_view cents, const Rows& currency,
                        int r) {
  const auto& digits = whole.size() == 5 ? kNarrowDigits : kDigits;
  const std::string blank(whole.size() == 5 ? 6 : 7, '.');
  std::string row;
  for (const char c : whole) row += c == ' ' ? blank : digits[c - '0'][r];
  row += kComma[r];
  for (const char c : cents) row += digits[c - '0'][r];
  row += currency[r];
  return Blocks(row);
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
    const unsigned char attr = MakeAttr(textColour, settings().colourPanel);
    for (int r = 0; r < 5; ++r) {
      EXPECT_EQ(ScreenText(22, r + 2, 52), ExpectedRow(whole, cents, currency, r))
          << "row " << r + 1;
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
