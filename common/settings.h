// The values of "verkado.ini" held in memory, one member per key.
#pragma once
#include <string>

namespace verkado {

enum class ColourScheme { Standard, BlackWhite };
enum class Currency { DM, EUR };
enum class PrinterKind { Text, EscPos };
enum class PaperCut { Full, Partial, None };

// The receipt printer beside the "druckerport" setting ("bondrucker..." keys):
// plain code-page-437 text with CR LF, or ESC/POS with its table, width, cut and drawer.
struct ReceiptPrinter {
  PrinterKind kind = PrinterKind::Text;
  int table = 19;  // ESC t number; 19 = PC858 on most printers
  int width = 48;  // characters a line
  PaperCut cut = PaperCut::Full;
  int drawerPin = 0;  // 2 or 5: the drawer hangs on the printer; 0: serial port
  int pulseOnMs = 50;
  int pulseOffMs = 250;
};

struct Settings {
  ColourScheme farbe = ColourScheme::Standard;
  Currency betrag = Currency::DM;
  bool rabatt = true;
  int maximalrabatt = 15;
  int bildschirmschoner = 10;  // idle minutes, 0 = off
  int wechselgeld = 5;
  bool druckfunktion = true;
  std::string druckerport = "LPT1";
  bool livesuche = true;
  bool optimierung = true;
  bool abschluss = false;
  bool spiegeldisk = false;
  bool warenwirtschaft = false;
  bool barcodemodus = false;
  int barcodeautoreturn = 0;
  bool barcodeautoeinzel = false;
  bool kundendatenbank = true;
  bool logo = true;
  int lowmwst = 7;
  int highmwst = 16;
  bool schublade = false;
  std::string anschluss = "COM2";
  bool tagesabschluss = false;
  int geburtstagsmail = 0;
  ReceiptPrinter bondrucker;

  std::string currencyText = "DM ";  // "DM " or "EUR"

  // The six colours of the chosen scheme.
  int colourWork = 7;
  int colourPanel = 2;
  int colourAlertBack = 4;
  int colourAlertText = 14;
  int colourHint = 8;
  int colourInput = 0;
};

// The settings of the running program (the till fills them at start).
Settings& settings();

// Sets the six colours from `farbe`.
void ApplyColourScheme(Settings& s);

}  // namespace verkado
