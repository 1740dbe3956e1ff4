// The list screen the customer and supplier databases share: the title band
// with its shade marks, three rows from the selected record on, the key hints,
// the scroll mark, the keys that move through the list or choose, and the
// field navigation of the forms.
#include <algorithm>
#include <string>

#include "common/screen.h"
#include "common/settings.h"
#include "platform/console.h"
#include "pos/customer_screens.h"
#include "pos/partner_list.h"
#include "pos/session.h"

namespace verkado {
namespace {

using namespace platform;

constexpr char kLight = char(176), kMedium = char(177), kDark = char(178);

// Up when fewer than three records are shown, else up-down once moved, else down.
char ScrollMark(int64_t top, int64_t bottom) {
  if (bottom < top + 2) return char(24);
  return top > 0 ? char(18) : char(25);
}

// A list entry of 40 characters or more is cut, a shorter one filled to 39.
std::string EntryText(std::string text) {
  if (text.size() >= 40) return text.substr(0, 36) + "...";
  text.resize(39, ' ');
  return text;
}

void DrawRows(int64_t top, int64_t count, const PartnerList& list) {
  const Settings& s = settings();
  TextBackground(s.colourWork);
  for (int row = 14; row <= 16; ++row) {
    GotoXY(1, row);
    ClrEol();
  }
  for (int i = 0; i < 3; ++i) PutText(41, 14 + i, White, Green, list.hints[static_cast<size_t>(i)]);
  const int64_t bottom = std::min(top + 2, count - 1);
  PutText(41, 16, LightRed, s.colourPanel, std::string(1, ScrollMark(top, bottom)));
  for (int64_t i = top; i <= bottom; ++i) {
    const bool selected = i == top;
    PutText(1, 14 + static_cast<int>(i - top), selected ? Yellow : Black, selected ? Red : LightGray,
            EntryText(list.entry(i)));
  }
}

}  // namespace

void DrawPartnerListFrame(std::string_view title) {
  const Settings& s = settings();
  ClearRows10To20();
  GotoXY(1, 13);
  TextBackground(s.colourPanel);
  ClrEol();
  PutText(1, 13, Black, s.colourPanel, title);
  PutText(71, 13, Red, s.colourPanel, std::string{kLight, kMedium, kMedium, kDark, kDark, kDark});
  GotoXY(1, 17);
  TextBackground(Green);
  ClrEol();
  PutText(1, 17, Red, Green, std::string{kDark, kDark, kDark, kMedium, kMedium, kLight});
}

ListChoice BrowsePartnerList(int64_t& top, int64_t count, const PartnerList& list) {
  for (;;) {
    top = std::clamp<int64_t>(top, 0, count - 1);
    DrawRows(top, count, list);
    Flush();
    const unsigned char k = ReadKey();
    if (k == key::Esc) return ListChoice::Cancel;
    if (k == key::Enter) return ListChoice::Choose;
    if (k != 0) continue;
    const unsigned char scan = ReadKey();
    if (scan == key::Down) ++top;
    if (scan == key::Up) --top;
    if (scan == key::F1) return ListChoice::New;
    if (scan == key::F2) return ListChoice::Edit;
    if (scan == key::F3 && list.staffKey) return ListChoice::Staff;
  }
}

void NavigateFormFields(const std::function<bool(int)>& edit, const std::function<void(int, bool)>& show) {
  int field = 1;
  show(field, true);
  for (;;) {
    const unsigned char k = ReadKey();
    if (k == key::Esc) break;
    if (k == key::Enter) {
      edit(field);
      field = field % 12 + 1;
    } else if (k == 0) {
      const unsigned char scan = ReadKey();
      show(field, false);
      if (scan == key::Down) field = field % 12 + 1;
      if (scan == key::Up) field = (field + 10) % 12 + 1;
    }
    // Escape inside a field only restored that field.
    session().escapePressed = false;
    show(field, true);
  }
  session().escapePressed = false;
}

}  // namespace verkado
