// Date, time and amount texts.
#include "common/texts.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace verkado
