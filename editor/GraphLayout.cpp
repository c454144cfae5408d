/*
 * Places boxes in two passes: the links first push each box to a column right of the boxes feeding
 * it, then the column widths add up to left edges and the boxes are stacked in index order.
 */
#include "editor/GraphLayout.h"

#include <algorithm>

namespace tessoma {

namespace {
constexpr float kMargin = 20;
constexpr float kColumnGap = 70;
constexpr float kRowGap = 30;
}  // namespace

std::vector<LayoutPlace> LayOutLeftToRight(const std::vector<float>& widths, const std::vector<float>& heights,
                                           const std::vector<std::pair<std::size_t, std::size_t>>& links) {
  const std::size_t n = heights.size();
  std::vector<std::size_t> column(n, 0);
  // Longest path from a source; n rounds settle every chain without a cycle.
  for (std::size_t round = 0; round < n; ++round) {
    bool moved = false;
    for (const auto& [from, to] : links) {
      if (from >= n || to >= n || from == to) continue;
      // The bound on the column stops cycles from growing: with 2 boxes linked both ways, box 1
      // moves to column 1, and the link back would need column 2, which is refused.
      if (column[to] < column[from] + 1 && column[from] + 1 < n) {
        column[to] = column[from] + 1;
        moved = true;
      }
    }
    if (!moved) break;
  }
  const std::size_t columns = n ? *std::max_element(column.begin(), column.end()) + 1 : 0;
  std::vector<float> columnWidth(columns, 0), columnLeft(columns, kMargin), nextTop(columns, kMargin);
  for (std::size_t i = 0; i < n; ++i) columnWidth[column[i]] = std::max(columnWidth[column[i]], widths[i]);
  // Two columns 100 and 80 wide start at 20 and 190.
  for (std::size_t c = 1; c < columns; ++c) columnLeft[c] = columnLeft[c - 1] + columnWidth[c - 1] + kColumnGap;
  std::vector<LayoutPlace> places(n);
  for (std::size_t i = 0; i < n; ++i) {
    places[i] = {columnLeft[column[i]], nextTop[column[i]]};
    nextTop[column[i]] += heights[i] + kRowGap;
  }
  return places;
}

}  // namespace tessoma
