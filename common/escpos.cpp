// ESC/POS bytes for the receipt printer: commands, the code tables the till
// can encode for, and fitting the 75-character documents to narrower paper.
#include "common/escpos.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/cp437.h"

namespace verkado::escpos {
namespace {

using Upper = std::array<char16_t, 128>;  // characters of bytes 128..255

constexpr Upper kPc850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

constexpr Upper kPc858 = [] {
  Upper t = kPc850;
  t[0xD5 - 0x80] = 0x20AC;  // PC858 is PC850 with the euro sign for the dotless i
  return t;
}();

// Windows-1252: 128..159 hold typographic characters, 160..255 are Latin-1.
constexpr Upper kWpc1252 = [] {
  Upper t{};
  constexpr std::array<char16_t, 32> low = {
      0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  for (size_t i = 0; i < 32; ++i) t[i] = low[i];
  for (size_t i = 32; i < 128; ++i) t[i] = static_cast<char16_t>(0x80 + i);
  return t;
}();

// Epson numbering: 0 PC437, 2 PC850, 16 WPC1252, 19 PC858. Printers that
// number their tables otherwise (Star's 4, a clone's 53 for PC858) get the
// number they need; their text is encoded as PC858, the default table.
const Upper* TableOf(int table) {
  switch (table) {
    case 0: return nullptr;  // the document's own code page
    case 2: return &kPc850;
    case 16: return &kWpc1252;
    default: return &kPc858;
  }
}

char EncodeChar(char32_t ch, const Upper* upper) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  if (upper == nullptr) {
    const auto b = platform::cp437::FromUnicode(ch);
    return b && *b >= 0x80 ? static_cast<char>(*b) : '?';
  }
  const auto it = std::find(upper->begin(), upper->end(), static_cast<char16_t>(ch));
  return ch != 0 && it != upper->end() ? static_cast<char>(0x80 + (it - upper->begin())) : '?';
}

std::string_view TrimRight(std::string_view s) {
  const size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

std::string_view TrimLeft(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

std::string RightAligned(std::string_view s, size_t width) {
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + std::string(s);
}

// Where to break a line that is too wide: the last gap of two or more blanks
// (a column boundary) within the width, else the last blank, else the width.
size_t BreakPoint(std::string_view s, size_t width) {
  size_t single = std::string_view::npos;
  for (size_t i = std::min(width, s.size() - 1); i > 0; --i) {
    if (s[i] != ' ') continue;
    if (s[i - 1] == ' ') return TrimRight(s.substr(0, i)).size();
    if (single == std::string_view::npos) single = i;
  }
  return single != std::string_view::npos ? single : width;
}

bool IsRule(std::string_view s) {
  const auto c = static_cast<unsigned char>(s.empty() ? 'a' : s.front());
  const bool drawing = c < 0x80 && !std::isalnum(c);
  return drawing && s.size() > 1 && s.find_first_not_of(s.front()) == std::string_view::npos;
}

}  // namespace

std::string Start(int table) { return std::string("\x1b@\x1bt", 4) + static_cast<char>(table); }

bool TableHasEuro(int table) { return TableOf(table) != nullptr && TableOf(table) != &kPc850; }

std::string Encode(std::string_view cp437, int table) {
  const Upper* upper = TableOf(table);
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (c == kEuroMark && TableHasEuro(table))
      out += EncodeChar(0x20AC, upper);
    else
      out += EncodeChar(b < 0x20 || b == 0x7F ? 0 : platform::cp437::ToUnicode(b), upper);
  }
  return out;
}

std::vector<std::string> FitToWidth(std::string_view line, int width) {
  const size_t w = static_cast<size_t>(std::max(width, 1));
  if (line.size() <= w) return {std::string(line)};
  std::string_view s = TrimRight(line);
  // A rule of one repeated character is drawn across the paper instead.
  if (IsRule(s)) return {std::string(s.substr(0, w))};
  if (s.size() <= w) return {std::string(s)};
  if (TrimLeft(s).size() <= w) return {RightAligned(TrimLeft(s), w)};
  std::vector<std::string> out;
  s = TrimLeft(s);
  bool first = true;
  while (!s.empty()) {
    if (s.size() <= w) {
      out.push_back(first ? std::string(s) : RightAligned(s, w));
      break;
    }
    const size_t cut = BreakPoint(s, w);
    out.push_back(first ? std::string(s.substr(0, cut)) : RightAligned(TrimRight(s.substr(0, cut)), w));
    s = TrimLeft(s.substr(cut));
    first = false;
  }
  return out;
}

std::string FeedAndCut(PaperCut cut) {
  // Six lines carry the last printed line past the cutter on common heads;
  // without a cut the paper is still fed so it can be torn off.
  std::string out("\x1b" "d\x06", 3);
  if (cut == PaperCut::Full) out += std::string("\x1dV\x00", 3);
  if (cut == PaperCut::Partial) out += std::string("\x1dV\x01", 3);
  return out;
}

std::string DrawerPulse(int pin, int onMs, int offMs) {
  const auto steps = [](int ms) { return static_cast<char>(std::clamp(ms / 2, 1, 255)); };
  std::string out("\x1bp", 2);
  out += static_cast<char>(pin == 5 ? 1 : 0);
  out += steps(onMs);
  out += steps(offMs);
  return out;
}

std::string StatusQuery(int n) { return std::string("\x10\x04", 2) + static_cast<char>(n); }

// Every DLE EOT reply has bit 1 and bit 4 set and bits 0 and 7 clear; an
// automatic status block has bit 1 clear, so the two cannot be mistaken.
bool IsStatusReply(unsigned char byte) { return (byte & 0x93) == 0x12; }

PaperState StateFrom(std::optional<unsigned char> printer, std::optional<unsigned char> cause,
                     std::optional<unsigned char> roll) {
  if (cause && (*cause & 0x04)) return PaperState::CoverOpen;
  if ((cause && (*cause & 0x20)) || (roll && (*roll & 0x60) == 0x60)) return PaperState::PaperEnd;
  if (printer && (*printer & 0x08)) return PaperState::Offline;
  if (roll && (*roll & 0x0C) == 0x0C) return PaperState::NearEnd;
  return PaperState::Ready;
}

std::string_view StateText(PaperState state) {
  switch (state) {
    case PaperState::Ready: return "bereit";
    case PaperState::NearEnd: return "Papier geht zu Ende";
    case PaperState::PaperEnd: return "Papierende";
    case PaperState::CoverOpen: return "Deckel offen";
    case PaperState::Offline: return "offline";
  }
  return "";
}

}  // namespace verkado::escpos
