// The printer test page: shows whether the code table, the paper width, the
// cutter and the drawer on the printer are set up right.
#include "setup/test_page.h"

#include <string>

#include "common/config.h"
#include "common/printer.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/console.h"

namespace verkado {
namespace {

// Followed by the upper-cased port name and a question; the prompt offers Return to go on and Esc
// to cancel.
constexpr std::string_view kNotReady = "Bitte machen Sie den Drucker an ";

// "1234567890123..." under "         1         2...", `width` long.
std::string Ruler(int width, bool tens) {
  // With `tens` each tenth column gets its tens digit and the rest stay blank; without it each
  // column gets its units digit. For width 25 the two lines give column 10 as "1" over "0" and
  // column 20 as "2" over "0"; column 100 shows "0" over "0".
  std::string line;
  for (int i = 1; i <= width; ++i)
    line += tens ? (i % 10 == 0 ? static_cast<char>('0' + (i / 10) % 10) : ' ') : static_cast<char>('0' + i % 10);
  return line;
}

}  // namespace

void LoadReceiptPrinterSettings() {
  // Without the ini file the running settings keep the receipt printer values they already hold.
  if (ConfigExists()) settings().bondrucker = ReadBondrucker();
}

void PrintTestPage(std::string_view port) {
  // Reloaded so that the page reflects what is saved in the file, not values edited but unsaved.
  LoadReceiptPrinterSettings();
  const ReceiptPrinter& r = settings().bondrucker;
  const bool escpos = r.kind == PrinterKind::EscPos;
  const std::string portName = UpperText(port);
  const std::string question = std::string(kNotReady) + portName + " bereit! (Return=OK / ESC=Abbruch)";
  // If the port is not opened, nothing is printed and no drawer pulse is sent.
  if (!OpenPrinterPort(portName, question, platform::LightRed)) return;
  // ESC/POS printers use the configured paper width; the text printer gets a fixed 75 columns.
  const int width = escpos ? r.width : 75;
  PrintLine("Verkado Drucker-Testseite");
  PrintLine(escpos ? "ESC/POS, Tabelle " + std::to_string(r.table) + ", " + std::to_string(width) + " Zeichen"
                   : std::string("Textdrucker, Codepage 437"));
  PrintLine("Umlaute: \x84\x94\x81 \x8e\x99\x9a \xe1");
  PrintLine("Euro: " + PaperCurrency("EUR"));
  PrintLine(Ruler(width, true));
  PrintLine(Ruler(width, false));
  PrintFormFeed();
  ClosePrinter();
  // The pulse comes after the printer is closed and goes out again through the port name; a drawer
  // pin of 0 means no pulse.
  if (escpos && r.drawerPin != 0) PulseDrawerThroughPrinter(portName);
}

}  // namespace verkado
