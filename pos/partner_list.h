// The list screen and the form navigation the customer and supplier screens share.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace verkado {

// The list screen of the customer and supplier databases.
enum class ListChoice { Cancel, Choose, New, Edit, Staff };
struct PartnerList {
  std::array<std::string_view, 3> hints;        // at column 41 of rows 14 to 16
  std::function<std::string(int64_t)> entry;    // the text of record i
  bool staffKey = false;                        // F3 chooses a staff purchase
};
// Clears rows 10 to 20 and draws the title band (row 13) and the green band (row 17).
void DrawPartnerListFrame(std::string_view title);
// Shows the records from `top` on and reads keys until one chooses; Up and Down move `top`.
ListChoice BrowsePartnerList(int64_t& top, int64_t count, const PartnerList& list);
// The selection walks fields 1 to 12 (Up, Down, wrapping); Enter edits the
// selected field and moves on; Escape ends.
void NavigateFormFields(const std::function<bool(int)>& edit, const std::function<void(int, bool)>& show);

}  // namespace verkado
