// Date, time and amount texts and upper-casing.
#include "common/texts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace verkado {

std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

std::string DateText(const platform::DateTime& t) {
  return TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + std::to_string(t.year);
}
std::string TimeText(const platform::DateTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}
std::string TimeTextSeconds(const platform::DateTime& t) {
  return TimeText(t) + ":" + TwoDigits(t.second);
}

std::string DateText() { return DateText(platform::Now()); }
std::string TimeText() { return TimeText(platform::Now()); }
std::string TimeTextSeconds() { return TimeTextSeconds(platform::Now()); }
std::string DateCompact() {
  const auto t = platform::Now();
  return TwoDigits(t.day) + TwoDigits(t.month) + TwoDigits(t.year % 100);
}
std::string MonthYearCompact() {
  const auto t = platform::Now();
  return TwoDigits(t.month) + TwoDigits(t.year % 100);
}
std::string TimeCompact() {
  const auto t = platform::Now();
  return TwoDigits(t.hour) + TwoDigits(t.minute);
}

namespace {

// `units` / 10^decimals with a point, blanks on the left
// up to `width`, written at `out`; no "-" for zero. Gives the end. The
// length is known first, so every character is stored once, in its place.
char* PutScaled(char* out, uint64_t units, int decimals, bool negative, size_t width) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  size_t digits = 1;
  for (uint64_t rest = units / 10; rest != 0; rest /= 10) ++digits;
  digits = std::max(digits, static_cast<size_t>(decimals) + 1);
  const bool minus = negative && units != 0;
  const size_t length = digits + (decimals > 0 ? 1 : 0) + (minus ? 1 : 0);
  if (length < width) out = std::fill_n(out, width - length, ' ');
  char* const end = out + length;
  char* p = end;
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  if (decimals > 0) *--p = '.';
  const char* const first = out + (minus ? 1 : 0);
  while (p - first >= 2) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * (units % 100), 2);
    units /= 100;
  }
  if (p > first) *--p = static_cast<char>('0' + units % 10);
  if (minus) *out = '-';
  return end;
}

}  // namespace

char* PutAmount(char* out, double x, int decimals, size_t width) {
  // Round half away from zero at the decimals shown. A 6-byte real holds 40
  // significant bits, so 1.005 is stored up to 2^-40 of its size below the
  // half; the nudge covers four times that and no more, so 100.004999999
  // still rounds down.
  // Powers of ten up to 10^15 are exact doubles: the table gives what pow
  // gives, without its cost on every line of a long report.
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double scale =
      decimals >= 0 && decimals <= 15 ? kPowersOfTen[static_cast<size_t>(decimals)] : std::pow(10.0, decimals);
  const double unrounded = std::fabs(x) * scale;
  const double half = unrounded + 0.5 + unrounded * 0x1p-38;
  // Whole cents (or whatever unit) below 2^53 are written from the integer:
  // the same digits printf gives, at a fraction of its cost for long reports.
  // The conversion cuts the fraction off, which for these is the floor.
  if (half < 9e15 && decimals >= 0 && decimals <= 15)
    return PutScaled(out, static_cast<uint64_t>(half), decimals, x < 0, width);
  const double scaled = std::floor(half);
  const double rounded = std::copysign(scaled / scale, x);
  char buf[kAmountRoom];
  const int written = std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded == 0 ? 0.0 : rounded);
  const auto length = static_cast<size_t>(std::clamp(written, 0, static_cast<int>(sizeof buf) - 1));
  if (length < width) out = std::fill_n(out, width - length, ' ');
  return std::copy_n(buf, length, out);
}

std::string FormatAmount(double x, int decimals) {
  char buf[kAmountRoom];
  return std::string(buf, PutAmount(buf, x, decimals));
}

std::string AmountText(double x) {
  std::string s = FormatAmount(x, 2);
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

std::string UpperText(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace verkado
