// The pictures of the message screens in the box from column 3, row 10 to
// column 74, row 19 of the active window.
#pragma once
#include <string_view>

namespace verkado {

inline constexpr int kBoxLeft = 3;
inline constexpr int kTextColumn = 4;  // first column inside the box
inline constexpr int kLineWidth = 70;  // inside width

// The box of the editor and the list in yellow on cyan: "NACHRICHTEN" in its
// title cell, then `title` filled with blanks to the right border.
void DrawMessageBox(std::string_view title);
// The envelope with "Ihre Nachricht wurde" / "an <recipient> gesendet!".
void DrawSentPicture(std::string_view recipient);
// The box crossed out with "Diese Nachricht wurde" / "g e l ö s c h t !".
void DrawDeletedPicture();

}  // namespace verkado
