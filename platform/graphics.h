// The 640x480 16-colour graphics screen: a canvas in memory, shown by
// rendering it into the text cells; the text screen comes back afterwards.
#pragma once
#include <cstdint>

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

}  // namespace platform::graphics
