// Length-prefixed texts of the record files: string[N] takes N + 1 bytes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace verkado {

// A length byte above N reads as N.
std::string DecodeShortString(std::span<const uint8_t> field);  // field.size() == N + 1
// Cuts the text to N and writes zeros after it.
void EncodeShortString(std::string_view text, std::span<uint8_t> field);

}  // namespace verkado
