// The working time of a user in a month, as the reports show it.
#pragma once
#include <string>
#include <string_view>

namespace verkado {

// "hh:mm h (h,hh h) / hh:mm:ss Verkado-Nutzung" of one user in month MM.YYYY.
std::string MonthlyWorkingTime(std::string_view userNumber, std::string_view month);

}  // namespace verkado
