// sdbtool's JSON lines: texts in code page 437 as JSON strings, and one flat
// JSON object per line read into a record.
#include "tools/sdbtool/json_lines.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

#include "common/record_fields.h"
#include "platform/cp437.h"

namespace sdbtool {

namespace {

// The byte of a character read from JSON: ASCII as it is, above that only
// the character code page 437 shows for a byte (no look-alikes).
std::optional<char> Cp437Byte(char32_t c) {
  // ASCII maps to itself; every other character has to round-trip exactly through code page 437.
  if (c < 0x80) return static_cast<char>(c);
  const std::optional<unsigned char> b = platform::cp437::FromUnicode(c);
  // The byte is refused when FromUnicode gives none, when it maps a non-ASCII character down to an
  // ASCII byte, or when the byte's own character (ToUnicode) differs from c.
  if (!b || *b < 0x80 || platform::cp437::ToUnicode(*b) != c) return std::nullopt;
  return static_cast<char>(*b);
}

}  // namespace

std::string JsonText(std::string_view cp437) {
  std::string out = "\"";
  for (unsigned char c : cp437) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Converts one byte at a time, so each byte above 0x7F becomes the UTF-8 of its own
      // code-page-437 character.
      out += platform::cp437::ToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
  }
  return out + "\"";
}

namespace {

// One parsed value of the flat object; kind stays Null until the parser sets it, and boolean
// matters only for Boolean.
struct JsonValue {
  enum Kind { Text, Number, Boolean, Null } kind = Null;
  std::string text;  // code page 437 for Text, the literal for Number
  bool boolean = false;
};

// A single-pass recursive reader over one line; pos is the offset of the next unread byte, and
// every failure throws LineError naming pos + 1 as a 1-based column.
struct Parser {
  std::string_view s;
  size_t pos = 0;

