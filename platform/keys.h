// Turns the bytes a terminal sends into DOS key codes: typed UTF-8 to code
// page 437, and the escape sequences of function and cursor keys to 0 + scan code.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform::keys {

// Decodes the key at the start of input and appends its codes to out (none
// for a byte or character that has no key code). Returns the bytes used, or
// 0 when input is only the start of a longer sequence and more may follow;
// with final set, a lone or cut-off Esc is taken as the Esc key.
size_t DecodeKey(std::string_view input, bool final, std::vector<unsigned char>& out);

// Sequences the terminal's own description names (F1-F12, cursor and edit
// keys); they are tried before the built-in xterm, Linux console and rxvt forms.
struct TerminalKey {
  std::string sequence;
  unsigned char scan;  // the extended code; 13 for keypad Enter is sent as a plain 13
};
void SetTerminalKeys(std::vector<TerminalKey> table);

}  // namespace platform::keys
