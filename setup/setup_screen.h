// Screen routines every setup function shares: the frame, the one-line text
// and number inputs with their shared input state, and the layout of the
// import and export screens.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace verkado {

inline constexpr std::string_view kSetupVersion = "2.02";

// What the last input left behind.
struct SetupInput {
  std::string fieldText;        // the last ReadLineField
  bool fieldCancelled = false;  // set by Esc; never reset by the inputs themselves
  double fieldNumber = 0;       // the last ReadNumberField
  int16_t fieldInteger = 0;     // fieldNumber rounded, low 16 bits
};
SetupInput& setupInput();

// Outline of a frame in screen coordinates: style 'd' double lines with a
// shadow, anything else single lines. The inside is left as it is; the
// colours are black on light grey afterwards, the window unchanged.
void DrawBox(int top, int left, int bottom, int right, char style);

// One line of text at (x, y) of the window into fieldText, until Enter or
// Esc; never beyond column 73. Gives fieldText.
const std::string& ReadLineField(int x, int y);
// A number of up to 6 characters at (x, y): digits, "," or "." (kept as
// "."), "-". Sets fieldNumber and fieldInteger.
void ReadNumberField(int x, int y);
// The number a ReadNumberField text stands for (0 unless it is one in full).
double NumberFieldValue(std::string_view text);
// Rounded half away from zero, keeping the low 16 bits.
int16_t NumberFieldInteger(double value);

// Reads keys until Esc.
void WaitForEsc();

// --- The transfer screens of the imports and exports (work window) ---
// Title line with the function's name and the source and target panel;
// afterwards black on light grey.
void DrawTransferScreen(std::string_view functionName, std::string_view sourceFile,
                        std::string_view targetFile);
// Two lines at the cursor, then Esc, then the window cleared.
void ShowTransferError(std::string_view line1, std::string_view line2);
// "IMPORT..." or "EXPORT..." with the empty bar; `word` is "IMPORT" or "EXPORT".
void DrawTransferProgress(std::string_view word);
// After item `done` of `total`: fills the bar up to its share in `colour`
// (blue, light green in the cash-book export). Writes only the new cells.
void ShowTransferProgress(int64_t done, int64_t total, int colour);
// The success text in light green at (25, 12), then Esc.
void ShowTransferSuccess(std::string_view text);

}  // namespace verkado
