// The printer port shared by the till's documents and the report printer:
// opening a port with the not-ready dialogue, lines and form feeds.
#pragma once
#include <string>
#include <string_view>

namespace verkado {

std::string PrinterPortName();  // the "druckerport" setting as a port name
// Opens the port of "druckerport" with the till's not-ready dialogue; false:
// the cashier gave up.
bool OpenPrinter();
// Opens the named port; while it is not ready, asks `question` on row 22 of
// the active window, or its last row when it is shorter (Enter tries again,
// Escape gives up).
bool OpenPrinterPort(std::string_view port, std::string_view question, int colour);
void ClosePrinter();
bool PrintLine(std::string_view text);  // text + CR LF; false when the device refused
void PrintFormFeed();

// Row 22 of the active window (or its last row): a question answered by
// Enter (true) or Escape (false), and a status text.
bool AskPrinterRetry(std::string_view question, int colour);
void ShowPrinterStatus(int colour, std::string_view text);

}  // namespace verkado
