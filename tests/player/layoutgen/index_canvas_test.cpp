/*
 * Draws on small canvases and compares the outcome as text, one character to a pixel. Rows makes
 * that text; the gradient test reads the indexes themselves.
 */
#include "player/layoutgen/index_canvas.h"

#include <gtest/gtest.h>

namespace layoutgen {
namespace {

std::string Rows(const IndexCanvas& c) {
  std::string out;
  for (int y = 0; y < c.height(); ++y) {
    // Any index but 0 becomes '#', so Rows shows shapes and not which index was drawn.
    for (int x = 0; x < c.width(); ++x) out += c.At(x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(IndexCanvas, DrawingIsClippedToThePicture) {
  IndexCanvas c(4, 3, 0);
  // Covers columns and rows -2 to 1, of which 0 and 1 lie on the canvas.
  c.FillRect(-2, -2, 4, 4, 1);
  c.FillRect(3, 2, 10, 10, 1);
  c.Set(-1, 0, 1);
  c.Set(4, 0, 1);
  EXPECT_EQ(Rows(c), "##..\n##..\n...#\n");
  EXPECT_EQ(c.At(-1, 0), 0);
  EXPECT_EQ(c.At(9, 9), 0);
}

TEST(IndexCanvas, RoundedRectanglesLoseTheirCorners) {
  IndexCanvas c(6, 6, 0);
  // A radius of 2 takes just one pixel off each corner.
  c.FillRoundRect(0, 0, 6, 6, 2, 1);
  EXPECT_EQ(Rows(c), ".####.\n######\n######\n######\n######\n.####.\n");
  IndexCanvas square(3, 3, 0);
  square.FillRoundRect(0, 0, 3, 3, 0, 1);
  EXPECT_EQ(Rows(square), "###\n###\n###\n");
}

TEST(IndexCanvas, TextUsesTheFontAtItsScale) {
  IndexCanvas c(12, 7, 0);
  c.Text(0, 0, 1, "LI", 1);
  EXPECT_EQ(Rows(c),
            "#.....#####.\n#.......#...\n#.......#...\n#.......#...\n#.......#...\n#.......#...\n"
            "#####.#####.\n");
  // Letters are 5 wide with a gap of 1 between them: 5 + 1 + 5 = 11. No gap follows the last
  // letter, hence the - 1 below.
  EXPECT_EQ(TextWidth("LI", 1), 11);
  EXPECT_EQ(TextWidth("VELMORA", 8), (7 * 6 - 1) * 8);
  EXPECT_EQ(TextWidth("", 3), 0);
}

TEST(IndexCanvas, GradientsStepThroughTheIndexes) {
  IndexCanvas c(1, 5, 0);
  // Five rows for the indexes 10 to 14, both ends included, so each row moves one index on.
  c.GradientRect(0, 0, 1, 5, 10, 14);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(c.At(0, y), 10 + y);
}

}  // namespace
}  // namespace layoutgen
