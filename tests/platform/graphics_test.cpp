// The graphics canvas: pixels, lines, rectangles, rendering into text cells,
// and the text screen coming back on Close.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/graphics.h"

namespace platform::graphics {
namespace {

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    ASSERT_TRUE(Open());
  }
  void TearDown() override { Close(); }
};

int CountColour(int colour) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) n += GetPixel(x, y) == colour;
  return n;
}

TEST_F(GraphicsTest, PixelsAreClippedAndColoursMasked) {
  EXPECT_EQ(CountColour(0), kWidth * kHeight);
  PutPixel(639, 479, 14);
  PutPixel(0, 0, 16 + 4);
  PutPixel(640, 0, 9);
  PutPixel(-1, 5, 9);
  EXPECT_EQ(GetPixel(639, 479), 14);
  EXPECT_EQ(GetPixel(0, 0), 4);
  EXPECT_EQ(GetPixel(640, 0), 0);
  EXPECT_EQ(CountColour(9), 0);
  Clear(1);
  EXPECT_EQ(CountColour(1), kWidth * kHeight);
}

TEST_F(GraphicsTest, LinesHitBothEndsAndOnePixelPerStep) {
  struct Case { int x1, y1, x2, y2, pixels; };
  const Case cases[] = {
      {10, 10, 20, 10, 11}, {20, 30, 20, 10, 21}, {0, 0, 9, 9, 10},
      {50, 40, 10, 20, 41}, {5, 5, 5, 5, 1},      {600, 470, 700, 470, 40}};
  for (const Case& c : cases) {
    Clear(0);
    Line(c.x1, c.y1, c.x2, c.y2, 12);
    EXPECT_EQ(CountColour(12), c.pixels) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    EXPECT_EQ(GetPixel(c.x1, c.y1), 12);
  }
  Clear(0);
  Line(0, 0, 10, 4, 3);  // shallow slope: exactly one pixel per column
  for (int x = 0; x <= 10; ++x) {
    int inColumn = 0;
    for (int y = 0; y <= 4; ++y) inColumn += GetPixel(x, y) == 3;
    EXPECT_EQ(inColumn, 1) << x;
  }
  EXPECT_EQ(GetPixel(10, 4), 3);
}

TEST_F(GraphicsTest, RectangleIsAnOutline) {
  Rectangle(30, 20, 10, 40, 15);  // corners in any order
  EXPECT_EQ(CountColour(15), 2 * 21 + 2 * 19);
  EXPECT_EQ(GetPixel(10, 20), 15);
  EXPECT_EQ(GetPixel(30, 40), 15);
  EXPECT_EQ(GetPixel(20, 30), 0);
}

TEST_F(GraphicsTest, RenderShowsDotsInColourOnTheCommonBackground) {
  Clear(1);
  const std::vector<TextGlyph> plain = RenderText();
  ASSERT_EQ(plain.size(), 2000u);
  EXPECT_EQ(plain[0].ch, U' ');
  EXPECT_EQ(plain[0].bg, 1);
  PutPixel(0, 0, 14);    // cell 0,0: top left dot
  PutPixel(15, 479, 4);  // cell 1,24: bottom right dot
  Line(16, 0, 23, 0, 12);  // cell 2,0: both top dots
  const std::vector<TextGlyph> g = RenderText();
  EXPECT_EQ(g[0].ch, U'\u2801');
  EXPECT_EQ(g[0].fg, 14);
  EXPECT_EQ(g[0].bg, 1);
  EXPECT_EQ(g[24 * 80 + 1].ch, U'\u2880');
  EXPECT_EQ(g[24 * 80 + 1].fg, 4);
  EXPECT_EQ(g[2].ch, U'\u2809');
  EXPECT_EQ(g[3].ch, U' ');
}

TEST_F(GraphicsTest, CloseBringsTheTextScreenBack) {
  Close();
  Write("Kasse");
  ASSERT_TRUE(Open());
  EXPECT_TRUE(IsOpen());
  ClrScr();  // whatever happens to the text cells while the graphics are up
  Present();
  Close();
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(RowText(1).substr(0, 5), "Kasse");
}

}  // namespace
}  // namespace platform::graphics
