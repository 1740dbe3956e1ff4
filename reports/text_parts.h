// Pieces of the fixed-position texts of the data files, read the forgiving
// way the reports need: a part beyond the end is empty, a non-number is 0.
#pragma once
#include <charconv>
#include <string_view>

namespace verkado {

inline std::string_view TextPart(std::string_view text, size_t from, size_t length) {
  return from < text.size() ? text.substr(from, length) : std::string_view{};
}

inline int NumberOr0(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() ? value : 0;
}

}  // namespace verkado
