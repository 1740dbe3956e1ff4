// Date, time and amount texts.
#include "common/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace verkado {
namespace {

TEST(Texts, DateAndTimeOfAFixedMoment) {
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
  const struct { double x; const char* text; } cases[] = {
      {12.5, "12,50"}, {0.5, "0,50"}, {-3, "-3,00"}, {1234.567, "1234,57"},
      {1.005, "1,01"}, {-1.005, "-1,01"}, {0, "0,00"}, {-0.001, "0,00"}, {17.995, "18,00"}};
  for (const auto& c : cases) EXPECT_EQ(AmountText(c.x), c.text) << c.x;
}

TEST(Texts, UpperTextChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperText("meier"), "MEIER");
  EXPECT_EQ(UpperText("m\x81ller \xe1"), "M\x81LLER \xe1");  // ü and ß stay
}

// The integer path of FormatAmount gives printf's digits for every amount.
TEST(FormatAmountDigits, SameAsPrintfOfTheRoundedValue) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> wide(-1e7, 1e7), narrow(-2, 2);
  for (int i = 0; i < 200000; ++i) {
    const double x = i % 2 == 0 ? wide(random) : narrow(random);
    for (const int decimals : {0, 2, 3}) {
      const double scale = std::pow(10.0, decimals);
      double scaled = std::fabs(x) * scale;
      scaled = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled));
      const double rounded = std::copysign(scaled / scale, x);
      char expected[64];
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
