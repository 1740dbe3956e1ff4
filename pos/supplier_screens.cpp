// The supplier screens of mode "Bestellung": the list of "LBASE.SDB", the
// new-supplier form, editing, and choosing the supplier of an order.
#include <algorithm>
#include <array>
#include <string>

#include "common/log.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/suppliers.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process_state.h"
#include "pos/basket_view.h"
#include "pos/customer_screens.h"
#include "pos/main_screen.h"
#include "pos/partner_list.h"
#include "pos/session.h"
#include "pos/supplier_screens.h"

namespace verkado {
namespace {

using namespace platform;

// One form field: where it sits, how many cells it is shown in normally and while selected, how
// many characters the editor accepts, and how many are kept. The member pointer lets display,
// editing and selection all work from this one table. The limits differ per field: contact accepts
// 26 characters but keeps 25, while street accepts 27 and keeps up to 35.
struct SupplierField {
  int x, y;
  int shown;     // cells blanked before the value
  int selected;  // cells while it is the selected field
  int edit;      // characters the editor accepts
  size_t stored; // characters kept
  std::string SupplierRecord::*text;
};

// Fields 1 to 12 of the form, in editing order.
const std::array<SupplierField, 12> kFields = {{
    {9, 10, 40, 40, 40, 40, &SupplierRecord::company},
    {9, 11, 26, 26, 26, 25, &SupplierRecord::contact},
    {9, 12, 17, 17, 17, 17, &SupplierRecord::directDial},
    {9, 13, 26, 26, 27, 35, &SupplierRecord::street},
    {9, 14, 5, 5, 6, 7, &SupplierRecord::postcode},
    {9, 15, 26, 26, 27, 40, &SupplierRecord::city},
    {50, 11, 15, 15, 11, 15, &SupplierRecord::customerNumber},
    {50, 12, 22, 22, 20, 22, &SupplierRecord::phone},
    {50, 13, 22, 22, 20, 22, &SupplierRecord::fax},
    {50, 14, 25, 25, 25, 25, &SupplierRecord::email},
    {50, 15, 25, 25, 25, 25, &SupplierRecord::website},
    {11, 17, 59, 50, 50, 59, &SupplierRecord::remark},
}};

// k runs from 1 to 12, so Field(1) is the company and Field(12) the remark.
const SupplierField& Field(int k) { return kFields[static_cast<size_t>(k - 1)]; }

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// With a right label, the left part is padded to 41 cells, so the right label starts at column 42.
// "Kd.Nr. :" then fills columns 42 to 49, and its value at x 50 follows it. The whole line is
// padded to 76 cells so that each row covers the full form width.
std::string LabelLine(std::string_view left, std::string_view right = {}) {
  std::string line(left);
  if (!right.empty()) {
    line.resize(41, ' ');
    line += right;
  }
  line.resize(76, ' ');
  return line;
}

// Reads record i and joins company, city and contact with commas, so "A", "B", "C" gives "A,B,C".
std::string ListEntry(int64_t i) {
  const SupplierRecord r = ReadSupplier(i);
  return r.company + "," + r.city + "," + r.contact;
}

// staffKey is false, so this list offers no staff purchase.
const PartnerList kSupplierList{
    {" Bitte w\x84hlen Sie einen Lieferanten!", " RETURN=Auswahl   F1=Neuer Lieferant",
     "    ESC=Abbruch   F2=Bearbeiten     "},
    ListEntry,
    false,
};

// Copies the supplier into the sale's partner. Each address line is cut to 30 characters and the
// shop's customer number to 14. The record position is kept in customerIndex.
void MakeOrderSupplier(const SupplierRecord& r, int64_t index) {
  Partner& p = session().partner;
  p.salutation = Cut(r.company, 30);
  p.line2 = Cut(r.contact, 30);
  p.line3 = Cut(r.street, 30);
  p.line4 = Cut(r.postcode + " " + r.city, 30);
  p.shopCustomerNumber = Cut(r.customerNumber, 14);
  p.supplierId = r.id;
  p.customerIndex = static_cast<int>(index);
  p.assigned = true;
}

void ShowSupplierStatus() {
  WriteModeStatus();
  PutText(1, 21, Black, settings().colourPanel, "LIEF.:");
  WritePartnerField(White);
}

// No supplier: nothing of an earlier one may reach the printed order either.
void ClearOrderSupplier() {
  // Clears exactly the fields that MakeOrderSupplier fills.
  Partner& p = session().partner;
  p.salutation.clear();
  p.line2.clear();
  p.line3.clear();
  p.line4.clear();
  p.supplierId.clear();
  p.shopCustomerNumber.clear();
  p.customerIndex = -1;
  p.assigned = false;
}

// The remark field is drawn in 50 cells while it is selected and in 59 otherwise.
void ShowSelected(int k, bool selected) {
  const SupplierField& f = Field(k);
  ShowFieldSelected(f.x, f.y, supplierBuffer().*f.text, selected ? f.selected : f.shown, selected);
}

}  // namespace

// The one working record shared by the form display, the field editor, NewSupplier and the edit
// path of SupplierDatabase.
SupplierRecord& supplierBuffer() {
  static SupplierRecord record;
  return record;
}
namespace {
// The registered reset puts an empty SupplierRecord back into the buffer.
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("supplier form", [] { supplierBuffer() = SupplierRecord{}; });
}  // namespace

void ShowSupplierForm() {
  PutText(1, 10, Black, LightGray, LabelLine("Firma  :"));
  WriteAt(1, 11, LabelLine("Anspr.P:", "Kd.Nr. :"));
  WriteAt(1, 12, LabelLine("Durchw.:", "Telefon:"));
  WriteAt(1, 13, LabelLine("Strasse:", "Telefax:"));
  WriteAt(1, 14, LabelLine("PLZ    :", "eMail  :"));
  WriteAt(1, 15, LabelLine("Ort    :", "Website:"));
  WriteAt(1, 16, std::string(76, char(196)));
  WriteAt(1, 17, LabelLine("Bemerkung:"));
  WriteAt(1, 18, LabelLine("Datensatznummer:"));
  WriteAt(1, 19, std::string(76, char(196)));
}

// The record id goes to column 17 of row 18, right after the 16 characters of "Datensatznummer:".
void ShowSupplierValues() {
  const SupplierRecord& r = supplierBuffer();
  for (const SupplierField& f : kFields) ShowField(f.x, f.y, r.*f.text, f.shown);
  ShowField(17, 18, r.id, 16);
}

// If EditField's result ends in Esc, the field keeps its old text and the session's escape flag is
// set. Otherwise the result is cut to the stored length. Either way the field is redrawn at its
// shown width.
bool EditSupplierField(int k) {
  const SupplierField& f = Field(k);
  std::string& text = supplierBuffer().*f.text;
  const std::string result = EditField(f.x, f.y, text, f.edit);
  const bool escaped = !result.empty() && result.back() == char(key::Esc);
  if (escaped)
    session().escapePressed = true;
  else
    text = Cut(result, f.stored);
  ShowField(f.x, f.y, text, f.shown);
  return !escaped;
}

// Redrawing the form and values after navigation removes the highlight of the last selected field.
void EditSupplier() {
  NavigateFormFields(EditSupplierField, ShowSelected);
  ShowSupplierForm();
  ShowSupplierValues();
}

// Fields are edited in order, and the first Escape stops the loop. The escape flag is reset before
// and after, so that this form's Escape does not carry over.
void NewSupplier() {
  SessionState& st = session();
  supplierBuffer() = SupplierRecord{};
  st.escapePressed = false;
  ShowSupplierForm();
  PutText(1, 20, Black, LightGray, "BACKSPACE/Cursor links = l\x94schen    RETURN = OK      ESC=Abbruch");
  bool complete = true;
  for (int k = 1; k <= 12 && complete; ++k) complete = EditSupplierField(k);
  st.escapePressed = false;
  SupplierRecord& r = supplierBuffer();
  // A form left with Escape, or without a company, is dropped, and the order loses any earlier
  // supplier.
  if (!complete || r.company.empty()) {
    WriteModeStatus();
    ClearOrderSupplier();
    DrawMainScreen();
    ShowBasket();
    return;
  }
  r.id = NewSupplierId(Now());
  // The count is taken before appending, so it is the new record's position: with 5 records, the
  // new one is at index 5.
  const int64_t position = SupplierFile().Count();
  AppendSupplier(r);
  MakeOrderSupplier(r, position);
  ShowSupplierForm();
  ShowSupplierValues();
  GotoXY(1, 20);
  TextBackground(LightGray);
  ClrEol();
  PutText(1, 20, Black, LightGray, "Kunde wurde neu angelegt.");
  ShowSupplierStatus();
}

// A closed supplier file returns at once, and an empty one goes straight to the new-supplier form.
// An edit writes the buffer back, whatever the editing left in it, and then shows the list again.
// Every other choice ends the screen.
void SupplierDatabase() {
  for (;;) {
    if (!SupplierFile().IsOpen()) {
      DrawEntryLine();
      return;
    }
    const int64_t count = SupplierFile().Count();
    if (count == 0) {
      NewSupplier();
      DrawEntryLine();
      return;
    }
    DrawPartnerListFrame("LIEFERANTEN-Datenbank");
    // The list starts at the first record each time. After BrowsePartnerList, top is the record
    // that gets read for Edit and Choose.
    int64_t top = 0;
    const ListChoice choice = BrowsePartnerList(top, count, kSupplierList);
    if (choice == ListChoice::Edit) {
      supplierBuffer() = ReadSupplier(top);
      ShowSupplierForm();
      ShowSupplierValues();
      EditSupplier();
      UpdateSupplier(top, supplierBuffer());
      continue;
    }
    if (choice == ListChoice::New) NewSupplier();
    if (choice == ListChoice::Choose) {
      MakeOrderSupplier(ReadSupplier(top), top);
      const Partner& p = session().partner;
      LogEvent("012", "Lieferant:" + p.salutation + " " + p.line2, "");
      ShowSupplierStatus();
    }
    // Reached after New, Choose or Cancel: the work area is cleared and the basket and entry line
    // are redrawn.
    ClearRows10To20();
    ShowBasket();
    DrawEntryLine();
    return;
  }
}

}  // namespace verkado
