// The printer port: one open device for the document being printed, and the
// not-ready dialogue on row 22 that both the till and the reports use.
#include "common/printer.h"

#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/process_state.h"

namespace verkado {
namespace {

platform::Port& printer() {
  static platform::Port port;
  return port;
}
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("printer port", [] { printer().Close(); });

void ClearRow22() {
  platform::GotoXY(1, 22);
  platform::TextBackground(settings().colourPanel);
  platform::ClrEol();
}

}  // namespace

void ShowPrinterStatus(int colour, std::string_view text) {
  ClearRow22();
  platform::GotoXY(1, 22);
  platform::TextColor(colour);
  platform::Write(text);
}

bool AskPrinterRetry(std::string_view question, int colour) {
  ShowPrinterStatus(colour, question);
  KeyClick();
  AttentionTone();
  for (;;) {
    const unsigned char k = platform::ReadKey();
    if (k == 13) return true;
    if (k == 27) return false;
  }
}

std::string PrinterPortName() { return UpperText(settings().druckerport); }

bool OpenPrinterPort(std::string_view port, std::string_view question, int colour) {
  ClearRow22();
  // Only the five port names reach a device; a setting never becomes a path.
  while (!printer().Open(port)) {
    if (!AskPrinterRetry(question, colour)) return false;
  }
  return true;
}

bool OpenPrinter() {
  return OpenPrinterPort(PrinterPortName(),
                         ">>>>>>> BITTE \x9a" "BERPR\x9a" "FEN SIE IHREN DRUCKER! Abbruch:[ESC] / OK:[RETURN]",
                         platform::LightRed);
}

void ClosePrinter() { printer().Close(); }

bool PrintLine(std::string_view text) {
  std::string bytes(text);
  bytes += "\r\n";
  return printer().Write(bytes);
}

void PrintFormFeed() { PrintLine("\x0c"); }

}  // namespace verkado
