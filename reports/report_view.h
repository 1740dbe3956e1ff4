// The report store's viewer.
#pragma once

namespace verkado {

// Shows the store page by page in the active window until Esc.
void ShowReport();

}  // namespace verkado
