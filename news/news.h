// The message unit NEWS: notes between the till's users and the birthday
// reminders left for whoever logs in. Positions are in the active window
// (the till's work window); the caller redraws its screen afterwards.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/messages.h"  // kNewsVersion, shared with setup's version list
#include "platform/files.h"

namespace verkado {


// Composes a message from `sender` (Ctrl+F1): recipient list, five-line
// editor, F5 sends, F10 and Esc in the list store nothing.
void WriteMessage(std::string_view sender);
// The user list inside the message box; the chosen name cut to 15, or "\x1b".
std::string SelectRecipient();
// The messages of `owner`: overview, list, opening, deleting. From the login
// the dialogue opens only when there is a new message.
void ReadMessages(std::string_view owner, bool fromLogin);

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
