// The supplier manager screen: the form over a four-line list, a new
// supplier typed field by field (F1) and deletion of the shown one (F3).
#include "common/filenames.h"
#include "setup/supplier_manager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/records.h"
#include "common/question.h"
#include "common/screen.h"
#include "common/suppliers.h"
#include "platform/console.h"
#include "platform/files.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

// Every frame row, ruled or not, is this wide, so the frame's right edge is column 75.
constexpr int kFormWidth = 75;
// Rows 17 to 20 are the four empty frame rows below the key-help line, counting the form from row
// 2 down.
constexpr int kListFirstRow = 17;
constexpr int kListRows = 4;

// `field` points into the record. `width` is how many characters are kept and `shown` how many are
// displayed, so the remark keeps 59 and shows 58.
struct FieldPlace {
  std::string SupplierRecord::*field;
  int column, row, width, shown;
};

// In the order of input; `shown` is the width on screen.
const FieldPlace kPlaces[] = {
    {&SupplierRecord::company, 13, 3, 40, 40},    {&SupplierRecord::street, 10, 5, 35, 35},
    {&SupplierRecord::poBox, 56, 5, 10, 10},      {&SupplierRecord::country, 7, 6, 3, 3},
    {&SupplierRecord::postcode, 16, 6, 7, 7},     {&SupplierRecord::city, 30, 6, 40, 40},
    {&SupplierRecord::contact, 18, 7, 25, 25},    {&SupplierRecord::directDial, 56, 7, 17, 17},
    {&SupplierRecord::phone, 10, 8, 22, 22},      {&SupplierRecord::fax, 43, 8, 22, 22},
    {&SupplierRecord::email, 8, 9, 25, 25},       {&SupplierRecord::website, 43, 9, 25, 25},
    {&SupplierRecord::remark, 14, 10, 59, 58},
    {&SupplierRecord::customerNumber, 32, 11, 15, 15},
};

// A frame row: the vertical line, the inside (labels at their columns), the line.
std::string FrameRow(std::initializer_list<std::pair<int, std::string_view>> labels) {
  std::string row(kFormWidth, ' ');
  row.front() = '\xb3';
  row.back() = '\xb3';
  // Label columns are 1-based, and each label overwrites as many characters as it has, so the row
  // keeps its width.
  for (const auto& [column, text] : labels) row.replace(static_cast<size_t>(column - 1), text.size(), text);
  return row;
}

std::string RuleRow(char left, char right) {
  return left + std::string(kFormWidth - 2, '\xc4') + right;
}

void DrawForm() {
  TextColor(Black);
  TextBackground(LightGray);
  ClrScr();
  TextColor(Blue);
  WriteAt(1, 1, " Setup" + std::string(12, ' ') + "\xc4\xf0\xc4\xc4 Lieferanten Manager \xc4\xf0\xc4\xc4");
  TextColor(Yellow);
  TextBackground(Brown);
  const std::string rows[] = {
      RuleRow('\xda', '\xbf'),
      FrameRow({{2, "Firma/Name"}}),
      RuleRow('\xc3', '\xb4'),
      FrameRow({{2, "Strasse"}, {47, "Postfach"}}),
      FrameRow({{2, "Land"}, {12, "PLZ"}, {26, "Ort"}}),
      FrameRow({{2, "Ansprechpartner"}, {46, "Durchwahl"}}),
      FrameRow({{2, "Telefon"}, {35, "Telefax"}}),
      FrameRow({{2, "eMail"}, {35, "Website"}}),
      FrameRow({{2, "Bemerkungen"}}),
      FrameRow({{2, "Kundennummer beim Lieferanten"}}),
      FrameRow({}),
      FrameRow({}),
      RuleRow('\xc3', '\xb4'),
      "\xb3 F1 => Neuer Lieferant    F3 => L\x94schen    (Bearbeitung mit Verkado.EXE) \xb3",
      RuleRow('\xc3', '\xb4'),
      FrameRow({}), FrameRow({}), FrameRow({}), FrameRow({}),
      RuleRow('\xc0', '\xd9'),
  };
  // The rows run from 2 to 21; row 15 holds the key help, which DeleteShown's question overwrites.
  int row = 2;
  for (const std::string& text : rows) WriteAt(1, row++, text);
}

void ShowSupplierField(const FieldPlace& p, const std::string& text) {
  TextBackground(Brown);
  // Blanks two cells beyond the width so that a longer earlier value leaves nothing behind. For
  // the remark at column 14, that reaches column 74, inside the frame.
  WriteAt(p.column, p.row, std::string(static_cast<size_t>(p.width + 2), ' '));
  TextColor(White);
  WriteAt(p.column, p.row, text.substr(0, static_cast<size_t>(p.shown)));
}

