// Key decoding: xterm-style CSI/SS3 sequences with modifiers, the Linux
// console's F1-F5, rxvt's F keys, UTF-8 text, and control bytes.
#include "platform/keys.h"

#include <optional>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/process_state.h"

namespace platform::keys {
namespace {

constexpr unsigned char kEsc = 27;
// Caps how far DecodeSequence scans for a final byte before it drops the bytes as noise.
constexpr size_t kMaxSequence = 32;  // longer is noise, dropped

// Stays empty until SetTerminalKeys fills it; MatchTerminalKey searches it first for each Esc.
std::vector<TerminalKey>& terminalKeys() {
  static std::vector<TerminalKey> table;
  return table;
}
[[maybe_unused]] const bool registered =
    RegisterProcessState("terminal key table", [] { terminalKeys().clear(); });

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
};

// xterm's modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4 | meta 8).
Modifiers FromParam(int m) {
  // An absent parameter or 1 means no modifier. For example, 5 gives bits 4, Ctrl; 3 gives Alt.
  // Meta (8) is counted as Alt.
  Modifiers mods;
  if (m < 2) return mods;
  const int bits = m - 1;
  mods.shift = (bits & 1) != 0;
  mods.alt = (bits & (2 | 8)) != 0;
  mods.ctrl = (bits & 4) != 0;
  return mods;
}

void Extended(std::vector<unsigned char>& out, unsigned char scan) {
  out.push_back(0);
  out.push_back(scan);
}

// F1-F12 with the DOS codes for their modifiers; Ctrl wins over Alt over Shift.
void FunctionKey(std::vector<unsigned char>& out, int n, Modifiers m) {
  // F1-F10 are offsets from a base chosen by modifier, so Shift+F3 gives ShiftF1+2. F11 and F12
  // have their own bases, and any other n appends nothing.
  if (n >= 1 && n <= 10) {
    const int base = m.ctrl ? key::CtrlF1 : m.alt ? key::AltF1 : m.shift ? key::ShiftF1 : key::F1;
    Extended(out, static_cast<unsigned char>(base + n - 1));
  } else if (n == 11 || n == 12) {
    const int base = m.ctrl ? 137 : m.alt ? 139 : m.shift ? 135 : key::F11;
    Extended(out, static_cast<unsigned char>(base + n - 11));
  }
}

enum class Nav { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del };

// Shift has no column here, so Shift+arrow gives the plain code. The table is indexed by the Nav
// value and must stay in the enum's order.
void NavKey(std::vector<unsigned char>& out, Nav k, Modifiers m) {
  struct Codes { unsigned char plain, ctrl, alt; };
  static constexpr Codes table[] = {
      {key::Up, 141, 152},   {key::Down, 145, 160}, {key::Left, 115, 155},
      {key::Right, 116, 157}, {key::Home, 119, 151}, {key::End, 117, 159},
      {key::PgUp, 132, 153}, {key::PgDn, 118, 161}, {key::Ins, 146, 162},
      {key::Del, 147, 163}};
  const Codes& c = table[static_cast<int>(k)];
  Extended(out, m.ctrl ? c.ctrl : m.alt ? c.alt : c.plain);
}

std::optional<Nav> NavForLetter(char f) {
  switch (f) {
    case 'A': return Nav::Up;
    case 'B': return Nav::Down;
    case 'C': return Nav::Right;
    case 'D': return Nav::Left;
    case 'H': return Nav::Home;
    case 'F': return Nav::End;
    default: return std::nullopt;
  }
}

// CSI n ~ (xterm, vt220, Linux console, rxvt).
void TildeKey(std::vector<unsigned char>& out, int n, Modifiers m) {
  // 1/7 and 4/8 cover both the vt220 and rxvt numbering of Home and End. The F-key numbers skip 16
  // and 22, hence the three offsets. Unknown numbers append nothing.
  switch (n) {
    case 1: case 7: NavKey(out, Nav::Home, m); return;
    case 2: NavKey(out, Nav::Ins, m); return;
    case 3: NavKey(out, Nav::Del, m); return;
    case 4: case 8: NavKey(out, Nav::End, m); return;
    case 5: NavKey(out, Nav::PgUp, m); return;
    case 6: NavKey(out, Nav::PgDn, m); return;
    case 11: case 12: case 13: case 14: case 15: FunctionKey(out, n - 10, m); return;
    case 17: case 18: case 19: case 20: case 21: FunctionKey(out, n - 11, m); return;
    case 23: case 24: FunctionKey(out, n - 12, m); return;
    default: return;
  }
}

// A key with its modifiers in the CSI-u form (fixterms, kitty).
void UnicodeKey(std::vector<unsigned char>& out, int code, Modifiers m) {
  // Ctrl with a lower-case letter gives its control code, as Ctrl+c (99) gives 3. Other codes
  // beyond printable ASCII append nothing.
  if (code == 13 || code == 9 || code == 27) out.push_back(static_cast<unsigned char>(code));
  else if (code == 127 || code == 8) out.push_back(key::Backspace);
  else if (m.ctrl && code >= 'a' && code <= 'z') out.push_back(static_cast<unsigned char>(code - 'a' + 1));
  else if (code >= 32 && code < 127) out.push_back(static_cast<unsigned char>(code));
}

// The parameters in order; at() treats a missing or zero value as absent and returns the fallback.
struct Params {
  std::vector<int> values;
  bool privateMarker = false;
  int at(size_t i, int fallback) const {
    return i < values.size() && values[i] > 0 ? values[i] : fallback;
  }
};

// ':' separates like ';', so sub-parameters become values of their own. The value stops growing
// past 100000, so long digit runs cannot overflow int. "1;5" gives {1,5}, ";5" gives {0,5}, and ""
// gives no values.
Params ParseParams(std::string_view p) {
  Params params;
  int value = 0;
  bool any = false;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      if (value < 100000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      params.values.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else {
      params.privateMarker = true;  // '<', '=', '>', '?': mouse reports and answers, not keys
    }
  }
  if (any || !params.values.empty()) params.values.push_back(any ? value : 0);
  return params;
}

void CsiKey(std::vector<unsigned char>& out, std::string_view params, char f) {
  const Params p = ParseParams(params);
  if (p.privateMarker) return;
  // The modifier is the second parameter, as in ESC [1;5A, which is Ctrl+Up.
  const Modifiers m = FromParam(p.at(1, 1));
  if (f == '~') return TildeKey(out, p.at(0, 0), m);
  if (const auto nav = NavForLetter(f)) return NavKey(out, *nav, m);
  if (f >= 'P' && f <= 'S') return FunctionKey(out, f - 'P' + 1, m);
  if (f == 'Z') return Extended(out, 15);  // Shift+Tab
  if (f == 'u') return UnicodeKey(out, p.at(0, 0), m);
}

void Ss3Key(std::vector<unsigned char>& out, std::string_view params, char f) {
  // SS3 carries the modifier as its first parameter, as in ESC O 5 P.
  const Modifiers m = FromParam(ParseParams(params).at(0, 1));
  if (const auto nav = NavForLetter(f)) return NavKey(out, *nav, m);
  if (f >= 'P' && f <= 'S') return FunctionKey(out, f - 'P' + 1, m);
  if (f == 'M') return out.push_back(key::Enter);  // keypad Enter
  // Keypad application mode: p..y are the digits 0-9, and j..o and X map position by position to
  // the operator characters below.
  if (f >= 'p' && f <= 'y') return out.push_back(static_cast<unsigned char>('0' + (f - 'p')));
  static constexpr std::string_view keypadFrom = "jklmnoX", keypadTo = "*+,-./=";
  if (const size_t i = keypadFrom.find(f); i != std::string_view::npos) out.push_back(static_cast<unsigned char>(keypadTo[i]));
}

// ESC [ ... or ESC O ...: bytes used, 0 if still incomplete.
size_t DecodeSequence(std::string_view in, std::vector<unsigned char>& out) {
  // The caller guarantees at least two bytes, Esc then '[' or 'O'.
  const bool csi = in[1] == '[';
  size_t i = 2;
  if (csi && in.size() > 2 && in[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (in.size() < 4) return 0;
    if (in[3] >= 'A' && in[3] <= 'E') FunctionKey(out, in[3] - 'A' + 1, Modifiers{});
    return 4;
  }
  // Parameter and intermediate bytes are skipped until a final byte in 0x40-0x7E names the key.
  while (i < in.size() && i < kMaxSequence) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c >= 0x40 && c <= 0x7E) {
      const std::string_view params = in.substr(2, i - 2);
      if (csi) CsiKey(out, params, static_cast<char>(c));
      else Ss3Key(out, params, static_cast<char>(c));
      return i + 1;
    }
    // A control or non-ASCII byte inside a sequence ends it. Returning i consumes only what came
    // before, so that byte is decoded next.
    if (c < 0x20 || c > 0x7E) return i;  // broken off: drop what came so far
    ++i;
  }
  // At the length limit the scanned bytes are dropped; otherwise the input ran out and 0 asks for
  // more.
  return i >= kMaxSequence ? i : 0;
}

