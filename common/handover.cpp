// The hand-over file between the till and setup.
#include "common/handover.h"

#include <array>
#include <charconv>
#include <chrono>

#include "platform/files.h"
#include "platform/private_files.h"

namespace verkado {
namespace {

constexpr std::string_view kTag = "VERKADO-SETUP ";
constexpr size_t kHexLength = 32;

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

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

std::string HandoverText(int64_t now, std::string_view randomHex) {
  return std::string(kTag) + std::string(randomHex) + " " + std::to_string(now) + "\n";
}

bool HandoverValid(std::string_view text, int64_t now) {
  if (!text.starts_with(kTag)) return false;
  text.remove_prefix(kTag.size());
  if (text.size() < kHexLength + 2 || !IsHex(text.substr(0, kHexLength)) || text[kHexLength] != ' ')
    return false;
  text.remove_prefix(kHexLength + 1);
  if (!text.ends_with('\n')) return false;
  text.remove_suffix(1);
  int64_t written = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), written);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  return written <= now && now - written <= kHandoverSeconds;
}

bool WriteMasterHandover() {
  std::array<uint8_t, kHexLength / 2> random{};
  if (!platform::RandomBytes(random)) return false;
  return platform::WritePrivateFile(kHandoverFileName,
                                    HandoverText(ClockSeconds(platform::Now()), Hex(random)));
}

void DropMasterHandover() {
  while (dos::FileExists(kHandoverFileName) && dos::DeleteFile(kHandoverFileName)) {
  }
}

bool TakeMasterHandover() {
  std::string text;
  const bool read = platform::ReadPrivateFile(kHandoverFileName, text, 256);
  DropMasterHandover();
  return read && HandoverValid(text, ClockSeconds(platform::Now()));
}

}  // namespace verkado
