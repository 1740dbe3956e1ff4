// UTF-8 text into code page 437: umlauts and the box glyphs found, missing
// characters replaced and counted, malformed input refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/cp437.h"

namespace {

using platform::cp437::FromUtf8;

// Every case goes through one loop in this single test, so each row states the input, the expected
// code page 437 bytes or std::nullopt for a refusal, and how many characters were replaced with
// '?'.
TEST(FromUtf8, ConvertsReplacesAndRefuses) {
  struct Case {
    const char* why;
    std::string utf8;
    std::optional<std::string> cp437;
    size_t replaced;
  };
  // In "two missing, one kept", the euro sign and the low double quote both become '?', while the
  // accented e survives as 0x82, so the count is 2.
  const Case cases[] = {
      {"ASCII as it is", "Seife;1,29", "Seife;1,29", 0},
      {"umlauts and sharp s", "\xc3\x84pfel M\xc3\xbcller Stra\xc3\x9f" "e", "\x8epfel M\x81ller Stra\xe1" "e", 0},
      {"euro sign replaced", "Preis 5 \xe2\x82\xac", "Preis 5 ?", 1},
      {"two missing, one kept", "\xe2\x82\xac\xc3\xa9\xe2\x80\x9e", "?\x82?", 2},
      {"emoji (four bytes) replaced", "A\xf0\x9f\x98\x80" "B", "A?B", 1},
      {"tab stays a tab", "a\tb", "a\tb", 0},
      {"cut sequence", "Gr\xc3", std::nullopt, 0},
      {"Latin-1 byte alone", "Gr\xfc\xdf", std::nullopt, 0},
      {"overlong slash", "\xc0\xaf", std::nullopt, 0},
      {"surrogate", "\xed\xa0\x80", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels any failure with the case's why text, since all the cases share one test
    // body.
    SCOPED_TRACE(c.why);
    // The counter is passed by reference and starts at zero, so the second check sees only this
    // call's replacements; a refused input leaves it at zero.
    size_t replaced = 0;
    EXPECT_EQ(FromUtf8(c.utf8, '?', replaced), c.cp437);
    EXPECT_EQ(replaced, c.replaced);
  }
}

}  // namespace
