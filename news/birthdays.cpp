// Birthday reminders: customers whose birthday lies a set number of days
// ahead get one message each for the user who logs in.
#include <algorithm>
#include <string>
#include <vector>

#include "common/customers.h"
#include "common/record_scan.h"
#include "common/records.h"
#include "common/texts.h"
#include "news/birthdays.h"
#include "news/message_file.h"
#include "platform/clock.h"

namespace verkado {
namespace {

constexpr std::string_view kReminderSender = "Verkado";
constexpr std::string_view kReminderTitle = "Geburtstag!  ";

// A reminder counts as present by title, name line and street line alone; recipient and date are
// not compared, so one reminder per customer is kept whoever it was meant for.
bool IsReminderFor(const MessageRecord& m, std::string_view nameLine, std::string_view streetLine) {
  return m.line1 == kReminderTitle && m.line2 == nameLine && m.line3 == streetLine;
}

}  // namespace

// Adds days to the day of the month and carries at most into the following month, or from January
// into March: 25 January plus 40 gives s = 65, then 34 February, then 06.03.
std::string DateInDays(int16_t days) {
  const platform::DateTime today = platform::Now();
  const int s = today.day + days;
  int d = s, m = today.month, y = today.year;
  switch (today.month) {
    case 1: case 3: case 5: case 7: case 8: case 10:
      if (s > 31) {
        d = s - 31;
        m = today.month + 1;
      }
      if (today.month == 1 && s - 31 > 28) {
        d = s - 31 - 28;
        m = 3;
      }
      break;
    case 2:  // 28 days in every year: the reminders never looked at leap years
      if (s > 28) {
        d = s - 28;
        m = 3;
      }
      break;
    // The only case that changes the year: 28 December plus 5 gives 02.01 of the next year.
    case 12:
      if (s > 31) {
        d = s - 31;
        m = 1;
        y = today.year + 1;
      }
      break;
    default:  // April, June, September, November
      if (s > 30) {
        d = s - 30;
        m = today.month + 1;
      }
      break;
  }
  return TwoDigits(d) + "." + TwoDigits(m) + "." + std::to_string(y);
}

void AddBirthdayMessage(std::string_view recipient, std::string_view nameLine,
                        std::string_view streetLine, std::string_view placeLine,
                        std::string_view noticeLine) {
  dos::RecordFile file;
  // The file is created when missing so that a first reminder can be stored; when both opening and
  // creating fail, nothing is added.
  if (!OpenMessageFile(file, true)) return;
  bool present = false;
  ForEachMessage(file, [&](int64_t, const MessageRecord& m) {
    present = present || IsReminderFor(m, nameLine, streetLine);
  });
  if (!present) {
    const platform::DateTime now = platform::Now();
    MessageRecord m;
    m.sender = std::string(kReminderSender);
    m.recipient = std::string(recipient.substr(0, 20));
    m.date = DateText(now);
    m.time = TwoDigits(now.hour) + "." + TwoDigits(now.minute);
    m.line1 = std::string(kReminderTitle);
    m.line2 = std::string(nameLine.substr(0, 70));
    m.line3 = std::string(streetLine.substr(0, 70));
    m.line4 = std::string(placeLine.substr(0, 70));
    m.line5 = std::string(noticeLine.substr(0, 70));
    // Writing at index Count appends after the last record.
    file.Write(file.Count(), Encode(m));
  }
  file.Close();
}

void BirthdayReminders(int days, std::string_view recipient, dos::RecordFile& customers) {
  ForEachRecord(customers, [&](int64_t, Bytes bytes) {
    // The target date is computed again for every customer record, and only its first five
    // characters, DD.MM, are compared.
    const auto c = Decode<CustomerRecord>(bytes);
    // Day and month only, as typed: "7.3.1965" or an empty birthday never matches.
    if (c.birthday.substr(0, 5) != DateInDays(static_cast<int16_t>(days)).substr(0, 5)) return;
    AddBirthdayMessage(recipient, c.firstName + " " + c.lastName, c.street, c.postcode + " " + c.city,
                       "Kunde hat in " + std::to_string(days) + " Tagen Geburtstag (" + c.birthday + ")!");
  });
}

void BirthdayReminders(int days, std::string_view recipient) {
  BirthdayReminders(days, recipient, CustomerFile());
}

}  // namespace verkado
