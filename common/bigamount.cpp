// The large block-character amount at the top of the till's work window.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/console.h"

namespace verkado {
namespace {

constexpr int kGlyphRows = 5;
constexpr int kBlankGlyph = 10;
constexpr double kLargestShown = 99999.99;
constexpr int kDisplayColumn = 21;

using Glyph = std::array<std::string, kGlyphRows>;

// F full block, U upper half, L lower half, "." blank; the rest stands for itself.
constexpr std::array<std::array<std::string_view, kGlyphRows>, 11> kDigitPatterns{{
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
    {".......", ".......", ".......", ".......", "......."},
}};
constexpr std::array<std::string_view, kGlyphRows> kCommaPattern{"....", "....", "....", "....",
                                                                 ".UF."};
constexpr std::array<std::array<std::string_view, kGlyphRows>, 2> kCurrencyPatterns{{
    {".FUUL.", ".F..LU", ".UUU..", ".FL.LF", ".F.U.F"},
    {"......", "..LUUU", "=F===.", "..ULLL", "..Euro"},
}};

std::string BlockText(std::string_view pattern) {
  std::string out;
  for (const char c : pattern) {
    switch (c) {
      case 'F': out += '\xdb'; break;
      case 'U': out += '\xdf'; break;
      case 'L': out += '\xdc'; break;
      case '.': out += ' '; break;
      default: out += c; break;
    }
  }
  return out;
}

Glyph MakeGlyph(const std::array<std::string_view, kGlyphRows>& pattern) {
  Glyph g;
  for (int r = 0; r < kGlyphRows; ++r) g[r] = BlockText(pattern[r]);
  return g;
}

// A digit one column narrower: its second column goes, which in every digit
// is only a stretch of a bar or empty, so the digits keep their shapes.
Glyph MakeNarrowGlyph(const std::array<std::string_view, kGlyphRows>& pattern) {
  Glyph g = MakeGlyph(pattern);
  for (auto& row : g) row.erase(1, 1);
  return g;
}

struct AmountGlyphs {
  std::array<Glyph, 11> digit;
  std::array<Glyph, 11> narrowDigit;
  Glyph comma;
  std::array<Glyph, 2> currency;  // DM, EUR
};

AmountGlyphs MakeAmountGlyphs() {
  AmountGlyphs g;
  for (std::size_t i = 0; i < kDigitPatterns.size(); ++i) {
    g.digit[i] = MakeGlyph(kDigitPatterns[i]);
    g.narrowDigit[i] = MakeNarrowGlyph(kDigitPatterns[i]);
  }
  g.comma = MakeGlyph(kCommaPattern);
  g.currency[0] = MakeGlyph(kCurrencyPatterns[0]);
  g.currency[1] = MakeGlyph(kCurrencyPatterns[1]);
  return g;
}

const AmountGlyphs& Glyphs() {
  static const AmountGlyphs glyphs = MakeAmountGlyphs();
  return glyphs;
}

int GlyphOf(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// The glyph numbers of the places before and after the comma. Four places
// before the comma right-aligned, blank glyphs in front; an amount of five
// digits before the comma gets five places (drawn narrow by the caller).
struct Places {
  std::array<int, 5> whole{kBlankGlyph, kBlankGlyph, kBlankGlyph, kBlankGlyph, kBlankGlyph};
  int wholeCount = 4;
  std::array<int, 2> cents{0, 0};
};

Places PlacesOf(const std::string& text) {
  Places p;
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  p.wholeCount = whole.size() > 4 ? 5 : 4;
  const std::size_t first = static_cast<std::size_t>(p.wholeCount) - whole.size();
  for (std::size_t i = 0; i < whole.size(); ++i) p.whole[first + i] = GlyphOf(whole[i]);
  for (std::size_t i = 0; i < 2 && point + 1 + i < text.size(); ++i)
    p.cents[i] = GlyphOf(text[point + 1 + i]);
  return p;
}

std::string DisplayRow(const Places& p, int r, const Glyph& currency) {
  const AmountGlyphs& g = Glyphs();
  // Five places before the comma take the narrow digits throughout, so the
  // display keeps its 52 columns and covers nothing beside it.
  const auto& digits = p.wholeCount == 5 ? g.narrowDigit : g.digit;
  std::string row;
  for (int i = 0; i < p.wholeCount; ++i) row += digits[p.whole[i]][r];
  row += g.comma[r];
  for (const int c : p.cents) row += digits[c][r];
  row += currency[r];
  return row;
}

}  // namespace

void BuildAmountGlyphs() { Glyphs(); }

void ShowAmountLarge(double amount) {
  if (!(std::fabs(amount) <= kLargestShown)) amount = 0;
  // The sign goes before the text is looked at, so a negative amount shows
  // all of its digits just as the positive one does.
  std::string text = FormatAmount(amount, 2);
  const bool negative = text.front() == '-';
  if (negative) text.erase(0, 1);
  const Places places = PlacesOf(text);
  const Settings& s = settings();
  const Glyph& currency = Glyphs().currency[s.betrag == Currency::EUR ? 1 : 0];
  platform::TextColor(negative ? platform::Red : platform::Black);
  platform::TextBackground(s.colourPanel);
  for (int r = 0; r < kGlyphRows; ++r) {
    platform::GotoXY(kDisplayColumn, r + 1);
    platform::Write(DisplayRow(places, r, currency));
  }
  platform::TextBackground(s.colourWork);
  platform::GotoXY(23, 8);
}

}  // namespace verkado
