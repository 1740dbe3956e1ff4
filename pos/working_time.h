// The working-time file "Tbase.SDB" at login and logout, and the F6 figures
// of the day.
#pragma once
#include <string>
#include <string_view>

#include "platform/files.h"

namespace verkado {

// Keeps the first login of the day of the current user: fills an empty login
// time or appends the day's record.
void RecordLoginTime(dos::RecordFile& file);
// Completes the day's record of the current user: logout time, working time,
// and the day's turnover and sales.
void RecordLogoutTime();
// Opens "USERX1.SDB" (built when missing); when it cannot, row 2 of the work
// window says why and the result is false.
bool OpenTurnoverFile();
// F6: shows or hides the turnover and working time of the day.
void ShowTodayFigures();
void ShowWorkingTime(std::string_view date, std::string_view userNumber);
// Minutes between two HH:MM texts, written as HH:MM (a leading 0 below 10).
std::string WorkingTimeText(std::string_view loginTime, std::string_view now);

}  // namespace verkado
