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

namespace sdbtool {

namespace {

// Code page 437 above 127 as Unicode; 0-127 are the same as ASCII.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<char> Cp437Byte(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  for (int i = 0; i < 128; ++i) {
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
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
    } else {
      AppendUtf8(out, c < 0x80 ? char32_t{c} : char32_t{kHigh[c - 0x80]});
    }
  }
  return out + "\"";
}

namespace {

struct JsonValue {
  enum Kind { Text, Number, Boolean, Null } kind = Null;
  std::string text;  // code page 437 for Text, the literal for Number
  bool boolean = false;
};

struct Parser {
  std::string_view s;
  size_t pos = 0;

  [[noreturn]] void Fail(const std::string& what) { throw LineError(what + " an Stelle " + std::to_string(pos + 1)); }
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
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) Fail("ungueltiges UTF-8");
    char32_t c = lead & (0x3F >> more);
    while (more-- > 0) {
      if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) Fail("ungueltiges UTF-8");
      c = (c << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    return c;
  }
  void Put(std::string& out, char32_t c) {
    const std::optional<char> b = Cp437Byte(c);
    if (!b) Fail("Zeichen ohne Code-Page-437-Entsprechung");
    out += *b;
  }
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
        out += c;
        ++pos;
      } else {
        Put(out, Utf8());
      }
    }
  }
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
  std::map<std::string, JsonValue> Object() {
    std::map<std::string, JsonValue> fields;
    Expect('{');
    if (!Eat('}')) {
      do {
        Space();
        std::string key = String();
        Expect(':');
        if (!fields.emplace(key, Value()).second) Fail("Feld doppelt: " + key);
      } while (Eat(','));
      Expect('}');
    }
    Space();
    if (pos != s.size()) Fail("Text nach dem Objekt");
    return fields;
  }
};

double Number(const JsonValue& v, const char* name) {
  if (v.kind != JsonValue::Number) throw LineError(std::string(name) + ": Zahl erwartet");
  double d = 0;
  const auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), d);
  if (ec != std::errc() || end != v.text.data() + v.text.size()) throw LineError(std::string(name) + ": keine Zahl");
  return d;
}

template <class I> I Integer(const JsonValue& v, const char* name, double lo, double hi) {
  const double d = Number(v, name);
  if (d != std::floor(d) || d < lo || d > hi) throw LineError(std::string(name) + ": ganze Zahl ausserhalb des Bereichs");
  return static_cast<I>(d);
}

struct JsonReader {
  std::map<std::string, JsonValue>& fields;
  const JsonValue* Take(const char* name) {
    const auto it = fields.find(name);
    if (it == fields.end() || it->second.kind == JsonValue::Null) {
      if (it != fields.end()) fields.erase(it);
      return nullptr;
    }
    held = it->second;
    fields.erase(it);
    return &held;
  }
  JsonValue held;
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

template <class R> void AppendRecord(std::string_view line, std::vector<uint8_t>& bytes) {
  Parser p{line};
  std::map<std::string, JsonValue> fields = p.Object();
  R record{};
  verkado::Fields(record, JsonReader{fields, {}});
  if (!fields.empty()) throw LineError("unbekanntes Feld: " + fields.begin()->first);
  try {
    const auto encoded = verkado::Encode(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  } catch (const std::range_error&) {
    throw LineError("Betrag nicht speicherbar");
  }
}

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
