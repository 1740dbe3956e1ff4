// The till's main screen: the message table of the current mode, the frame
// with panel, status lines and entry line, and the fields other screens redraw.
#pragma once
#include <string>
#include <string_view>

namespace verkado {

// The mode-dependent texts of the main screen.
struct MessageTable {
  std::string statusLine1;  // 75 characters
  std::string statusLine2;  // 75 characters
  std::string f4Label;
  std::string f5Label;
  std::string panelLabel;   // 32 characters
  std::string shortLabel;
};

inline constexpr std::string_view kEntryPrompt = "Artikelnummer/Artikel:";
inline constexpr std::string_view kBlank20 = "                    ";

MessageTable& messageTable();
void FillMessageTable();
void DrawMainScreen();
void DrawEntryLine();
// The mode part of status line 21 (columns 1 to 32), black on the panel.
void WriteModeStatus();
// The user field of status line 21 from column 40: the name in white, or
// "Kein Benutzer!" in light red.
void WriteUserField(std::string_view name, bool noUser);
// The partner field of row 21 (columns 7 to 31) in `colour` on the panel:
// the partner's salutation and name, or "PERSONALKAUF" in light red while the
// sale is a staff purchase, always blanked to the field's full width.
void WritePartnerField(int colour);
// The "S" and "R" indicators at columns 35 and 36 of row 22.
void WriteSingleIndicator();
void WriteDiscountIndicator();
// Row 22 as the main screen draws it: status line 2, the function keys and
// both indicators; for screens that wrote over it (printing).
void DrawFunctionKeyLine();

}  // namespace verkado
