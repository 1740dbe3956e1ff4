// Small files only their owner may read or write: random bytes from the
// system and the files that carry them; a secret read from the user.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Fills `out` from the system's random source; false when it cannot.
bool RandomBytes(std::span<uint8_t> out);
// Creates `name` anew (any old file of that name removed first), readable
// and writable by the owner only, with `content`, flushed to disk.
bool WritePrivateFile(std::string_view name, std::string_view content);
// The content of `name` when it is a regular file (not a link) of the
// current user that nobody else may read or write, and at most `maxSize`
// bytes long; false otherwise.
// A FIFO or device under the name is never opened in a way that could block.
bool ReadPrivateFile(std::string_view name, std::string& content, size_t maxSize);

// The environment variable through which the launcher hands its one-time
// secret to the programs it starts; never stored in the shop directory.
inline constexpr const char* kLauncherSecretVariable = "VERKADO_HANDOVER_SECRET";
// The launcher's secret (32 lower-case hex digits) when this program was
// started by the launcher; "" otherwise.
std::string LauncherSecret();
// SHA-256 of `text` as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view text);
// One line from standard input without its line end; when that is a
// terminal, what is typed is not shown. False at the end of the input.
bool ReadSecretLine(std::string& line);

}  // namespace platform
