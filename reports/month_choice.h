// The choice of a report's month between two bounds.
#pragma once
#include <string>

namespace verkado {

struct YearMonth { int year = 0, month = 0; };
std::string MonthText(YearMonth m);  // MM.YYYY
// Month choice between the oldest booking's month and the current one.
YearMonth ChooseMonth(YearMonth lower, YearMonth upper);
// One key of the month choice: Up (72) the next month, Down (80) the one
// before, held inside the bounds.
YearMonth StepMonth(YearMonth m, unsigned char key, YearMonth lower, YearMonth upper);

}  // namespace verkado