  [[noreturn]] void Fail(const std::string& what) { throw LineError(what + " an Stelle " + std::to_string(pos + 1)); }
  // Newline is not skipped, since the input is one line; a trailing CR is.
  void Space() {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\r')) ++pos;
  }
  bool Eat(char c) {
    Space();
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Eat(c)) Fail(std::string("'") + c + "' erwartet");
  }
  unsigned Hex4() {
    // Needs all four digits in the line; both letter cases are accepted.
    if (pos + 4 > s.size()) Fail("\\u unvollstaendig");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s[pos++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else Fail("\\u ungueltig");
    }
    return v;
  }
  char32_t Utf8() {
    const auto lead = static_cast<unsigned char>(s[pos++]);
    // The lead byte gives the count of continuation bytes: F0 and up 3, E0 and up 2, C0 and up 1.
    // A lone continuation byte (0x80–0xBF) has no count and fails.
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) Fail("ungueltiges UTF-8");
    // Keeps the payload bits of the lead byte: mask 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // continuations. For "é" = C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t c = lead & (0x3F >> more);
    while (more-- > 0) {
      if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) Fail("ungueltiges UTF-8");
      c = (c << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    return c;
  }
  // Each decoded character must have a code-page-437 byte, or the whole line is refused.
  void Put(std::string& out, char32_t c) {
    const std::optional<char> b = Cp437Byte(c);
    if (!b) Fail("Zeichen ohne Code-Page-437-Entsprechung");
    out += *b;
  }
  // Reads a JSON string and returns it already converted to code page 437, one byte per character.
  // It is used for keys as well as values.
  std::string String() {
    Expect('"');
    std::string out;
    while (true) {
      if (pos >= s.size()) Fail("Text nicht beendet");
      const char c = s[pos];
      if (c == '"') {
        ++pos;
        return out;
      }
      if (c == '\\') {
        ++pos;
        if (pos >= s.size()) Fail("Text nicht beendet");
        const char e = s[pos++];
        switch (e) {
          // \/ yields '/'. The short escapes below store the matching control byte.
          case '"': case '\\': case '/': out += e; break;
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'u': {
            char32_t u = Hex4();
            if (u >= 0xD800 && u < 0xDC00 && s.substr(pos, 2) == "\\u") {
              pos += 2;
              u = 0x10000 + ((u - 0xD800) << 10) + (Hex4() - 0xDC00);
            }
            Put(out, u);
            break;
          }
          default: Fail("unbekanntes Escape");
        }
      } else if (static_cast<unsigned char>(c) < 0x80) {
        // ASCII bytes, including raw control bytes, are copied unchanged.
        out += c;
        ++pos;
      } else {
        Put(out, Utf8());
      }
    }
  }
  // Strings and the three keywords are recognised here; anything else is taken as a run of number
  // characters, and whether that run is really a number is decided later by Number.
  JsonValue Value() {
    Space();
    JsonValue v;
    if (pos < s.size() && s[pos] == '"') {
      v.kind = JsonValue::Text;
      v.text = String();
      return v;
    }
    for (const auto& [word, kind, b] : {std::tuple{"true", JsonValue::Boolean, true},
                                        std::tuple{"false", JsonValue::Boolean, false},
                                        std::tuple{"null", JsonValue::Null, false}}) {
      // Keywords match as a prefix, so text glued onto "true" is left for Object to reject when it
      // finds no ',' or '}'.
      if (s.substr(pos).starts_with(word)) {
        pos += std::string_view(word).size();
        v.kind = kind;
        v.boolean = b;
        return v;
      }
    }
    const size_t start = pos;
    while (pos < s.size() && std::string_view("+-0123456789.eE").find(s[pos]) != std::string_view::npos) ++pos;
    if (pos == start) Fail("Wert erwartet");
    v.kind = JsonValue::Number;
    v.text = std::string(s.substr(start, pos - start));
    return v;
  }
  // Parses the whole line as one object. "{}" gives an empty map, a key may appear only once, and
  // only whitespace may follow the closing brace.
  std::map<std::string, JsonValue> Object() {
    std::map<std::string, JsonValue> fields;
    Expect('{');
    if (!Eat('}')) {
      do {
        Space();
        std::string key = String();
        Expect(':');
        // Value() runs before emplace, so a duplicate key is reported only after its value has
        // parsed.
        if (!fields.emplace(key, Value()).second) Fail("Feld doppelt: " + key);
      } while (Eat(','));
      Expect('}');
    }
    Space();
    if (pos != s.size()) Fail("Text nach dem Objekt");
    return fields;
  }
};

// The literal has to be consumed completely by from_chars. "1-2" fails, "1e999" fails as out of
// range, and a leading '+' is not accepted by from_chars.
double Number(const JsonValue& v, const char* name) {
  if (v.kind != JsonValue::Number) throw LineError(std::string(name) + ": Zahl erwartet");
  double d = 0;
  const auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), d);
  if (ec != std::errc() || end != v.text.data() + v.text.size()) throw LineError(std::string(name) + ": keine Zahl");
  return d;
}

// Whole values inside [lo, hi] only. "1e2" gives 100, "2.5" fails, and 256 fails for uint8_t.
template <class I> I Integer(const JsonValue& v, const char* name, double lo, double hi) {
  const double d = Number(v, name);
  if (d != std::floor(d) || d < lo || d > hi) throw LineError(std::string(name) + ": ganze Zahl ausserhalb des Bereichs");
  return static_cast<I>(d);
}

