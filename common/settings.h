// The values of "verkado.ini" held in memory, one member per key.
#pragma once
#include <string>

namespace verkado {

enum class ColourScheme { Standard, BlackWhite };
enum class Currency { DM, EUR };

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
