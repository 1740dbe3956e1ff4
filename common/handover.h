// The one-time hand-over from the till to setup: after Ctrl+F10 by the
// master user the till leaves a private file that lets "setup /master" skip
// the identification once, for a few minutes. The file proves itself with the
// secret the launcher gave both programs for this one round (never stored in
// the shop directory), so a hand-written or saved copy opens nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace verkado {

inline constexpr std::string_view kHandoverFileName = "SETUP.KEY";
inline constexpr int64_t kHandoverSeconds = 300;

// Seconds since 1.1.1970 of a moment of the (possibly faked) system clock.
int64_t ClockSeconds(const platform::DateTime& t);
// The file's content for the moment `now`, a random nonce and the
// launcher's secret of this round.
std::string HandoverText(int64_t now, std::string_view nonceHex, std::string_view secret);
// True when `text` was made with `secret` at most kHandoverSeconds before `now`.
bool HandoverValid(std::string_view text, int64_t now, std::string_view secret);

// Writes the hand-over file; false when it could not be written or the till
// was not started by the launcher (no secret: setup will ask).
bool WriteMasterHandover();
// Removes any hand-over file.
void DropMasterHandover();
// True when a valid hand-over file was there; removes it in any case.
bool TakeMasterHandover();

}  // namespace verkado