// A sequence from the terminal's description: bytes used, 0 for a prefix,
// npos when none matches.
size_t MatchTerminalKey(std::string_view in, bool final, std::vector<unsigned char>& out) {
  // The first entry that starts the input wins, so table order decides between a sequence and a
  // longer one it begins. A prefix counts only when more input may follow.
  bool prefix = false;
  for (const TerminalKey& k : terminalKeys()) {
    if (in.starts_with(k.sequence)) {
      if (k.scan == key::Enter) out.push_back(key::Enter);
      else Extended(out, k.scan);
      return k.sequence.size();
    }
    if (!final && std::string_view(k.sequence).starts_with(in)) prefix = true;
  }
  return prefix ? 0 : std::string_view::npos;
}

// The terminal's own table is tried first, then a lone Esc, then CSI/SS3. Anything else yields a
// bare Esc of one byte, so Alt+key arrives as Esc followed by that key.
size_t DecodeEscape(std::string_view in, bool final, std::vector<unsigned char>& out) {
  const size_t known = MatchTerminalKey(in, final, out);
  if (known != std::string_view::npos) return known;
  if (in.size() == 1) {
    if (!final) return 0;
    out.push_back(kEsc);
    return 1;
  }
  if (in[1] == '[' || in[1] == 'O') {
    // With final input, ESC O alone is the Esc key followed by a typed O, not a cut-off SS3.
    if (in.size() == 2 && in[1] == 'O' && final) {  // Esc and then a typed O
      out.push_back(kEsc);
      return 1;
    }
    const size_t used = DecodeSequence(in, out);
    // A final but incomplete sequence falls through to a bare Esc; its remaining bytes are then
    // decoded as ordinary keys.
    if (used > 0 || !final) return used;
  }
  out.push_back(kEsc);  // Esc followed by an ordinary key
  return 1;
}

