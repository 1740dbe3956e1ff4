// The cash drawer: one byte at 9600 baud, 8N1, on its serial port opens it;
// or, hung on an ESC/POS printer, the printer's drawer pulse.
#include "common/log.h"
#include "common/printer.h"
#include "common/settings.h"
#include "platform/devices.h"
#include "pos/drawer.h"

namespace verkado {

void OpenCashDrawer() {
  const Settings& s = settings();
  if (!s.schublade) return;
  if (s.bondrucker.kind == PrinterKind::EscPos && s.bondrucker.drawerPin != 0) {
    const std::string port = PrinterPortName();
    if (PulseDrawerThroughPrinter(port))
      LogEvent("111", "Kassenschublade offen", "");
    else
      LogEvent("111", "FEHLER: Kassenschublade nicht erreichbar", port);
    return;
  }
  // Only the exact name "COM1" selects the first port; anything else is COM2.
  const char* port = s.anschluss == "COM1" ? "COM1" : "COM2";
  platform::Port drawer;
  if (!drawer.Open(port) || !drawer.Write("\x41")) {
    LogEvent("111", "FEHLER: Kassenschublade nicht erreichbar", port);
    return;
  }
  drawer.Close();
  LogEvent("111", "Kassenschublade offen", "");
}

}  // namespace verkado
