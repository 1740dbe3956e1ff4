// The code page 437 glyph table and its reverse for typed characters.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform::cp437 {
namespace {

// Glyphs for bytes 0 to 31, indexed by the byte itself.
constexpr std::array<char16_t, 32> kLow = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC'};

// Glyphs for bytes 128 to 255, at index byte minus 128; MakeReverse builds the typed-input
// direction from this table alone.
constexpr std::array<char16_t, 128> kHigh = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0'};

// (character, byte) sorted by character, for the typed-input direction.
using ReverseTable = std::array<std::pair<char32_t, unsigned char>, 128>;
ReverseTable MakeReverse() {
  ReverseTable t{};
  for (size_t i = 0; i < kHigh.size(); ++i)
    t[i] = {static_cast<char32_t>(kHigh[i]), static_cast<unsigned char>(0x80 + i)};
  // Sorting the pairs orders them by character first, which the lower_bound search in FromUnicode
  // relies on.
  std::sort(t.begin(), t.end());
  return t;
}

}  // namespace

char32_t ToUnicode(unsigned char byte) {
  if (byte < 32) return kLow[byte];
  // Byte 127 has a graphic of its own; 32 to 126 are ASCII and map to themselves.
  if (byte == 127) return U'\u2302';
  if (byte < 128) return byte;
  return kHigh[byte - 128];
}

std::optional<unsigned char> FromUnicode(char32_t ch) {
  if (ch >= 32 && ch < 127) return static_cast<unsigned char>(ch);
  // Built once, on the first call that gets past the ASCII test. It holds only bytes 128 to 255,
  // so a character found only among the glyphs of 0 to 31 or at 127 gives nullopt.
  static const ReverseTable reverse = MakeReverse();
  // The comparator looks at the character alone, so the 0 in the probe pair plays no part.
  const auto it = std::lower_bound(reverse.begin(), reverse.end(), std::pair{ch, 0},
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (it != reverse.end() && it->first == ch) return it->second;
  if (ch == U'\u03B2') return 0xE1;  // beta: the same glyph as sharp s in this code page
  return std::nullopt;
}

std::string ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char b : cp437) {
    const char32_t c = ToUnicode(static_cast<unsigned char>(b));
    // Every table entry fits in 16 bits, so one to three UTF-8 bytes suffice; a character 0xE9,
    // for instance, becomes 0xC3 0xA9.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

namespace {

// One character from the front of `text`; false when it is no well-formed
// UTF-8 sequence.
bool NextCharacter(std::string_view& text, char32_t& ch) {
  // Text must not be empty. On any failure text is left unchanged, so the caller decides how far
  // to skip.
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 1;
  char32_t least = 0;
  if (lead < 0x80) {
    ch = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07, least = 0x10000;
  } else {
    // Leads 0x80 to 0xC1 and 0xF5 to 0xFF are refused: continuation bytes, leads that can only
    // start overlong two-byte forms, and leads beyond U+10FFFF.
    return false;
  }
  if (text.size() < length) return false;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return false;
    ch = (ch << 6) | (next & 0x3F);
  }
  // `least` rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates and values
  // above U+10FFFF fail too.
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  text.remove_prefix(length);
  return true;
}

// Converts character by character. A broken sequence gives nullopt when
// `strict`, else one substitute for its first byte.
std::optional<std::string> Convert(std::string_view utf8, char substitute, size_t& replaced, bool strict) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t ch = 0;
    if (!NextCharacter(utf8, ch)) {
      if (strict) return std::nullopt;
      out.push_back(substitute);
      ++replaced;
      // Only one byte is skipped, so each following byte that fails in turn gets its own
      // substitute: E0 80 80 gives three.
      utf8.remove_prefix(1);
      continue;
    }
    // Control characters are their own bytes here, not the glyphs of 1-31.
    const std::optional<unsigned char> byte =
        ch < 0x80 ? std::optional<unsigned char>(static_cast<unsigned char>(ch)) : FromUnicode(ch);
    if (byte) {
      out.push_back(static_cast<char>(*byte));
    } else {
      // A well-formed character the code page lacks is counted the same way as a broken byte.
      out.push_back(substitute);
      ++replaced;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> FromUtf8(std::string_view utf8, char substitute, size_t& replaced) {
  // A broken sequence gives nullopt. `replaced` is only incremented, never reset, so it adds to
  // the value passed in and may already have grown before a failure.
  return Convert(utf8, substitute, replaced, true);
}

std::string FromUtf8(std::string_view utf8) {
  size_t replaced = 0;
  // The non-strict Convert always returns a string, so the dereference always has a value.
  return *Convert(utf8, '?', replaced, false);
}

}  // namespace platform::cp437
