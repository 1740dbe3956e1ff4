// Field parser, number and text conversions of the CSV imports, and the
// line builder of the exports.
#include "setup/csv_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "common/real48.h"
#include "common/texts.h"

namespace verkado {

std::vector<std::string> ParseCsvLine(std::string_view line) {
  if (line.size() > kCsvLineMax) line = line.substr(0, kCsvLineMax);
  std::vector<std::string> fields;
  fields.reserve(16);
  for (size_t start = 0; start < line.size();) {
    const size_t end = std::min(line.find(';', start), line.size());
    fields.emplace_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

namespace {

std::string_view SkipBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from `i` on; returns how many.
size_t Digits(std::string_view s, size_t i) {
  size_t n = 0;
  while (i + n < s.size() && IsDigit(s[i + n])) ++n;
  return n;
}

// Whole field as [sign] digits; false for anything else or beyond 32 bits.
bool ParseWhole(std::string_view s, int64_t& value) {
  s = SkipBlanks(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || Digits(s, 0) != s.size()) return false;
  value = 0;
  for (const char c : s) {
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  return value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace

int32_t WholeNumber(std::string_view field) {
  int64_t v = 0;
  return ParseWhole(field, v) ? static_cast<int32_t>(v) : 0;
}

int16_t WholeNumber16(std::string_view field) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(WholeNumber(field))));
}

double Amount(std::string_view field) {
  std::string s(SkipBlanks(field));
  for (char& c : s)
    if (c == ',') c = '.';
  // [sign] digits [. digits] [e|E [sign] digits], at least one mantissa digit.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t whole = Digits(s, i);
  i += whole;
  size_t fraction = 0;
  if (i < s.size() && s[i] == '.') {
    fraction = Digits(s, i + 1);
    i += 1 + fraction;
  }
  if (whole + fraction == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t exp = Digits(s, j);
    if (exp == 0) return 0;
    i = j + exp;
  }
  if (i != s.size()) return 0;
  double value = 0;
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(value)) return 0;
  try {
    EncodeReal48(value);
  } catch (const std::range_error&) {
    return 0;
  }
  return value;
}

std::string CompactText(std::string_view field, size_t width) {
  std::string out;
  for (const char c : field)
    if (c != ' ' && out.size() < width) out += c;
  return out;
}

std::string PlainText(std::string_view field, size_t width) {
  return std::string(field.substr(0, width));
}

void CsvLine::Column(std::string_view value) {
  text += value;
  text += ';';
}

void CsvLine::Column(long value) {
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  text.append(buf, end);
  text += ';';
}

void CsvLine::AmountColumn(double value) { Column(AmountText(value)); }

std::string_view CsvLine::Finished() {
  if (text.size() > kCsvLineMax) text.resize(kCsvLineMax);
  return text;
}

}  // namespace verkado
