// Length-prefixed texts of the record files.
#include "common/shortstring.h"

#include <algorithm>
#include <cstddef>

namespace verkado {

std::string DecodeShortString(std::span<const uint8_t> field) {
  if (field.empty()) return {};
  // A length byte larger than the field can hold is clamped to the bytes actually there: a 5-byte
  // field whose first byte is 9 gives 4 characters.
  const size_t n = std::min<size_t>(field[0], field.size() - 1);
  return std::string(reinterpret_cast<const char*>(field.data() + 1), n);
}

void EncodeShortString(std::string_view text, std::span<uint8_t> field) {
  if (field.empty()) return;
  // The text is cut to N characters, and the rest of the field is zeroed, so equal texts always
  // give equal field bytes.
  const size_t n = std::min(text.size(), field.size() - 1);
  field[0] = static_cast<uint8_t>(n);
  std::copy_n(reinterpret_cast<const uint8_t*>(text.data()), n, field.begin() + 1);
  std::fill(field.begin() + 1 + static_cast<std::ptrdiff_t>(n), field.end(), uint8_t{0});
}

}  // namespace verkado
