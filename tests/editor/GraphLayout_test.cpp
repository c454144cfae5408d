/*
 * Checks the left-to-right layout of linked boxes: columns by depth, stacking within a column, and
 * inputs with a cycle or no boxes.
 */
#include "editor/GraphLayout.h"

#include <gtest/gtest.h>

namespace tessoma {
namespace {

TEST(GraphLayoutTest, EachFilterStandsRightOfTheFurthestFilterFeedingIt) {
  // 0 -> 1 -> 3, 0 -> 2 -> 3, and 4 on its own.
  const std::vector<float> widths{100, 120, 80, 100, 60}, heights{50, 40, 40, 50, 30};
  const auto places = LayOutLeftToRight(widths, heights, {{0, 1}, {1, 3}, {0, 2}, {2, 3}});
  // Filter 4 has no link and so stands in the first column, with the source 0.
  EXPECT_EQ(places[0].Left, places[4].Left);
  EXPECT_EQ(places[1].Left, places[2].Left);
  EXPECT_GE(places[1].Left, places[0].Left + 100) << "a column clears the widest box before it";
  EXPECT_GE(places[3].Left, places[1].Left + 120);
  EXPECT_GE(places[2].Top, places[1].Top + 40) << "boxes of one column stack";
}

TEST(GraphLayoutTest, ACycleEndsAndEmptyGivesNothing) {
  // Each box feeds the other, so following the links has no natural end.
  const auto places = LayOutLeftToRight({10, 10}, {10, 10}, {{0, 1}, {1, 0}});
  ASSERT_EQ(places.size(), 2u);
  EXPECT_TRUE(LayOutLeftToRight({}, {}, {}).empty());
}

}  // namespace
}  // namespace tessoma
