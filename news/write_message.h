// Composing a message to another user of the till (Ctrl+F1). Positions are
// in the active window; the caller redraws its screen afterwards.
#pragma once
#include <string>
#include <string_view>

namespace verkado {

// Composes a message from `sender`: recipient list, five-line editor, F5
// sends, F10 and Esc in the list store nothing.
void WriteMessage(std::string_view sender);
// The user list inside the message box; the chosen name cut to 15, or "\x1b".
std::string SelectRecipient();

}  // namespace verkado
