// The working-time figures of one user in one month, from "Tbase.SDB".
#include <cmath>
#include <string>
#include <vector>

#include "common/records.h"
#include "common/texts.h"
#include "common/users.h"
#include "platform/files.h"
#include "reports/text_parts.h"
#include "reports/working_time.h"

namespace verkado {
namespace {

// Minutes since midnight of an HH:MM(:SS) text; parts that are not numbers count 0.
int MinuteOfDay(std::string_view time) { return NumberOr0(TextPart(time, 0, 2)) * 60 + NumberOr0(TextPart(time, 3, 2)); }

std::string AtLeastTwoDigits(int64_t n) {
  std::string text = std::to_string(n);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

std::string MonthlyWorkingTime(std::string_view userNumber, std::string_view month) {
  int64_t minutes = 0;
  std::string logged = "00:00:00";
  dos::RecordFile file;
  if (OpenTimeFile(file)) {
    std::vector<uint8_t> bytes;
    file.ReadBlock(0, file.Count(), bytes);
    file.Close();
    for (size_t at = 0; at + TimeRecord::kSize <= bytes.size(); at += TimeRecord::kSize) {
      const TimeRecord day = Decode<TimeRecord>(Bytes(bytes.data() + at, TimeRecord::kSize));
      if (TextPart(day.date, 3, 2) != TextPart(month, 0, 2) || TextPart(day.date, 6, 4) != TextPart(month, 3, 4) ||
          day.userNumber != userNumber)
        continue;
      // A day not yet closed by a logout has no span yet; counting its logout
      // as midnight would take the day's login time off the month.
      if (!day.logoutTime.empty()) minutes += MinuteOfDay(day.logoutTime) - MinuteOfDay(day.loginTime);
      logged = AddTimes(logged, day.workTime);
    }
  }
  const int64_t h = minutes / 60;
  const int64_t m = minutes - h * 60;
  const auto hundredths = static_cast<int64_t>(std::round(static_cast<double>(m) / 0.6));
  return AtLeastTwoDigits(h) + ":" + TwoDigits(static_cast<int>(m)) + " h (" + std::to_string(h) + "," +
         AtLeastTwoDigits(hundredths) + " h) / " + logged + " Verkado-Nutzung";
}

}  // namespace verkado
