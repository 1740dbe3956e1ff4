// Date, time and amount texts.
#include "common/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "common/real48.h"

namespace verkado {
namespace {

TEST(Texts, DateAndTimeOfAFixedMoment) {
  // The clock is held at one fixed moment so each text below is fixed. Release runs even if an
  // EXPECT fails, because EXPECT does not leave the test. The compact forms drop the separators
  // and the century.
  platform::testclock::Set({2000, 7, 5, 9, 5, 3, 7});
  EXPECT_EQ(DateText(), "05.07.2000");
  EXPECT_EQ(DateCompact(), "050700");
  EXPECT_EQ(MonthYearCompact(), "0700");
  EXPECT_EQ(TimeText(), "09:05");
  EXPECT_EQ(TimeTextSeconds(), "09:05:03");
  EXPECT_EQ(TimeCompact(), "0905");
  platform::testclock::Release();
}

TEST(Texts, AmountTextUsesCommaAndRoundsHalfAwayFromZero) {
  // 1.005 rounds to "1,01" even though the double stored for it lies slightly below the half.
  // -0.001 rounds to zero and prints without a minus sign.
  const struct { double x; const char* text; } cases[] = {
      {12.5, "12,50"}, {0.5, "0,50"}, {-3, "-3,00"}, {1234.567, "1234,57"},
      {1.005, "1,01"}, {-1.005, "-1,01"}, {0, "0,00"}, {-0.001, "0,00"}, {17.995, "18,00"}};
  for (const auto& c : cases) EXPECT_EQ(AmountText(c.x), c.text) << c.x;
}

// The rounding allowance covers what a 6-byte real cannot hold exactly and
// nothing more: a value just below a half cent still rounds down.
TEST(Texts, AmountsJustBelowAHalfCentRoundDown) {
  const struct { double x; const char* text; } cases[] = {
      {100.004999999, "100,00"}, {1234.564999, "1234,56"}, {99999.994999, "99999,99"},
      {-1234.564999, "-1234,56"}, {0.004999, "0,00"}, {2.675, "2,68"}, {1.005, "1,01"}};
  for (const auto& c : cases) EXPECT_EQ(AmountText(c.x), c.text) << c.x;
  // FormatAmount writes a point instead of a comma, and its second argument is the number of
  // decimals.
  EXPECT_EQ(FormatAmount(100.004999999), "100.00");
  EXPECT_EQ(FormatAmount(0.04999, 1), "0.0");
}

TEST(Texts, HalfCentsStoredInASixByteRealRoundUp) {
  const struct { double x; const char* text; } cases[] = {
      {1.005, "1,01"}, {2.675, "2,68"}, {17.995, "18,00"}, {1234.565, "1234,57"},
      {99999.995, "100000,00"}, {-0.015, "-0,02"}, {123456.785, "123456,79"}};
  for (const auto& c : cases) {
    // Passing each value through EncodeReal48 and DecodeReal48 gives what a 6-byte real holds. The
    // half cent must still round up, and for 99999.995 it carries into a new digit.
    const double stored = DecodeReal48(EncodeReal48(c.x));
    EXPECT_EQ(AmountText(stored), c.text) << c.x;
  }
}

TEST(Texts, UpperTextChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperText("meier"), "MEIER");
  // Bytes 0x81 and 0xE1 lie above ASCII and stay as they are.
  EXPECT_EQ(UpperText("m\x81ller \xe1"), "M\x81LLER \xe1");  // ü and ß stay
}

// The integer path of FormatAmount gives printf's digits for every amount.
TEST(FormatAmountDigits, SameAsPrintfOfTheRoundedValue) {
  // The fixed seed makes the 200000 draws repeat on every run. Even draws span ±1e7; odd ones span
  // ±2, where many values sit near zero.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> wide(-1e7, 1e7), narrow(-2, 2);
  for (int i = 0; i < 200000; ++i) {
    const double x = i % 2 == 0 ? wide(random) : narrow(random);
    for (const int decimals : {0, 2, 3}) {
      const double scale = std::pow(10.0, decimals);
      double scaled = std::fabs(x) * scale;
      // The reference rounds the magnitude half up with an allowance of scaled times 2^-38, then
      // restores the sign with copysign.
      scaled = std::floor(scaled + 0.5 + std::ldexp(scaled, -38));
      const double rounded = std::copysign(scaled / scale, x);
      char expected[64];
      // A rounded -0.0 is printed as 0.0, so the reference never shows "-0.00".
      std::snprintf(expected, sizeof expected, "%.*f", decimals, rounded == 0 ? 0.0 : rounded);
      ASSERT_EQ(FormatAmount(x, decimals), expected) << x;
    }
  }
  EXPECT_EQ(FormatAmount(-0.004), "0.00");
  EXPECT_EQ(FormatAmount(-0.005), "-0.01");
  EXPECT_EQ(FormatAmount(1.005), "1.01");
}

}  // namespace
}  // namespace verkado
