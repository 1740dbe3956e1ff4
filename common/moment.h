// The 16-digit moment stamp of supplier ids and receipt numbers.
#pragma once
#include <string>

#include "platform/clock.h"

namespace verkado {

// Hundredths, seconds, minutes, hours, day, month (two digits each) and the
// four-digit year run together: 13:45:12.07 on 15.06.2000 -> "0712451315062000".
std::string MomentStamp(const platform::DateTime& t);

}  // namespace verkado
