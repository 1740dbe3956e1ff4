// The one-time hand-over from the till to setup: after Ctrl+F10 by the
// master user the till leaves a private file with random content that lets
// "setup /master" skip the identification once, for a few minutes.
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
// The file's content for the moment `now` with 16 random bytes.
std::string HandoverText(int64_t now, std::string_view randomHex);
// True when `text` is a hand-over written at most kHandoverSeconds before `now`.
bool HandoverValid(std::string_view text, int64_t now);

// Writes the hand-over file; false when it could not be written.
bool WriteMasterHandover();
// Removes any hand-over file.
void DropMasterHandover();
// True when a valid hand-over file was there; removes it in any case.
bool TakeMasterHandover();

}  // namespace verkado
