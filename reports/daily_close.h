// The daily close at the till's end.
#pragma once

namespace verkado {

// The question at the till's end and the printed daily report.
void DailyClose();

}  // namespace verkado
