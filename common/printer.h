// The printer port shared by the till's documents and the report printer:
// opening a port with the not-ready dialogue, lines and form feeds, as plain
// text or, for an ESC/POS receipt printer, with its table, cut and status.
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
// Escape gives up), with the device and the cause on the row above. An
// ESC/POS printer that answers must also report itself ready (paper, cover,
// online).
bool OpenPrinterPort(std::string_view port, std::string_view question, int colour);
// Ends the document. An ESC/POS document is sent whole, then cut; a printer
// that reports a fault afterwards gets it again once the cashier says so.
void ClosePrinter();
bool PrintLine(std::string_view text);  // text + CR LF; false when the device refused
// Plain text: the lines after this wait and go to the device in one write
// at SendPrinterLines (or ClosePrinter), which is false when the device
// refused them. A line whose answer matters is printed before holding (the
// ready check at a page's top); ESC/POS documents are sent whole anyway.
void HoldPrinterLines();
bool SendPrinterLines();
void PrintFormFeed();                   // ESC/POS: the end of a page is cut
// The currency text as it goes on paper: "EUR" becomes "€" and two blanks
// (the columns stay) on an ESC/POS printer whose table has the euro sign.
std::string PaperCurrency(std::string_view currencyText);
// The drawer on the printer's kick-out connector; false: not reachable.
bool PulseDrawerThroughPrinter(std::string_view port);
// True once after a printer reported its paper roll near its end.
bool TakePaperNearEndNote();

// Row 22 of the active window (or its last row): a question answered by
// Enter (true) or Escape (false), and a status text.
bool AskPrinterRetry(std::string_view question, int colour);
void ShowPrinterStatus(int colour, std::string_view text);

}  // namespace verkado
