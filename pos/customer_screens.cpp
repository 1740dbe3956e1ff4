// The customer screens of mode "Kasse": the database browser, the new-customer
// form, editing, the "#KD" search by number and assigning a customer to the sale.
#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "common/customers.h"
#include "common/log.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/console.h"
#include "platform/process_state.h"
#include "pos/basket_view.h"
#include "pos/customer_screens.h"
#include "pos/main_screen.h"
#include "pos/partner_list.h"
#include "pos/session.h"

namespace verkado {
namespace {

using namespace platform;

// One field of the customer form: x and y place it in the work window, shown is how many cells are
// blanked before its value, edit is how many characters the editor accepts, and stored is how many
// of them are kept. For example, the city accepts 27 characters but keeps 20, and the postcode
// accepts 6 but keeps 5.
struct FormField {
  int x, y;
  int shown;   // cells blanked before the value
  int edit;    // characters the editor accepts
  int stored;  // characters kept
};

// Fields 1 to 12 of the form, in editing order.
constexpr std::array<FormField, 12> kFields = {{
    {9, 10, 4, 5, 5},     // salutation (a key choice)
    {9, 11, 20, 20, 20},  // last name
    {9, 12, 20, 20, 20},  // first name
    {9, 13, 27, 27, 27},  // street
    {9, 14, 5, 6, 5},     // postcode
    {9, 15, 27, 27, 20},  // city
    {50, 11, 10, 11, 10}, // birthday
    {50, 12, 20, 20, 20}, // phone
    {50, 13, 20, 20, 20}, // fax
    {50, 14, 25, 25, 25}, // email
    {68, 15, 2, 2, 2},    // discount text
    {11, 17, 50, 50, 50}, // notes
}};

// Rows 10 to 18 of the work window, drawn by DrawTemplate. The empty entry at index 6 is drawn as
// a rule on row 16.
constexpr std::array<std::string_view, 9> kTemplate = {
    "Anrede :                            Kundennummer:                           ",
    "Name   :                            Geburtsdatum:                           ",
    "Vorname:                            Telefon     :                           ",
    "Strasse:                            Telefax     :                           ",
    "PLZ    :                            eMail       :                           ",
    "Ort    :                            Angelegt am :           Rabatt:  %      ",
    "",  // row 16: a rule
    "Bemerkung:                                                                  ",
    "Letzter Einkauf:            Gesamt-Umsatz:           Anzahl der Besuche:    ",
};

// The discount is edited as text, but the record holds it as an int16. ShowCustomerForm and
// NewCustomer set this text, and EditCustomerField converts it back into the record.
std::string& discountText() {
  static std::string text;
  return text;
}
// Registered with a callback that empties the text, so no earlier discount is left in this shared
// state.
[[maybe_unused]] const bool discountRegistered =
    platform::RegisterProcessState("customer discount field", [] { discountText().clear(); });

// Maps field numbers 1 to 11 to the string that field edits. Field 11 is the discount text, not a
// record member. Every other number, 12 included, lands on the notes.
std::string& FieldText(int no) {
  CustomerRecord& c = customerBuffer();
  switch (no) {
    case 1: return c.salutation;
    case 2: return c.lastName;
    case 3: return c.firstName;
    case 4: return c.street;
    case 5: return c.postcode;
    case 6: return c.city;
    case 7: return c.birthday;
    case 8: return c.phone;
    case 9: return c.fax;
    case 10: return c.email;
    case 11: return discountText();
    default: return c.notes;
  }
}

// The whole text must parse as an int, or the result is 0. So "12" gives 12, "-5" gives -5, and
// "12a", "", "+5" and out-of-range values all give 0.
int NumberValue(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// A result whose last character is Esc counts as left with Escape, and then its text is not taken.
bool IsEndedByEscape(std::string_view result) { return !result.empty() && result.back() == char(key::Esc); }

// Empty (no discount) or one or two digits.
bool IsDiscountText(std::string_view text) {
  // "" and "7" pass, "100" fails on length, and "-5" fails on the digit test.
  return text.size() <= 2 && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// 76 cells of one repeated character, used for rows 16 and 19.
std::string Rule() { return std::string(76, static_cast<char>(196)); }

// Only the labels are drawn here, with no values. The empty PutText only sets black on light gray
// for the writes that follow. Row 19 closes the box below the last template row.
void DrawTemplate() {
  PutText(1, 10, Black, LightGray, "");
  for (size_t i = 0; i < kTemplate.size(); ++i) {
    const int row = 10 + static_cast<int>(i);
    WriteAt(1, row, kTemplate[i].empty() ? Rule() : std::string(kTemplate[i]));
  }
  WriteAt(1, 19, Rule());
}

// Leaves the sale with no customer. An index of -1 marks no record. The staff purchase flag and
// shopCustomerNumber are left as they are.
void ClearPartner() {
  Partner& p = session().partner;
  p.salutation.clear();
  p.line2.clear();
  p.line3.clear();
  p.line4.clear();
  p.customerNumber = 0;
  p.customerNumberText.clear();
  p.customerDiscount = 0;
  p.customerIndex = -1;
  p.assigned = false;
}

// The lines come from PartnerFromCustomer. The record index is narrowed to int for the session.
void SetPartner(const CustomerRecord& c, int64_t index) {
  const CustomerPartner cp = PartnerFromCustomer(c, index);
  Partner& p = session().partner;
  p.salutation = cp.line1;
  p.line2 = cp.line2;
  p.line3 = cp.line3;
  p.line4 = cp.line4;
  p.customerNumber = cp.number;
  p.customerNumberText = cp.numberText;
  p.customerDiscount = cp.discount;
  p.customerIndex = static_cast<int>(cp.index);
  p.assigned = true;
}

// Row 21: the label and the partner.
void ShowPartnerStatus() {
  // Draws the label in the panel colour, then the partner field in white.
  PutText(1, 21, Black, settings().colourPanel, "KUNDE:");
  WritePartnerField(White);
}

// Numbers by position, so the "#KD" search after every key reads no file.
struct NumberIndex {
  // The customer number of each record, in file order, so the position of a hit is its record
  // index.
  std::vector<int32_t> numbers;
  std::string path;
  // All ones and -1 never match a real generation or count, so the first call always reads the
  // file.
  uint64_t generation = ~uint64_t{0};
  int64_t count = -1;
};

NumberIndex& numberIndex() {
  static NumberIndex index;
  return index;
}
[[maybe_unused]] const bool indexRegistered =
    platform::RegisterProcessState("customer number index", [] { numberIndex() = NumberIndex{}; });

// Reuses the cached numbers while the generation, path and record count are unchanged. Otherwise
// it reads every record in one block and takes the first four bytes of each record as a
// little-endian int32. For example, bytes 01 02 00 00 give 513.
const std::vector<int32_t>& CustomerNumbers() {
  NumberIndex& index = numberIndex();
  dos::RecordFile& file = CustomerFile();
  const int64_t count = file.Count();
  if (index.generation == CustomerGeneration() && index.path == file.Path() && index.count == count)
    return index.numbers;
  std::vector<uint8_t> bytes;
  file.ReadBlock(0, count, bytes);
  index.numbers.assign(static_cast<size_t>(count), 0);
  for (size_t i = 0; i < index.numbers.size(); ++i) {
    const uint8_t* r = bytes.data() + i * CustomerRecord::kSize;
    index.numbers[i] = static_cast<int32_t>(uint32_t{r[0]} | uint32_t{r[1]} << 8 |
                                            uint32_t{r[2]} << 16 | uint32_t{r[3]} << 24);
  }
  index.path = file.Path();
  index.generation = CustomerGeneration();
  index.count = count;
  return index.numbers;
}

// Row 7, black on magenta, cleared to the end of the line.
void ShowSearching() {
  GotoXY(1, 7);
  TextBackground(Magenta);
  TextColor(Black);
  ClrEol();
  Write("Kundensuche...");
}

// The entry line with the cursor after the text, where the key loop expects it.
void RestoreEntryLine() {
  DrawEntryLine();
  // The cursor goes to column 23 plus the entry length, capped at 76. For example, the entry
  // "#KD12" puts it at column 28.
  GotoXY(std::min(23 + static_cast<int>(session().entry.size()), 76), 8);
}

// One line of the browser, in the form "last name, salutation first name (city)". It reads the
// record at i each time it is called.
std::string BrowserEntry(int64_t i) {
  const CustomerRecord c = ReadCustomer(i);
  return c.lastName + ", " + c.salutation + " " + c.firstName + " (" + c.city + ")";
}

const PartnerList kCustomerList{
    {" Bitte w\x84hlen Sie einen Kunden aus! ", " RETURN=Auswahl   F1 = Neuer Kunde  ",
     " F3 = Personalk.  F2 = Bearbeiten   "},
    BrowserEntry,
    true,
};

// The flag is set before the screen is redrawn, so WritePartnerField shows the staff purchase
// instead of the partner. Event 012 is logged.
void StartStaffPurchase() {
  SessionState& st = session();
  st.staffPurchase = true;
  ClearPartner();
  DrawMainScreen();
  ShowBasket();
  WritePartnerField(White);  // "PERSONALKAUF" in light red
  LogEvent("012", "Kunde:PERSONALKAUF", "");
}

}  // namespace

// Sets the background, then the text colour, then writes. The colours stay set for later writes.
void PutText(int x, int y, int fg, int bg, std::string_view text) {
  TextBackground(bg);
  TextColor(fg);
  WriteAt(x, y, text);
}

// The single record that the form shows and edits. FieldText points into it, and the browser
// writes it back after editing.
CustomerRecord& customerBuffer() {
  static CustomerRecord record;
  return record;
}
[[maybe_unused]] const bool bufferRegistered =
    platform::RegisterProcessState("customer form", [] { customerBuffer() = CustomerRecord{}; });

// Fills the template from customerBuffer. Fields 1 to 12 use the widths in kFields. The number,
// creation date, last purchase, total turnover with currency text and visit count are shown but
// are not editable.
void ShowCustomerForm() {
  const CustomerRecord& c = customerBuffer();
  const std::string& currency = settings().currencyText;
  // No discount shows as an empty field, so that typing 10 gives 10, not "01".
  discountText() = c.discount == 0 ? "" : std::to_string(c.discount);
  DrawTemplate();
  for (int no = 1; no <= 12; ++no) {
    const FormField& f = kFields[static_cast<size_t>(no - 1)];
    ShowField(f.x, f.y, FieldText(no), f.shown);
  }
  ShowField(50, 10, std::to_string(c.number), 5);
  ShowField(50, 15, c.createdOn, 10);
  ShowField(17, 18, c.lastPurchase, 10);
  ShowField(43, 18, FormatAmount(c.totalAmount) + currency, 10);
  ShowField(73, 18, std::to_string(c.purchaseCount), 4);
}

// Field 1 is a key choice: only H or F, in either case, sets "Herr" or "Frau". A zero key starts
// an extended key, whose second byte is read and dropped. Escape sets escapePressed, redraws the
// old value and returns false.
bool EditCustomerField(int no) {
  const FormField& f = kFields[static_cast<size_t>(no - 1)];
  std::string& text = FieldText(no);
  if (no == 1) {
    PutText(f.x, f.y, White, Cyan, "     ");
    for (;;) {
      const unsigned char k = ReadKey();
      if (k == 0) {
        ReadKey();
        continue;
      }
      if (k == key::Esc) {
        session().escapePressed = true;
        ShowField(f.x, f.y, text, f.shown);
        return false;
      }
      if (k == 'H' || k == 'h') text = "Herr";
      if (k == 'F' || k == 'f') text = "Frau";
      if (k == 'H' || k == 'h' || k == 'F' || k == 'f') break;
    }
    ShowField(f.x, f.y, text, f.shown);
    return true;
  }
  // Every other field goes through EditField, limited to the edit width and starting from the
  // current text.
  std::string result = EditField(f.x, f.y, text, f.edit);
  // A discount is a whole percentage from 0 to 99: anything else (a "-5"
  // would add to the price) is refused and edited again.
  while (no == 11 && !IsEndedByEscape(result) && !IsDiscountText(result)) {
    AttentionTone();
    result = EditField(f.x, f.y, text, f.edit);
  }
  const bool escaped = IsEndedByEscape(result);
  if (escaped) {
    session().escapePressed = true;
  } else {
    // An accepted value is cut to the stored width, so 27 typed characters in the city keep the
    // first 20.
    text = result.substr(0, static_cast<size_t>(f.stored));
    // The record's discount follows the text at once, so an empty field gives 0.
    if (no == 11) customerBuffer().discount = static_cast<int16_t>(NumberValue(text));
  }
  ShowField(f.x, f.y, text, f.shown);
  return !escaped;
}

void EditCustomer() {
  // NavigateFormFields moves between the fields. The callback highlights or unhighlights field no.
  NavigateFormFields(EditCustomerField, [](int no, bool on) {
    const FormField& f = kFields[static_cast<size_t>(no - 1)];
    ShowFieldSelected(f.x, f.y, FieldText(no), f.shown, on);
  });
  // Redraws the whole form from the record, which also resets the discount text from the stored
  // discount.
  ShowCustomerForm();
}

// Loads the record at index into the form, shows it, makes it the sale's partner and logs event
// 012 with the first two partner lines.
void AssignCustomer(int64_t index) {
  customerBuffer() = ReadCustomer(index);
  ShowCustomerForm();
  SetPartner(customerBuffer(), index);
  const Partner& p = session().partner;
  LogEvent("012", "Kunde:" + p.salutation + " " + p.line2, "");
  ShowPartnerStatus();
}

// Text that is not a plain number searches for 0. Every record with that number is assigned in
// turn, so with duplicates the last one found stays the sale's partner.
void FindCustomerByNumber(const std::string& text) {
  ShowSearching();
  RestoreEntryLine();
  const int key = NumberValue(text);
  const std::vector<int32_t>& numbers = CustomerNumbers();
  std::vector<int64_t> hits;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] == key) hits.push_back(static_cast<int64_t>(i));
  for (int64_t i : hits) {
    AssignCustomer(i);
    ShowSearching();
  }
  if (!hits.empty()) RestoreEntryLine();
}

// The number is taken before the form is filled. Fields are edited in order, and the first Escape
// stops the rest. escapePressed is cleared afterwards, so that Escape goes no further than this
// form. An empty last name or an Escape saves nothing and returns to the main screen with no
// partner.
void NewCustomer() {
  SessionState& st = session();
  st.partner.customerDiscount = 0;
  discountText().clear();
  const int32_t number = NextCustomerNumber();
  customerBuffer() = CustomerRecord{};
  DrawTemplate();
  bool complete = true;
  for (int no = 1; no <= 12 && complete; ++no) complete = EditCustomerField(no);
  st.escapePressed = false;
  CustomerRecord& c = customerBuffer();
  if (!complete || c.lastName.empty()) {
    ClearPartner();
    DrawMainScreen();
    ShowBasket();
    return;
  }
  c.number = number;
  c.createdOn = DateText();
  c.lastPurchase = c.createdOn;
  c.discount = static_cast<int16_t>(NumberValue(discountText()));
  // The sort may move the new record anywhere: the sale keeps its new position.
  const int64_t position = AddCustomerSorted(c);
  SetPartner(c, position);
  ShowCustomerForm();
  LogEvent("011", "Kunde gew\x84hlt:" + st.partner.salutation + " " + st.partner.line2, "");
  GotoXY(1, 20);
  TextBackground(LightGray);
  TextColor(Black);
  ClrEol();
  Write("Kunde wurde neu angelegt.");
  ShowPartnerStatus();
}

// The partner is cleared first, so leaving the browser without a choice leaves the sale with no
// customer. An empty file goes straight to the new-customer form.
void CustomerBrowser() {
  SessionState& st = session();
  ClearPartner();
  if (CustomerFile().Count() == 0) {
    st.staffPurchase = false;
    NewCustomer();
    RestoreEntryLine();
    return;
  }
  int64_t p = 0;
  ListChoice choice = ListChoice::Edit;
  // Edit writes the record back and returns to the list, which opens at the top again. Any other
  // choice ends the loop with p on the chosen entry.
  while (choice == ListChoice::Edit) {
    const int64_t count = CustomerFile().Count();
    DrawPartnerListFrame("KUNDENDATENBANK (" + std::to_string(count) + " Eintr\x84ge)");
    p = 0;
    choice = BrowsePartnerList(p, count, kCustomerList);
    if (choice != ListChoice::Edit) break;
    customerBuffer() = ReadCustomer(p);
    ShowCustomerForm();
    EditCustomer();
    WriteCustomer(p, customerBuffer());
  }
  // Only the staff choice keeps the staff purchase flag set.
  if (choice != ListChoice::Staff) st.staffPurchase = false;
  switch (choice) {
    case ListChoice::New: NewCustomer(); break;
    case ListChoice::Choose: AssignCustomer(p); break;
    case ListChoice::Staff: StartStaffPurchase(); break;
    default:
      ClearRows10To20();
      ShowBasket();
      break;
  }
  RestoreEntryLine();
}

}  // namespace verkado