// Fills a record field by field. Each operator() takes its field out of the map with Take, so
// whatever is left over afterwards was never asked for.
struct JsonReader {
  std::map<std::string, JsonValue>& fields;
  // Both a missing field and a null field return nullptr, which leaves the record's field
  // untouched. A null entry is still removed so it does not count as unknown.
  const JsonValue* Take(const char* name) {
    const auto it = fields.find(name);
    if (it == fields.end() || it->second.kind == JsonValue::Null) {
      if (it != fields.end()) fields.erase(it);
      return nullptr;
    }
    // The value is copied out before erasing, and the returned pointer stays valid until the next
    // Take.
    held = it->second;
    fields.erase(it);
    return &held;
  }
  JsonValue held;
  // width counts code-page-437 bytes, so "é" in the JSON counts as one character.
  void operator()(const char* n, std::string& s, size_t width) {
    if (const JsonValue* v = Take(n)) {
      if (v->kind != JsonValue::Text) throw LineError(std::string(n) + ": Text erwartet");
      // The file would keep only the first `width` characters; cutting them
      // silently would store something else than was asked for.
      if (v->text.size() > width)
        throw LineError(std::string(n) + ": Text laenger als " + std::to_string(width) + " Zeichen");
      s = v->text;
    }
  }
  void operator()(const char* n, int16_t& x) {
    if (const JsonValue* v = Take(n)) x = Integer<int16_t>(*v, n, -32768, 32767);
  }
  void operator()(const char* n, int32_t& x) {
    // Both bounds are exactly representable as double, so the range test is exact.
    if (const JsonValue* v = Take(n)) x = Integer<int32_t>(*v, n, -2147483648.0, 2147483647.0);
  }
  void operator()(const char* n, uint8_t& x) {
    if (const JsonValue* v = Take(n)) x = Integer<uint8_t>(*v, n, 0, 255);
  }
  void operator()(const char* n, bool& x) {
    if (const JsonValue* v = Take(n)) {
      if (v->kind != JsonValue::Boolean) throw LineError(std::string(n) + ": true oder false erwartet");
      x = v->boolean;
    }
  }
  void operator()(const char* n, double& x) {
    if (const JsonValue* v = Take(n)) x = Number(*v, n);
  }
};

}  // namespace

// Parsing, field reading and encoding all finish before anything is inserted, so any LineError
// leaves `bytes` as it was.
template <class R> void AppendRecord(std::string_view line, std::vector<uint8_t>& bytes) {
  Parser p{line};
  std::map<std::string, JsonValue> fields = p.Object();
  // Fields that are absent or null keep the value-initialised defaults.
  R record{};
  verkado::Fields(record, JsonReader{fields, {}});
  // The map is sorted, so the error names the alphabetically first unknown key.
  if (!fields.empty()) throw LineError("unbekanntes Feld: " + fields.begin()->first);
  try {
    // Encode's range_error is the only failure turned into the "amount not storable" error; other
    // exceptions pass through.
    const auto encoded = verkado::Encode(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  } catch (const std::range_error&) {
    throw LineError("Betrag nicht speicherbar");
  }
}

// Explicit instantiations let callers that see only the header's declaration link against these
// definitions.
template void AppendRecord<verkado::ArticleRecord>(std::string_view, std::vector<uint8_t>&);
template void AppendRecord<verkado::BasketRecord>(std::string_view, std::vector<uint8_t>&);
template void AppendRecord<verkado::CashBookRecord>(std::string_view, std::vector<uint8_t>&);
template void AppendRecord<verkado::LegacyCashBookRecord>(std::string_view, std::vector<uint8_t>&);
template void AppendRecord<verkado::UserRecord>(std::string_view, std::vector<uint8_t>&);
template void AppendRecord<verkado::TimeRecord>(std::string_view, std::vector<uint8_t>&);
template void AppendRecord<verkado::UserTurnoverRecord>(std::string_view, std::vector<uint8_t>&);
template void AppendRecord<verkado::CustomerRecord>(std::string_view, std::vector<uint8_t>&);
template void AppendRecord<verkado::MessageRecord>(std::string_view, std::vector<uint8_t>&);
template void AppendRecord<verkado::ReportLineRecord>(std::string_view, std::vector<uint8_t>&);
template void AppendRecord<verkado::SupplierRecord>(std::string_view, std::vector<uint8_t>&);

}  // namespace sdbtool
