// The 640x480 16-colour graphics screen: a canvas in memory, shown by
// rendering it into the text cells; the text screen comes back afterwards.
#pragma once
#include <cstdint>
#include <vector>

namespace platform::graphics {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;

bool Open();   // saves the text screen and starts with a black canvas
void Close();  // restores the text screen
bool IsOpen();
void Clear(int colour = 0);
void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);
void Line(int x1, int y1, int x2, int y2, int colour);
void Rectangle(int x1, int y1, int x2, int y2, int colour);  // outline
void Present();  // renders the canvas into the text screen

// One text cell of the rendered canvas: a Unicode character in colour.
struct TextGlyph {
  char32_t ch = U' ';
  unsigned char fg = 7;  // 0-15
  unsigned char bg = 0;  // 0-15
};
// The canvas as 80x25 cells, row by row: each cell shows its 8 columns and
// about 19 rows of pixels as a braille character of 2x4 dots in the cell's
// second most common colour on its most common one.
std::vector<TextGlyph> RenderText();

}  // namespace platform::graphics
