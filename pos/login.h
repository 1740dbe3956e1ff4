// Login with the mode choice and the user list, and logout.
#pragma once
#include <string>
#include <string_view>

namespace verkado {

inline constexpr std::string_view kEscText = "\x1b";
inline constexpr std::string_view kNoUserName = "Kein Benutzer";

// Sets currentUserName and the name the event log writes.
void SetCurrentUser(std::string_view name);
void Login();
// Login again and again while a code was wrong and Esc was not given.
void RepeatLogin();
// The user list; gives the chosen name cut to 15 characters or kEscText.
// Without users it shows why and ends the program with exit code 4.
std::string SelectUserName();
void Logout();

}  // namespace verkado
