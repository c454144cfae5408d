/*
 * Checks the rules of the bitmap and device context handles in platform/gdi.h, mostly by return
 * values and by GdiHandleCountForTesting. The fixture records that count before each test and
 * compares it afterwards, so a test must delete every section and context it makes. The tests
 * follow handles through creation, selection into a context, replacement and deletion, where the
 * order matters: a selected bitmap refuses DeleteObject until it has left its context.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/dib_access.h"
#include "tests/platform/gdi/dib_builder.h"

namespace tessoma {
namespace {

using testing::DibFormat;
using testing::MakeSection;

class PlatformGdiObjects : public ::testing::Test {
 protected:
  void SetUp() override { before_ = GdiHandleCountForTesting(); }
  void TearDown() override { EXPECT_EQ(GdiHandleCountForTesting(), before_); }
  HBITMAP NewSection() {
    // Only the handle is returned and nothing here remembers it, so the test that asks for a
    // section has to delete it.
    auto s = MakeSection(DibFormat{4, 4, 32});
    EXPECT_NE(s.handle, 0u);
    return s.handle;
  }
  std::size_t before_ = 0;
};

TEST_F(PlatformGdiObjects, MemoryDcStartsWithTheStockMonochromeBitmap) {
  HDC dc = CreateCompatibleDC(0);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
  // The context alone is counted. The stock bitmap selected into it adds nothing.
  EXPECT_EQ(GdiHandleCountForTesting(), before_ + 1);

  HGDIOBJ stock = GetCurrentObject(dc, OBJ_BITMAP);
  ASSERT_NE(stock, 0u);
  EXPECT_EQ(GetObjectType(stock), OBJ_BITMAP);
  BITMAP bm{};
  // The size offered is that of a DIBSECTION, yet the result is sizeof(BITMAP), because the stock
  // bitmap is not a section.
  EXPECT_EQ(GetObject(stock, sizeof(DIBSECTION), &bm), static_cast<std::int32_t>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmHeight, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmBits, nullptr);

  // Stock objects are shared by every context and survive deletion.
  HDC other = CreateCompatibleDC(dc);
  ASSERT_NE(other, 0u);
  EXPECT_EQ(GetCurrentObject(other, OBJ_BITMAP), stock);
  EXPECT_EQ(DeleteObject(stock), 1);
  EXPECT_EQ(GetObjectType(stock), OBJ_BITMAP);

  EXPECT_EQ(DeleteDC(other), 1);
  EXPECT_EQ(DeleteDC(dc), 1);
  EXPECT_EQ(GetObjectType(dc), 0u);
  EXPECT_EQ(DeleteDC(dc), 0);
}

TEST_F(PlatformGdiObjects, InvalidHandlesAreRefusedEverywhere) {
  HBITMAP hbm = NewSection();
  HDC dc = CreateCompatibleDC(0);
  EXPECT_EQ(CreateCompatibleDC(hbm), 0u);  // not a device context
  EXPECT_EQ(CreateCompatibleDC(0x7FFF1234), 0u);
  EXPECT_EQ(SelectObject(hbm, hbm), 0u);
  EXPECT_EQ(SelectObject(dc, dc), 0u);
  EXPECT_EQ(SelectObject(dc, 0), 0u);
  EXPECT_EQ(SelectObject(0, hbm), 0u);
  EXPECT_EQ(DeleteObject(dc), 0);  // contexts go through DeleteDC
  EXPECT_EQ(DeleteDC(hbm), 0);
  EXPECT_EQ(DeleteObject(0), 0);
  EXPECT_EQ(GetObject(dc, sizeof(BITMAP), nullptr), 0);
  BITMAP small{};
  // One byte too few gives 0, not a partly filled structure.
  EXPECT_EQ(GetObject(hbm, sizeof(BITMAP) - 1, &small), 0);
  EXPECT_EQ(DeleteObject(hbm), 1);
  EXPECT_EQ(DeleteDC(dc), 1);
}

TEST_F(PlatformGdiObjects, SelectReturnsThePreviousBitmapAndABitmapLivesInOneContextOnly) {
  HDC dc = CreateCompatibleDC(0);
  HDC other = CreateCompatibleDC(0);
  HBITMAP a = NewSection();
  HBITMAP b = NewSection();
  HGDIOBJ stock = GetCurrentObject(dc, OBJ_BITMAP);

  EXPECT_EQ(SelectObject(dc, a), stock);
  EXPECT_EQ(SelectObject(dc, a), a);  // selecting it again changes nothing
  EXPECT_EQ(SelectObject(other, a), 0u);
  EXPECT_EQ(GetCurrentObject(other, OBJ_BITMAP), stock);

  // Still selected: not deleted, and still usable.
  EXPECT_EQ(DeleteObject(a), 0);
  EXPECT_EQ(GetObjectType(a), OBJ_BITMAP);

  EXPECT_EQ(SelectObject(dc, b), a);  // a leaves dc
  // Refused a moment ago, this works now because selecting b pushed a out of dc.
  EXPECT_EQ(SelectObject(other, a), stock);
  // Both contexts take the stock bitmap back, which leaves a and b unselected. Without that, the
  // deletions below would give 0.
  EXPECT_EQ(SelectObject(other, stock), a);
  EXPECT_EQ(SelectObject(dc, stock), b);

  EXPECT_EQ(DeleteObject(a), 1);
  EXPECT_EQ(DeleteObject(a), 0);  // a stale handle names nothing
  EXPECT_EQ(GetObjectType(a), 0u);
  EXPECT_EQ(SelectObject(dc, a), 0u);
  EXPECT_EQ(DeleteObject(b), 1);
  EXPECT_EQ(DeleteDC(dc), 1);
  EXPECT_EQ(DeleteDC(other), 1);
}

TEST_F(PlatformGdiObjects, DeletingTheContextReleasesItsBitmap) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP hbm = NewSection();
  SelectObject(dc, hbm);
  EXPECT_EQ(DeleteDC(dc), 1);
  HDC other = CreateCompatibleDC(0);
  // If deleting dc had left hbm marked as selected, this would give 0, as it does for a bitmap
  // held by another context.
  EXPECT_NE(SelectObject(other, hbm), 0u);
  EXPECT_EQ(DeleteDC(other), 1);
  EXPECT_EQ(DeleteObject(hbm), 1);
}

TEST_F(PlatformGdiObjects, DeferredDeletionWaitsUntilTheBitmapLeavesItsContext) {
  // A bitmap can leave its context in two ways, by another selection or by deletion of the
  // context, and either must finish the deferred deletion.
  for (bool byDeleteDc : {false, true}) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP hbm = NewSection();
    HGDIOBJ stock = SelectObject(dc, hbm);
    ASSERT_TRUE(gdi::DeleteBitmapWhenUnselected(hbm));
    EXPECT_EQ(GetObjectType(hbm), 0u);  // gone for callers at once
    EXPECT_FALSE(gdi::GetBitmapSurface(hbm));
    EXPECT_FALSE(gdi::DeleteBitmapWhenUnselected(hbm));
    // The two are the context and the section, which still counts although its handle no longer
    // answers.
    EXPECT_EQ(GdiHandleCountForTesting(), before_ + 2);  // the memory is still in use
    if (byDeleteDc) {
      EXPECT_EQ(DeleteDC(dc), 1);
    } else {
      // The context still reports hbm as its previous bitmap. Leaving it frees the section, so the
      // count falls from two above the baseline to one.
      EXPECT_EQ(SelectObject(dc, stock), hbm);
      EXPECT_EQ(GdiHandleCountForTesting(), before_ + 1);
      EXPECT_EQ(DeleteDC(dc), 1);
    }
    EXPECT_EQ(GdiHandleCountForTesting(), before_);
  }
}

TEST_F(PlatformGdiObjects, ASurfaceHeldByAReaderOutlivesDeleteObject) {
  auto s = MakeSection(DibFormat{2, 2, 32});
  s.bits[0] = 0x42;
  auto surface = gdi::GetBitmapSurface(s.handle);
  EXPECT_EQ(DeleteObject(s.handle), 1);
  EXPECT_EQ(surface->Bits()[0], 0x42);  // the sanitizer build sees a use after free here
}

TEST_F(PlatformGdiObjects, HandlesAreNotReusedSoon) {
  std::set<HGDIOBJ> seen;
  for (int i = 0; i < 3000; ++i) {
    // Each section is deleted before the next is made, so a table that handed out the freed value
    // again would fail in the second round.
    HBITMAP h = NewSection();
    ASSERT_TRUE(seen.insert(h).second) << "handle 0x" << std::hex << h << " came back after " << std::dec << i;
    ASSERT_GT(static_cast<std::int32_t>(h), 0);  // reads as a positive 32-bit number
    ASSERT_EQ(DeleteObject(h), 1);
  }
}

TEST_F(PlatformGdiObjects, ConcurrentUseLeavesTheTableConsistent) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 300; ++i) {
        HDC dc = CreateCompatibleDC(0);
        auto s = MakeSection(DibFormat{8, 8, 24});
        HGDIOBJ old = SelectObject(dc, s.handle);
        // The conditions run from left to right and the order counts: the section must be out of
        // the context before DeleteObject can give 1.
        if (old == 0 || SelectObject(dc, old) != s.handle || DeleteObject(s.handle) != 1 || DeleteDC(dc) != 1)
          ADD_FAILURE() << "iteration " << i;
      }
    });
  // Joining here also means that the handle count in TearDown is taken after the last thread has
  // finished.
  for (auto& t : threads) t.join();
}

}  // namespace
}  // namespace tessoma
