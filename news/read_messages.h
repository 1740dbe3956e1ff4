// Reading one's messages: overview, list, opening, deleting. Positions are in
// the active window; the caller redraws its screen afterwards.
#pragma once
#include <string_view>

namespace verkado {

// The messages of `owner`. From the login the dialogue opens only when there
// is a new message.
void ReadMessages(std::string_view owner, bool fromLogin);

}  // namespace verkado
