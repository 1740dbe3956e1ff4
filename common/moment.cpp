// The moment stamp shared by supplier ids and receipt numbers.
#include "common/moment.h"

#include "common/texts.h"

namespace verkado {

std::string MomentStamp(const platform::DateTime& t) {
  return TwoDigits(t.hundredths) + TwoDigits(t.second) + TwoDigits(t.minute) +
         TwoDigits(t.hour) + TwoDigits(t.day) + TwoDigits(t.month) + std::to_string(t.year);
}

}  // namespace verkado
