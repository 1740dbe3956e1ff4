// Date, time and amount texts and upper-casing, shared by all programs.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace verkado {

std::string DateText();          // DD.MM.YYYY
std::string DateCompact();       // DDMMYY
std::string MonthYearCompact();  // MMYY
std::string TimeText();          // HH:MM
std::string TimeTextSeconds();   // HH:MM:SS
std::string TimeCompact();       // HHMM
// The same texts for a given moment.
std::string DateText(const platform::DateTime& t);
std::string TimeText(const platform::DateTime& t);
std::string TimeTextSeconds(const platform::DateTime& t);

// Two decimals, rounded half away from zero, with a point: the one routine
// for every amount shown or printed.
std::string FormatAmount(double x, int decimals = 2);
// The same text, blanks on the left up to `width` characters, written at
// `out`, which has room for kAmountRoom characters (or `width`, when more);
// gives its end. For long reports, which build their lines without allocating.
inline constexpr size_t kAmountRoom = 64;
char* PutAmount(char* out, double x, int decimals = 2, size_t width = 0);
// Two decimals with a decimal comma (event log, CSV files): 12,50 / -3,00.
std::string AmountText(double x);
// Only "a" to "z" change; umlauts and sharp s stay.
std::string UpperText(std::string_view s);
// Two digits with a leading zero below 10.
std::string TwoDigits(int n);

}  // namespace verkado
