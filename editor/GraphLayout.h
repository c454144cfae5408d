// Where the boxes of a graph go when it is opened: left to right along its links, each
// filter one column to the right of the furthest filter feeding it, stacked in its column.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace tessoma {

struct LayoutPlace {
  float Left = 0, Top = 0;
};

// heights[i] is box i's height; links run from box first to box second. Boxes in a cycle
// stay in the column reached when the cycle closes.
std::vector<LayoutPlace> LayOutLeftToRight(const std::vector<float>& widths, const std::vector<float>& heights,
                                           const std::vector<std::pair<std::size_t, std::size_t>>& links);

}  // namespace tessoma