SupplierRecord ReadAt(dos::RecordFile& file, int64_t index) {
  std::vector<uint8_t> bytes(SupplierRecord::kSize);
  file.Read(index, bytes);
  return Decode<SupplierRecord>(bytes);
}

// One browse step: list, scroll mark, form of the first shown record.
void ShowList(dos::RecordFile& file, int64_t& first) {
  const int64_t n = file.Count();
  TextBackground(Brown);
  for (int r = 0; r < kListRows; ++r) WriteAt(2, kListFirstRow + r, std::string(73, ' '));
  if (first > n - 1) first = n - 1;
  if (first < 0) first = 0;
  const int64_t last = std::min(first + kListRows - 1, n - 1);
  TextColor(LightRed);
  WriteAt(71, kListFirstRow, first == last ? "\x18" : first == 0 ? "\x19" : "\x12");
  for (int64_t i = first; i <= last; ++i) {
    const SupplierRecord s = ReadAt(file, i);
    // The highlighted line and the form show the same record, the one F3 deletes.
    const bool current = i == first;
    TextColor(current ? Yellow : Black);
    TextBackground(current ? Green : Brown);
    WriteAt(2, kListFirstRow + static_cast<int>(i - first),
            SupplierListLine(s.company, s.postcode, s.city, s.contact));
    if (current)
      for (const FieldPlace& p : kPlaces) ShowSupplierField(p, s.*p.field);
  }
}

void NewSupplier(dos::RecordFile& file) {
  DrawForm();
  // The inputs never reset the flag, so it is cleared here before the first field.
  setupInput().fieldCancelled = false;
  SupplierRecord s;
  for (const FieldPlace& p : kPlaces) {
    TextBackground(Red);
    WriteAt(p.column, p.row, std::string(static_cast<size_t>(p.width + 1), ' '));
    TextColor(White);
    const std::string text = ReadLineField(p.column, p.row);
    TextBackground(Brown);
    // Esc is checked only on the company field, where it ends the form unsaved. Esc on a later
    // field keeps what was typed and moves on.
    if (p.field == &SupplierRecord::company && setupInput().fieldCancelled) return;
    // ReadLineField limits only by column, so the text is cut to the field's width here.
    s.*p.field = text.substr(0, static_cast<size_t>(p.width));
    ShowSupplierField(p, s.*p.field);
  }
  // The id is built from the current time, from the day down to hundredths of a second.
  s.id = ManagerSupplierId(Now());
  AppendSupplier(s, file);
}

void DeleteShown(dos::RecordFile& file, int64_t current) {
  TextColor(Yellow);
  TextBackground(Brown);
  WriteAt(2, 15, "M\x94" "chten Sie diesen Datensatz wirklich l\x94schen?     (J/N) =>");
  if (ReadYesNo() != 'J') return;
  if (file.Count() == 0) return;  // nothing to delete: the empty file stays
  if (DeleteSupplier(current, file)) return;
  WriteAt(2, 15, "! Dieser Datensatz konnte nicht gel\x94scht werden ! ");
  // The form is drawn afresh next; the message must be seen first.
  WaitSeconds(2);
}

}  // namespace

void SupplierManager() {
  dos::RecordFile file;
  // A missing file is created empty; the manager gives up only when both opening and creating
  // fail.
  if (!file.Open(files::kSuppliers, SupplierRecord::kSize) &&
      !file.Create(files::kSuppliers, SupplierRecord::kSize)) {
    WriteLn("Fehler: I/O-Datei konnte nicht ge\x94" "ffnet werden (LBASE.SDB)");
    while (!KeyPressed()) {
    }
    return;
  }
  for (;;) {
    DrawForm();
    // After each redraw the list starts again at the first record, also after adding or deleting.
    int64_t first = 0;
    bool redraw = false;
    while (!redraw) {
      ShowList(file, first);
      unsigned char k = ReadKey();
      if (k == key::Esc) {
        file.Close();
        TextColor(Black);
        TextBackground(LightGray);
        ClrScr();
        return;
      }
      if (k == 'p' || k == 'P') redraw = true;
      // Any other ordinary key does nothing; only a zero byte leads on to reading the extended
      // key.
      if (k != 0) continue;
      k = ReadKey();
      if (k == key::Down) ++first;
      if (k == key::Up) --first;
      if (k == key::F1) NewSupplier(file);
      if (k == key::F3) DeleteShown(file, first);
      // F2 has no action of its own: like F1 and F3, it only brings a fresh form and list.
      redraw = k == key::F1 || k == key::F2 || k == key::F3;
    }
  }
}

}  // namespace verkado
