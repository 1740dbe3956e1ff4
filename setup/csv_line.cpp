// Field parser, number and text conversions of the CSV imports, and the
// line builder of the exports.
#include "setup/csv_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/real48.h"
#include "common/texts.h"

namespace verkado {

void ParseCsvLine(std::string_view line, CsvFields& fields) {
  if (line.size() > kCsvLineMax) line = line.substr(0, kCsvLineMax);
  fields.clear();
  // Fields are short: a plain scan beats a library search per field.
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ';') continue;
    fields.push_back(line.substr(start, i - start));
    start = i + 1;
  }
  if (start < line.size()) fields.push_back(line.substr(start));
}

CsvFields ParseCsvLine(std::string_view line) {
  CsvFields fields;
  fields.reserve(16);
  ParseCsvLine(line, fields);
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

// `whole` digits, a separator and `fraction` digits (15 digits at most, no
// exponent). Digits below 2^53 and a power of ten up to 10^15 are exact
// doubles, so their quotient is rounded once: the value from_chars gives.
double ShortDecimal(std::string_view digits, size_t whole, size_t fraction, bool negative) {
  double mantissa = 0, scale = 1;
  for (size_t k = 0; k < whole; ++k) mantissa = mantissa * 10 + (digits[k] - '0');
  for (size_t k = 0; k < fraction; ++k) {
    mantissa = mantissa * 10 + (digits[whole + 1 + k] - '0');
    scale *= 10;
  }
  const double value = mantissa / scale;
  return negative ? -value : value;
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
  const std::string_view s = SkipBlanks(field);
  // [sign] digits [. or , digits] [e|E [sign] digits], at least one mantissa digit.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t whole = Digits(s, i);
  i += whole;
  const size_t point = i;
  size_t fraction = 0;
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    fraction = Digits(s, i + 1);
    i += 1 + fraction;
  }
  if (whole + fraction == 0) return 0;
  const bool exponent = i < s.size() && (s[i] == 'e' || s[i] == 'E');
  if (exponent) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t exp = Digits(s, j);
    if (exp == 0) return 0;
    i = j + exp;
  }
  if (i != s.size()) return 0;
  const bool negative = s[0] == '-';
  if (!exponent && whole + fraction <= 15) return ShortDecimal(s.substr(point - whole), whole, fraction, negative);
  // from_chars reads only '.', so a comma takes a copy (short: no allocation).
  std::string dotted;
  std::string_view number = s;
  if (point < s.size() && s[point] == ',') {
    dotted.assign(s);
    dotted[point] = '.';
    number = dotted;
  }
  if (number[0] == '+') number.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc{} || end != number.data() + number.size() || !FitsReal48(value)) return 0;
  return value;
}

std::string CompactText(std::string_view field, size_t width) {
  std::string out(std::min(field.size(), width), '\0');
  size_t n = 0;
  for (const char c : field) {
    if (n == out.size()) break;
    if (c != ' ') out[n++] = c;
  }
  out.resize(n);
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
