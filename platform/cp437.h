// Code page 437 and Unicode: how each of the 256 bytes looks, and which byte
// a typed character stands for.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform::cp437 {

// The glyph of a byte; 1-31 and 127 are the classic graphics, 0 is blank.
char32_t ToUnicode(unsigned char byte);
// The byte for a typed character: ASCII 32-126 and the characters of 128-255;
// nullopt when code page 437 has no such character.
std::optional<unsigned char> FromUnicode(char32_t ch);
std::string ToUtf8(std::string_view cp437);
// The code-page-437 text of UTF-8 text; a character the code page lacks
// becomes `substitute` and is counted in `replaced`. nullopt when the text is
// not well-formed UTF-8 (overlong forms and surrogates included).
std::optional<std::string> FromUtf8(std::string_view utf8, char substitute, size_t& replaced);
// The bytes of a UTF-8 text; a character without a byte, or a broken
// sequence, becomes '?'.
std::string FromUtf8(std::string_view utf8);

}  // namespace platform::cp437
