// The CSV line parser and conversions: the rules for every line, bad input included.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "setup/csv_line.h"

namespace verkado {
namespace {

// A semicolon ends a field, and so does the last character of the line. A final semicolon adds no
// empty field, quotes are plain characters, and any byte, NUL included, is kept.
TEST(CsvLine, FieldsEndAtSemicolonOrAtTheLastCharacter) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view line;
    CsvFields fields;
  } cases[] = {
      {"", {}},
      {";", {""}},
      {";;", {"", ""}},
      {"a", {"a"}},
      {"a;b;c", {"a", "b", "c"}},
      {"a;b;c;", {"a", "b", "c"}},
      {"a;;c", {"a", "", "c"}},
      {";a", {"", "a"}},
      {" a ; b ", {" a ", " b "}},
      {"\"x;y\"", {"\"x", "y\""}},  // no quoting
      {"\x00\x01;\xff"sv, {"\x00\x01"sv, "\xff"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCsvLine(c.line), c.fields) << c.line;
  // Reused storage: nothing of a longer line before stays behind.
  CsvFields reused;
  for (const auto& c : cases) {
    ParseCsvLine(c.line, reused);
    EXPECT_EQ(reused, c.fields) << c.line;
  }
}

// Only 255 characters are read. 254 x and the separator fill them. 250 y, the separator and four
// more leave "abcd". 300 semicolons give 255 empty fields, one per separator read.
TEST(CsvLine, OnlyTheFirst255CharactersCount) {
  const std::string xs(254, 'x'), ys(250, 'y');
  EXPECT_EQ(ParseCsvLine(xs + ";tail;more"), (CsvFields{xs}));
  EXPECT_EQ(ParseCsvLine(ys + ";abcdefgh"), (CsvFields{ys, "abcd"}));
  EXPECT_EQ(ParseCsvLine(std::string(300, ';')), CsvFields(255, ""));
}

// Blanks and a sign may lead, but anything trailing, or a value outside int32, gives 0. The 16-bit
// form keeps the low 16 bits: 40000 becomes 40000 - 65536 = -25536, 65537 becomes 1, INT32_MAX
// becomes -1 and INT32_MIN becomes 0.
TEST(CsvLine, WholeNumbers) {
  const struct {
    std::string field;
    int32_t value;
    int16_t value16;
  } cases[] = {
      {"7", 7, 7},       {"  42", 42, 42},   {"-5", -5, -5},        {"+12", 12, 12},
      {"42 ", 0, 0},     {"", 0, 0},         {" ", 0, 0},           {"4a", 0, 0},
      {"1.5", 0, 0},     {"-", 0, 0},        {"32767", 32767, 32767}, {"32768", 32768, -32768},
      {"40000", 40000, -25536}, {"65537", 65537, 1},
      {"2147483647", 2147483647, -1}, {"-2147483648", INT32_MIN, 0},
      {"2147483648", 0, 0}, {"99999999999999999999", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WholeNumber(c.field), c.value) << c.field;
    EXPECT_EQ(WholeNumber16(c.field), c.value16) << c.field;
  }
}

// Comma or point serve as the decimal sign, never both, and an exponent is allowed. Trailing
// blanks, nan, inf, hex and values past the accepted range such as 1e39 or 1e-400 read as 0. 0,
// with 300 zeros and then 1e300 is 1e-301 times 1e300, which is 0.1.
TEST(CsvLine, Amounts) {
  const struct {
    std::string field;
    double value;
  } cases[] = {
      {"12,98", 12.98}, {"8,50", 8.5},  {" 3", 3},     {"-3,50", -3.5}, {"1e3", 1000},
      {"1,5E-1", 0.15}, {"12.98", 12.98}, {"12,98 ", 0}, {"", 0},        {"abc", 0},
      {"1,2,3", 0},     {"e5", 0},       {"1e", 0},     {",", 0},        {"-", 0},
      {"1e39", 0},      {"-1e300", 0},   {"nan", 0},    {"inf", 0},      {"0x10", 0},
      {"1.2,3", 0},     {"1,2.3", 0},    {"+,5", 0.5},  {" -,5e1", -5},  {"5,", 5},
      {"1,7e38", 1.7e38}, {"1.7E+38", 1.7e38}, {"1,e5", 1e5}, {"1 ,5", 0}, {"1e-400", 0},
      {"0," + std::string(300, '0') + "1e300", 1e-1}, {std::string(40, '9') + ",5", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Amount(c.field), c.value) << c.field;
}

// Decimals of up to 15 digits are worked out without the library: each must
// be the double from_chars gives for the same text, to the last bit.
TEST(CsvLine, AmountsAreTheNearestDouble) {
  // A fixed seed keeps the run the same each time.
  std::mt19937_64 rng(20260101);
  for (int i = 0; i < 50000; ++i) {
    // Up to 9 whole digits, and at most 17 digits in all.
    const size_t whole = rng() % 10, fraction = rng() % (18 - whole);
    // A bare point, with or without a sign, has no digit and is skipped.
    if (whole + fraction == 0) continue;
    std::string text = rng() % 3 == 0 ? "-" : "";
    for (size_t k = 0; k < whole; ++k) text += static_cast<char>('0' + rng() % 10);
    const size_t point = text.size();
    text += '.';
    for (size_t k = 0; k < fraction; ++k) text += static_cast<char>('0' + rng() % 10);
    double expected = 0;
    // The reference is parsed while the separator is still a point; only afterwards may it become
    // a comma.
    std::from_chars(text.data(), text.data() + text.size(), expected);
    text[point] = rng() % 2 ? ',' : '.';
    // Comparing bit patterns fails even on a one-bit difference, which EXPECT_DOUBLE_EQ would let
    // pass.
    EXPECT_EQ(std::bit_cast<uint64_t>(Amount(text)), std::bit_cast<uint64_t>(expected)) << text;
  }
}

TEST(CsvLine, Texts) {
  // CompactText drops every blank and then cuts to the width; PlainText below keeps blanks and
  // only cuts.
  EXPECT_EQ(CompactText(" 99 12 10 ", 15), "991210");
  EXPECT_EQ(CompactText("1234567890 1234567890", 16), "1234567890123456");
  EXPECT_EQ(PlainText(" Apfel ", 40), " Apfel ");
  EXPECT_EQ(PlainText("abcdef", 3), "abc");
}

TEST(CsvLine, ExportLineEndsEveryColumnAndIsCutAt255) {
  CsvLine l;
  l.Column("a");
  l.Column(-12L);
  l.AmountColumn(12.98);
  l.Column("");
  // Every column, the empty last one too, ends in a semicolon, and amounts get two decimals with a
  // comma.
  EXPECT_EQ(l.Finished(), "a;-12;12,98;;");
  CsvLine big;
  for (int i = 0; i < 10; ++i) big.Column(std::string(40, 'z'));
  // Ten columns of 41 characters make 410, cut to 255.
  EXPECT_EQ(big.Finished().size(), 255u);
}

}  // namespace
}  // namespace verkado
