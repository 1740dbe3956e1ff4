// Draws the till's main screen from the message table of the current mode.
#include "pos/main_screen.h"


#include "common/printer.h"
#include "common/screen.h"
#include "common/settings.h"
#include "platform/console.h"
#include "platform/process_state.h"
#include "pos/session.h"

namespace verkado {
namespace {

using namespace platform;

constexpr char kLightShade = '\xb0';
constexpr char kMediumShade = '\xb1';
constexpr char kDoubleLine = '\xcd';
// This is the same entry column as in main_loop.cpp. kWindowWidth is the width of the inner window
// from column 2 to 77.
constexpr int kEntryColumn = 23;
constexpr int kWindowWidth = 76;
constexpr size_t kPartnerWidth = 25;

// Cuts the text to the width, then fills it with spaces. For example, "KUNDE:" at width 32 becomes
// 6 characters plus 26 spaces.
std::string Padded(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

struct ModeTexts {
  std::string_view modeText, f4, f5, shortLabel;
};

// An unknown mode gets the sale texts. Goods receipt and the price editor get blanks of the same
// widths (8 and 15), so they overwrite older labels.
ModeTexts TextsOfMode(int mode) {
  switch (mode) {
    case ModeOrder: return {"LIEF.:", "F4=Lief.", "F5 -> Bestellen", "LIEF.:"};
    case ModeGoodsReceipt: return {"MODUS: WARENEINGANG", "        ", "               ", "MODUS:"};
    case ModePriceEditor: return {"MODUS: PREIS-EDITOR", "        ", "               ", "MODUS:"};
    default: return {"KUNDE:", "F4=Kunde", "F5 -> Abschluss", "KUNDE:"};
  }
}

// Gives 75 spaces with light shades at the 1-based columns 12, 24, 33, 40, 56 and 68, medium
// shades at 34 and 39, and "ado2" in columns 35 to 38.
std::string StatusLine2() {
  std::string s(75, ' ');
  for (int column : {12, 24, 33, 40, 56, 68}) s[column - 1] = kLightShade;
  s[34 - 1] = kMediumShade;
  s[39 - 1] = kMediumShade;
  s.replace(35 - 1, 4, "ado2");
  return s;
}

void ClearRow(int y) {
  GotoXY(1, y);
  ClrEol();
}

}  // namespace

MessageTable& messageTable() {
  // A function-local static, so every caller in the process shares one table.
  static MessageTable table;
  return table;
}
namespace {
// Registers a reset under this name that sets the table back to empty strings.
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("mode message table", [] { messageTable() = MessageTable{}; });
}  // namespace

// DrawMainScreen only reads the table, so this must run after each mode change. statusLine1 adds
// up to 32+2+4+2+9+26 = 75 characters.
void FillMessageTable() {
  const ModeTexts texts = TextsOfMode(session().mode);
  MessageTable& m = messageTable();
  m.panelLabel = Padded(texts.modeText, 32);
  m.statusLine1 = m.panelLabel + kLightShade + kMediumShade + "Verk" + kMediumShade + kLightShade +
                  "BENUTZER:" + std::string(26, ' ');
  m.statusLine2 = StatusLine2();
  m.f4Label = std::string(texts.f4);
  m.f5Label = std::string(texts.f5);
  m.shortLabel = std::string(texts.shortLabel);
}

void DrawEntryLine() {
  const Settings& s = settings();
  TextColor(s.colourInput);
  TextBackground(s.colourWork);
  // The prompt padded to the full width also blanks any older, longer entry.
  WriteAt(1, 8, Padded(kEntryPrompt, kWindowWidth));
  // Only what fits on the line: a longer entry would run into the frame below.
  WriteAt(kEntryColumn, 8, std::string_view(session().entry).substr(0, kWindowWidth - kEntryColumn + 1));
}

void WriteModeStatus() {
  TextColor(Black);
  TextBackground(settings().colourPanel);
  WriteAt(1, 21, messageTable().panelLabel);
}

void WriteUserField(std::string_view name, bool noUser) {
  TextColor(Black);
  TextBackground(settings().colourPanel);
  // The shade sits at column 40 and "BENUTZER:" in columns 41 to 49. The 26 blanks wipe the old
  // name before the new one goes to column 50.
  WriteAt(40, 21, std::string(1, kLightShade) + "BENUTZER:" + std::string(26, ' '));
  TextColor(noUser ? LightRed : White);
  WriteAt(50, 21, name);
}

void WritePartnerField(int colour) {
  const SessionState& st = session();
  // A staff purchase is shown only in sale mode. In other modes the partner text appears even when
  // the flag is set.
  const bool staff = st.staffPurchase && st.mode == ModeSale;
  const std::string text = staff ? "PERSONALKAUF" : st.partner.salutation + " " + st.partner.line2;
  TextBackground(settings().colourPanel);
  TextColor(staff ? LightRed : colour);
  WriteAt(7, 21, Padded(text, kPartnerWidth));
}

void WriteSingleIndicator() {
  TextColor(LightCyan);
  TextBackground(Blue);
  // The indicator is inverted: "S" shows when barcodeautoeinzel is off.
  WriteAt(35, 22, settings().barcodeautoeinzel ? " " : "S");
}

void WriteDiscountIndicator() {
  TextColor(LightCyan);
  TextBackground(Blue);
  WriteAt(36, 22, settings().rabatt ? "R" : " ");
}

namespace {

// The key labels of row 22 over its status line, in the entry colour on the panel.
void WriteFunctionKeyLabels(const Settings& s, const MessageTable& m) {
  TextColor(s.colourInput);
  TextBackground(s.colourPanel);
  WriteAt(1, 22, "F2=Anmelden");
  WriteAt(13, 22, "F3=Abmelden");
  WriteAt(25, 22, m.f4Label);
  TextBackground(Blue);
  WriteAt(35, 22, "    ");
  TextBackground(s.colourPanel);
  WriteAt(41, 22, m.f5Label);
  WriteAt(57, 22, "F10 -> EXIT");
  WriteAt(69, 22, "F1 -> ");
  TextColor(LightRed);
  Write("?");
}

// Once per roll, when the receipt printer said its paper is running out.
void ShowPaperNearEndNote() {
  if (!TakePaperNearEndNote()) return;
  TextColor(Yellow);
  TextBackground(Magenta);
  WriteAt(1, 7, "Bonrolle geht zu Ende - bitte bald wechseln.");
}

}  // namespace

void DrawMainScreen() {
  const Settings& s = settings();
  const SessionState& st = session();
  const MessageTable& m = messageTable();

  // Clears the whole screen and draws the frame, then limits the rest of the drawing to the inner
  // window from column 2 to 77 and row 2 to 23.
  Window(1, 1, kScreenWidth, kScreenHeight);
  TextColor(Black);
  TextBackground(LightGray);
  ClrScr();
  DrawFrame(1, 1, 24, 78, "d");

  Window(2, 2, 77, 23);
  TextBackground(s.colourWork);
  ClrScr();
  TextBackground(s.colourPanel);
  // Rows 1 to 6 are the panel. Row 7 is magenta, where the mode prompts and the paper note write.
  for (int row = 1; row <= 6; ++row) ClearRow(row);
  TextBackground(Magenta);
  ClearRow(7);

  TextColor(s.colourInput);
  TextBackground(s.colourPanel);
  const std::string doubleLine(kWindowWidth, kDoubleLine);
  WriteAt(1, 6, doubleLine);
  WriteAt(1, 9, doubleLine);

  TextColor(Black);
  ClearRow(21);
  ClearRow(22);
  WriteAt(1, 21, m.statusLine1);
  WriteAt(1, 22, m.statusLine2);

  WritePartnerField(s.colourInput);
  TextColor(s.colourInput);
  // The user name is written straight into the field at column 50, in the entry colour rather than
  // the colours WriteUserField uses.
  WriteAt(50, 21, st.currentUserName);
  WriteFunctionKeyLabels(s, m);

  TextBackground(s.colourWork);
  ClearRow(8);
  DrawEntryLine();
  // Cleared so that InputCycle does not draw the same screen a second time.
  session().redraw = false;

  TextColor(LightCyan);
  TextBackground(Blue);
  // The indicators come after WriteFunctionKeyLabels, which blanked columns 35 to 38 in blue.
  if (!s.barcodeautoeinzel) WriteAt(35, 22, "S");
  if (s.rabatt) WriteAt(36, 22, "R");
  TextBackground(s.colourPanel);
  WriteAt(70, 21, "Verkado");
  ShowPaperNearEndNote();
  // Leaves panel-on-work colours for whatever writes next.
  TextColor(s.colourPanel);
  TextBackground(s.colourWork);
}

void DrawFunctionKeyLine() {
  const Settings& s = settings();
  const MessageTable& m = messageTable();
  TextColor(Black);
  TextBackground(s.colourPanel);
  ClearRow(22);
  WriteAt(1, 22, m.statusLine2);
  WriteFunctionKeyLabels(s, m);
  WriteSingleIndicator();
  WriteDiscountIndicator();
  TextColor(s.colourPanel);
  TextBackground(s.colourWork);
}

}  // namespace verkado
