// The printer test page that the settings editor prints on F2.
#pragma once
#include <string_view>

namespace verkado {

// The receipt printer's settings from "verkado.ini" into the running settings
// (setup reads no others at start).
void LoadReceiptPrinterSettings();
// On `port`: the table's German characters and the euro sign, a ruler of the
// paper width, then the cut and, on a printer with the drawer, its pulse.
void PrintTestPage(std::string_view port);

}  // namespace verkado