// Overlong leads (C0, C1), continuation bytes and leads above F4 give 0, and the caller then drops
// that single byte.
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

size_t DecodeUtf8(std::string_view in, bool final, std::vector<unsigned char>& out) {
  const auto lead = static_cast<unsigned char>(in[0]);
  const size_t len = Utf8Length(lead);
  if (len == 0) return 1;
  // The mask keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4. For C3 A9
  // this gives (0x03 << 6) | 0x29 = 0xE9.
  char32_t ch = lead & (0xFF >> (len + 1));
  for (size_t i = 1; i < len; ++i) {
    // A truncated character waits for more input, unless the input is final; then only the lead
    // byte is dropped.
    if (i >= in.size()) return final ? 1 : 0;
    const auto c = static_cast<unsigned char>(in[i]);
    // On a bad continuation byte only the lead is consumed, so that byte is decoded afresh.
    if ((c & 0xC0) != 0x80) return 1;
    ch = (ch << 6) | (c & 0x3F);
  }
  // A character with no code page 437 byte still consumes its bytes but appends nothing.
  if (const auto byte = cp437::FromUnicode(ch)) out.push_back(*byte);
  return len;
}

}  // namespace

size_t DecodeKey(std::string_view in, bool final, std::vector<unsigned char>& out) {
  if (in.empty()) return 0;
  const auto b = static_cast<unsigned char>(in[0]);
  if (b == kEsc) return DecodeEscape(in, final, out);
  if (b >= 0x80) return DecodeUtf8(in, final, out);
  // DEL and BS both become the one Backspace code, whichever the terminal sends.
  if (b == 127 || b == 8) out.push_back(key::Backspace);
  else if (b != 0) out.push_back(b);  // Ctrl+Space (0) would read as an extended key
  return 1;
}

void SetTerminalKeys(std::vector<TerminalKey> table) {
  // Only entries of two or more bytes starting with Esc are kept. DecodeKey consults the table
  // only after an Esc, and an entry of Esc alone would match every escape sequence.
  std::erase_if(table, [](const TerminalKey& k) { return k.sequence.size() < 2 || k.sequence[0] != '\x1b'; });
  terminalKeys() = std::move(table);
}

}  // namespace platform::keys
