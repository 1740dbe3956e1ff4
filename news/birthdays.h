// The birthday reminders left in the message file for whoever logs in.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace verkado {

// One reminder for `recipient` per customer whose birthday (DD.MM) lies
// exactly `days` days ahead; reads the customer file held open by the till.
void BirthdayReminders(int days, std::string_view recipient);
void BirthdayReminders(int days, std::string_view recipient, dos::RecordFile& customers);
// Appends one reminder unless the message file holds one for the customer.
void AddBirthdayMessage(std::string_view recipient, std::string_view nameLine,
                        std::string_view streetLine, std::string_view placeLine,
                        std::string_view noticeLine);
// Today plus `days` as DD.MM.YYYY, counting February as 28 days in every year.
std::string DateInDays(int16_t days);

}  // namespace verkado
