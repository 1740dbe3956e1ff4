// The semicolon lines of setup's CSV files: the import's field parser and
// conversions, and the export's line builder.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verkado {

inline constexpr size_t kCsvLineMax = 255;

// Fields of one line, in the order they end: ";" ends a field, and so does
// the last character (belonging to the field unless it is ";"). An empty
// line gives no field; there is no quoting. Only the first 255 characters count.
// The fields are views into `line`, valid as long as the line is.
using CsvFields = std::vector<std::string_view>;
CsvFields ParseCsvLine(std::string_view line);
// The same into `fields`, whose storage an import reuses from line to line.
void ParseCsvLine(std::string_view line, CsvFields& fields);

// An optionally signed decimal number after leading blanks, or 0 when the
// field is anything else in full (also with a trailing blank).
int32_t WholeNumber(std::string_view field);
// The low 16 bits of WholeNumber as a signed value, as a 16-bit field keeps it.
int16_t WholeNumber16(std::string_view field);
// "," read as ".", leading blanks and an exponent allowed; 0 when the field
// is not a number in full, and 0 for a value the record files cannot store.
double Amount(std::string_view field);
// The field without any blank, cut to `width`.
std::string CompactText(std::string_view field, size_t width);
// The field cut to `width`.
std::string PlainText(std::string_view field, size_t width);

// One export line: every column followed by ";", cut to 255 characters.
struct CsvLine {
  std::string text;
  void Column(std::string_view value);
  void Column(long value);
  void AmountColumn(double value);
  std::string_view Finished();  // the line as written, without its line end
};

}  // namespace verkado
