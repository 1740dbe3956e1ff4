// Terminal bytes to DOS key codes, and the code page 437 glyph table.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keys.h"

namespace platform::keys {
namespace {

using Codes = std::vector<unsigned char>;

// Decodes all of input as if nothing more will come.
Codes DecodeAll(std::string_view input) {
  // DecodeKey returns how many bytes it used and appends their codes to out. Passing true says no
  // more input follows, so a partial sequence must be settled now. A result of 0 would loop
  // forever, so it fails the test and stops.
  Codes out;
  while (!input.empty()) {
    const size_t used = DecodeKey(input, true, out);
    if (used == 0) {
      ADD_FAILURE() << "no progress";
      break;
    }
    input.remove_prefix(used);
  }
  return out;
}

// DOS reports an extended key as two codes, 0 and then the scan code.
Codes Ext(unsigned char scan) { return {0, scan}; }

TEST(KeysTest, SequencesAndBytesGiveDosCodes) {
  struct Case { std::string_view bytes; Codes codes; };
  // The xterm modifier numbers map as 5 to Ctrl, 2 to Shift and 3 to Alt. 7 gives the same code as
  // Ctrl. UTF-8 input becomes code page 437 bytes. Input with no key or character behind it yields
  // no codes: NUL, a character missing from 437, an invalid byte and a mouse report. An Esc not
  // followed by a known sequence stays Esc and the bytes after it decode on their own.
  const Case cases[] = {
      {"\x1bOP", Ext(key::F1)},          {"\x1bOS", Ext(key::F4)},
      {"\x1b[11~", Ext(key::F1)},        {"\x1b[15~", Ext(key::F5)},
      {"\x1b[17~", Ext(key::F6)},        {"\x1b[21~", Ext(key::F10)},
      {"\x1b[23~", Ext(key::F11)},       {"\x1b[24~", Ext(key::F12)},
      {"\x1b[[A", Ext(key::F1)},         {"\x1b[[E", Ext(key::F5)},
      {"\x1b[1;5P", Ext(key::CtrlF1)},   {"\x1b[1;5Q", Ext(key::CtrlF1 + 1)},
      {"\x1b[1;5S", Ext(key::CtrlF1 + 3)}, {"\x1b[15;5~", Ext(key::CtrlF1 + 4)},
      {"\x1b[18;5~", Ext(key::CtrlF1 + 6)}, {"\x1b[21;5~", Ext(key::CtrlF1 + 9)},
      {"\x1b[23;5~", Ext(137)},          {"\x1b[24;5~", Ext(138)},
      {"\x1bO5P", Ext(key::CtrlF1)},     {"\x1b[1;2P", Ext(key::ShiftF1)},
      {"\x1b[21;2~", Ext(key::ShiftF1 + 9)}, {"\x1b[1;3R", Ext(key::AltF1 + 2)},
      {"\x1b[20;3~", Ext(key::AltF1 + 8)}, {"\x1b[1;7P", Ext(key::CtrlF1)},
      {"\x1b[A", Ext(key::Up)},          {"\x1bOB", Ext(key::Down)},
      {"\x1b[D", Ext(key::Left)},        {"\x1b[C", Ext(key::Right)},
      {"\x1b[H", Ext(key::Home)},        {"\x1bOF", Ext(key::End)},
      {"\x1b[1~", Ext(key::Home)},       {"\x1b[4~", Ext(key::End)},
      {"\x1b[5~", Ext(key::PgUp)},       {"\x1b[6~", Ext(key::PgDn)},
      {"\x1b[2~", Ext(key::Ins)},        {"\x1b[3~", Ext(key::Del)},
      {"\x1b[1;5D", Ext(115)},           {"\x1b[1;5C", Ext(116)},
      {"\x1b[Z", Ext(15)},               {"\x1bOM", {13}},
      {"\x1bOq", {'1'}},                 {"\r", {13}},
      {"\x1b", {27}},                    {"\x7f", {8}},
      {"\x08", {8}},                     {"\t", {9}},
      {"\x03", {3}},                     {"\x1a", {26}},
      {std::string_view("\0", 1), {}},                      {"a", {'a'}},
      {"\xc3\xa4", {0x84}},              {"\xc3\x9f", {0xE1}},
      {"\xc3\x9c", {0x9A}},              {"\xe2\x82\xac", {}},  // no euro sign in cp437
      {"\xe2\x94\x80", {0xC4}},          {"\xff", {}},
      {"\x1b[<0;3;4M", {}},              {"\x1b[13;5u", {13}},
      {"\x1bx", {27, 'x'}},              {"\x1b\x1b[A", {27, 0, key::Up}},
  };
  // PrintToString shows the input with its escapes, so a failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.codes) << testing::PrintToString(std::string(c.bytes));
}

TEST(KeysTest, IncompleteInputWaitsUnlessFinal) {
  // Without final, a prefix of a sequence or of a UTF-8 character uses 0 bytes and gives no codes,
  // so the caller waits for more input.
  for (std::string_view part : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xc3", "\xe2\x94"}) {
    Codes out;
    EXPECT_EQ(DecodeKey(part, false, out), 0u) << testing::PrintToString(std::string(part));
    EXPECT_TRUE(out.empty());
  }
  Codes out;
  // With final, the cut-off sequence yields only the Esc key from its first byte. "[1;5" is then
  // decoded as ordinary typed characters.
  EXPECT_EQ(DecodeKey("\x1b[1;5", true, out), 1u);  // cut off: the Esc key, the rest as typed
  EXPECT_EQ(out, Codes{27});
  EXPECT_EQ(DecodeAll("\x1bO"), (Codes{27, 'O'}));
}

TEST(KeysTest, TerminalDescriptionIsTriedFirst) {
  SetTerminalKeys({{"\x1b[[Z", key::F3}, {"\x1bOP", key::F1}, {"\x1b[7$", key::Home}, {"x", key::F9}});
  // Sequences from the table win over the built-in ones. The entry for a plain "x" does not turn a
  // typed x into F9.
  EXPECT_EQ(DecodeAll("\x1b[[Z\x1b[7$x"), (Codes{0, key::F3, 0, key::Home, 'x'}));
  Codes out;
  // A prefix of a table sequence also waits for more input.
  EXPECT_EQ(DecodeKey("\x1b[7", false, out), 0u);
  SetTerminalKeys({});
  // Once the table is emptied, "\x1b[[Z" matches nothing, and the whole unknown sequence yields no
  // codes.
  EXPECT_EQ(DecodeAll("\x1b[[Z"), Codes{});
}

TEST(Cp437Test, EveryByteHasItsGlyphAndTypedCharactersMapBack) {
  EXPECT_EQ(cp437::ToUnicode(0x18), U'\u2191');
  EXPECT_EQ(cp437::ToUnicode(0x19), U'\u2193');
  EXPECT_EQ(cp437::ToUnicode(0x12), U'\u2195');
  EXPECT_EQ(cp437::ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437::ToUnicode(0x84), U'\u00E4');
  EXPECT_EQ(cp437::ToUnicode(0xC9), U'\u2554');
  EXPECT_EQ(cp437::ToUnicode(0xFF), U'\u00A0');
  EXPECT_EQ(cp437::ToUnicode('A'), U'A');
  // Byte 0 is left out. Every other byte, control bytes included, maps to a visible code point of
  // at least 32.
  for (int b = 1; b < 256; ++b) {
    const char32_t u = cp437::ToUnicode(static_cast<unsigned char>(b));
    EXPECT_GE(u, 32u) << b;
    // Only printable bytes must map back. Control bytes and 127 share their glyphs with nothing
    // typed, so FromUnicode of those glyphs gives no byte.
    if (b >= 32 && b != 127) {
      EXPECT_EQ(cp437::FromUnicode(u), b) << b;
    }
  }
  EXPECT_FALSE(cp437::FromUnicode(U'\u263A').has_value());  // typed smiley is no Ctrl+A
  EXPECT_FALSE(cp437::FromUnicode(U'\u20AC').has_value());
  // ToUtf8 converts each byte through the same table: 0x84, 0xC9 and 0x18 become two, three and
  // three UTF-8 bytes.
  EXPECT_EQ(cp437::ToUtf8("\x84\xc9\x18"), "\xc3\xa4\xe2\x95\x94\xe2\x86\x91");
}

}  // namespace
}  // namespace platform::keys
