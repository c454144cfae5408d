/*
 * Checks how a folder and a time become a photo's path, and which number is added once names are
 * taken.
 */
#include "snapshot/SnapshotPath.h"

#include <gtest/gtest.h>

#include "platform/com.h"
#include "tests/platform/os/temp_tree.h"

namespace tessoma {
namespace {

TEST(SnapshotPathTest, AtTheRootHoldsTwoSeparators) {
  EXPECT_EQ(SnapshotPath(u"/", {2015, 3, 20, 14, 30, 5}), u"//20150320_143005.jpg");
}

TEST(SnapshotPathTest, ExistingPhotosOfTheSameSecondAreCountedPast) {
  testing::TempTree tree;
  const std::u16string folder = tree.U16("");
  const DateTime when{2015, 3, 20, 14, 30, 5};
  EXPECT_EQ(SnapshotPath(folder, when), folder + u"/20150320_143005.jpg");
  // With the plain name and _2 taken, 3 is the first free number.
  tree.WriteFile("20150320_143005.jpg");
  tree.WriteFile("20150320_143005_2.jpg");
  EXPECT_EQ(SnapshotPath(folder, when), folder + u"/20150320_143005_3.jpg");
}

}  // namespace
}  // namespace tessoma
