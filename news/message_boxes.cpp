// The message box, the envelope after sending and the crossed-out box after
// deleting.
#include "news/message_boxes.h"

#include <string>

#include "platform/console.h"

namespace verkado {
namespace {

using namespace platform;

// The title cell is as wide as "NACHRICHTEN"; the rest takes 70 - 11 - 1 = 58 columns, the 1 being
// the tee between the cells, so every box row is 72 characters wide.
constexpr int kTitleWidth = 11;  // "NACHRICHTEN"
constexpr int kRestWidth = kLineWidth - kTitleWidth - 1;

// Single-line box characters of code page 437.
constexpr char kH = '\xc4', kV = '\xb3';
constexpr char kTopLeft = '\xda', kTopRight = '\xbf', kBottomLeft = '\xc0', kBottomRight = '\xd9';
constexpr char kTeeDown = '\xc2', kTeeUp = '\xc1', kTeeRight = '\xc3', kTeeLeft = '\xb4';

std::string Horizontal(int n) { return std::string(static_cast<size_t>(n), kH); }

// One box row: the inside is cut to 70 and padded with blanks, so an empty string and "abc" both
// give 1 + 70 + 1 characters.
std::string BoxLine(std::string_view inside) {
  std::string s(1, kV);
  s += inside.substr(0, kLineWidth);
  s.append(static_cast<size_t>(kLineWidth) - std::min<size_t>(inside.size(), kLineWidth), ' ');
  return s + kV;
}

std::string BottomBorder() { return kBottomLeft + Horizontal(kLineWidth) + kBottomRight; }

// `text` centred in the box's inside at `row`.
void WriteCentred(int row, std::string_view text) {
  // Halves the spare width with integer division: a 25-character text leaves 45, so it starts 22
  // columns into the box, at column 26.
  WriteAt(kTextColumn + (kLineWidth - static_cast<int>(text.size())) / 2, row, text);
}

}  // namespace

// Rows 10 to 12 hold the top border, the title row and the divider; rows 13 to 18 are blanked for
// the contents, and row 19 closes the box.
void DrawMessageBox(std::string_view title) {
  TextColor(Yellow);
  TextBackground(Cyan);
  WriteAt(kBoxLeft, 10, kTopLeft + Horizontal(kTitleWidth) + kTeeDown + Horizontal(kRestWidth) +
                            kTopRight);
  std::string rest(title.substr(0, kRestWidth));
  rest.resize(kRestWidth, ' ');
  WriteAt(kBoxLeft, 11, kV + std::string("NACHRICHTEN") + kV + rest + kV);
  WriteAt(kBoxLeft, 12, kTeeRight + Horizontal(kTitleWidth) + kTeeUp + Horizontal(kRestWidth) +
                            kTeeLeft);
  for (int row = 13; row <= 18; ++row) WriteAt(kBoxLeft, row, BoxLine(""));
  WriteAt(kBoxLeft, 19, BottomBorder());
}

void DrawSentPicture(std::string_view recipient) {
  // An envelope of half blocks beside the two lines of text.
  static constexpr std::string_view kEnvelope[] = {
      "\xdb\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdb",
      "\xdb\xdf\xdc            \xdc\xdf\xdb",
      "\xdb  \xdf\xdc        \xdc\xdf  \xdb",
      "\xdb    \xdf\xdc    \xdc\xdf    \xdb",
      "\xdb      \xdf\xdf\xdf\xdf      \xdb",
      "\xdb\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdc\xdb"};
  TextColor(Yellow);
  TextBackground(Cyan);
  WriteAt(kBoxLeft, 10, kTopLeft + Horizontal(kLineWidth) + kTopRight);
  for (int row = 11; row <= 18; ++row) WriteAt(kBoxLeft, row, BoxLine(""));
  WriteAt(kBoxLeft, 19, BottomBorder());
  for (int i = 0; i < 6; ++i) WriteAt(8, 12 + i, kEnvelope[i]);
  WriteAt(29, 15, "Ihre Nachricht wurde");
  WriteAt(29, 17, "an");
  WriteAt(45, 17, "gesendet!");
  // Cut to 12 characters, the name ends at column 43, before "gesendet!" at column 45.
  WriteAt(32, 17, recipient.substr(0, 12));
}

void DrawDeletedPicture() {
  TextColor(Red);
  TextBackground(Cyan);
  WriteAt(kBoxLeft, 10, kTopLeft + Horizontal(kLineWidth) + kTopRight);
  for (int row = 11; row <= 18; ++row) WriteAt(kBoxLeft, row, BoxLine(""));
  // The X: two diagonal strokes of letters from corner to corner.
  for (int i = 0; i < 8; ++i) {
    // Eight rows split the 70 columns at 0, 8, 17, 26, 35, 43, 52, 61 and 70, so strokes are 8 or
    // 9 wide; the second stroke mirrors the first, and the two meet in the middle rows.
    const int from = i * kLineWidth / 8, to = (i + 1) * kLineWidth / 8;
    const std::string stroke(static_cast<size_t>(to - from), 'X');
    WriteAt(kTextColumn + from, 11 + i, stroke);
    WriteAt(kTextColumn + kLineWidth - to, 11 + i, stroke);
  }
  // Each framed row is 25 characters, one border byte on either side of 23, so WriteCentred places
  // all four at column 26; because the frame is drawn after the strokes, it covers the middle of
  // the X.
  const std::string frame(23, '\xcd');
  WriteCentred(13, '\xc9' + frame + '\xbb');
  WriteCentred(14, "\xba Diese Nachricht wurde \xba");
  WriteCentred(15, "\xba   g e l \x94 s c h t !   \xba");
  WriteCentred(16, '\xc8' + frame + '\xbc');
  WriteAt(kBoxLeft, 19, BottomBorder());
}

}  // namespace verkado
