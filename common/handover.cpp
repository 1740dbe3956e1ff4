// The hand-over file between the till and setup.
#include "common/handover.h"

#include <array>
#include <charconv>
#include <chrono>

#include "platform/files.h"
#include "platform/private_files.h"

namespace verkado {
namespace {

// The file holds this tag, the nonce in hex, a blank, the seconds as a decimal number, a blank,
// the proof and a newline.
constexpr std::string_view kTag = "VERKADO-SETUP ";
// 32 hex digits come from 16 random bytes, as WriteMasterHandover draws kHexLength / 2 bytes.
constexpr size_t kHexLength = 32;

// Two lowercase digits per byte, high nibble first: 0xA5 gives "a5".
std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Only lowercase digits pass, matching what Hex writes.
bool IsHex(std::string_view s) {
  return s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

int64_t ClockSeconds(const platform::DateTime& t) {
  using namespace std::chrono;
  const sys_days day{year{t.year} / month{static_cast<unsigned>(t.month)} /
                     std::chrono::day{static_cast<unsigned>(t.day)}};
  return day.time_since_epoch().count() * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

namespace {

// The proof covers secret, nonce and moment, so a changed nonce or time fails the comparison in
// HandoverValid.
std::string Proof(int64_t now, std::string_view nonceHex, std::string_view secret) {
  return platform::Sha256Hex(std::string(secret) + ":" + std::string(nonceHex) + ":" + std::to_string(now));
}

}  // namespace

std::string HandoverText(int64_t now, std::string_view nonceHex, std::string_view secret) {
  return std::string(kTag) + std::string(nonceHex) + " " + std::to_string(now) + " " +
         Proof(now, nonceHex, secret) + "\n";
}

bool HandoverValid(std::string_view text, int64_t now, std::string_view secret) {
  if (secret.empty() || !text.starts_with(kTag)) return false;
  text.remove_prefix(kTag.size());
  if (text.size() < kHexLength + 2 || !IsHex(text.substr(0, kHexLength)) || text[kHexLength] != ' ')
    return false;
  const std::string_view nonce = text.substr(0, kHexLength);
  text.remove_prefix(kHexLength + 1);
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) return false;
  int64_t written = 0;
  // The seconds field must be all digits up to the blank, with no trailing characters.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + space, written);
  if (ec != std::errc{} || end != text.data() + space) return false;
  if (text.substr(space + 1) != Proof(written, nonce, secret) + "\n") return false;
  // Written 1000 and now 1300 passes; now 1301, or a stamp later than now, fails.
  return written <= now && now - written <= kHandoverSeconds;
}

bool WriteMasterHandover() {
  const std::string secret = platform::LauncherSecret();
  std::array<uint8_t, kHexLength / 2> random{};
  if (secret.empty() || !platform::RandomBytes(random)) return false;
  return platform::WritePrivateFile(kHandoverFileName,
                                    HandoverText(ClockSeconds(platform::Now()), Hex(random), secret));
}

// Whatever lies under the name goes (a FIFO or link too), a directory excepted.
void DropMasterHandover() {
  // The loop repeats until nothing is left under the name or a deletion fails.
  while (!dos::ExistingPath(kHandoverFileName).empty() && !dos::IsDirectory(kHandoverFileName) &&
         dos::DeleteFile(kHandoverFileName)) {
  }
}

bool TakeMasterHandover() {
  std::string text;
  const bool read = platform::ReadPrivateFile(kHandoverFileName, text, 256);
  // The file goes before it is checked, so even an invalid or unreadable one is gone afterwards.
  DropMasterHandover();
  return read && HandoverValid(text, ClockSeconds(platform::Now()), platform::LauncherSecret());
}

}  // namespace verkado
