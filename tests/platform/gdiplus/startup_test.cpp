/*
 * Exercises the GDI+ startup state that the whole process shares: which startups are refused, what
 * calls return while none is active, how nested startups end, and how a session object ends its
 * own. A successful startup must be matched by a shutdown before its test ends, or a later test
 * that expects GdiplusNotInitialized would fail. Bitmaps are made from a section whose handle the
 * test deletes itself, because releasing the GDI+ image leaves the section with the caller.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/gdi.h"
#include "platform/gdiplus.h"
#include "tests/platform/gdi/dib_builder.h"

namespace tessoma {
namespace {

using namespace Gdiplus;
using testing::DibFormat;
using testing::MakeSection;

// No startup is active between these tests.
class PlatformGdiplusStartup : public ::testing::Test {
 protected:
  // Images are counted across tests, so one that outlived its startup shows up here.
  void TearDown() override { EXPECT_EQ(GdipImageCountForTesting(), 0u); }
};

TEST_F(PlatformGdiplusStartup, RefusesMissingArgumentsAndUnknownVersions) {
  GdiplusStartupInput input;
  ULONG_PTR token = 0;
  EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
  EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);
  // Both pointers are valid here, which leaves the version as the only cause of the refusal.
  for (std::uint32_t version : {0u, 4u, 0xFFFFFFFFu}) {
    input.GdiplusVersion = version;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion) << version;
  }
  input.GdiplusVersion = 1;
  input.SuppressBackgroundThread = 1;  // then the caller must take the hooks
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), InvalidParameter);
  // A refused startup must not write a token, so the initial 0 is still there.
  EXPECT_EQ(token, 0u);

  GdiplusStartupOutput output{};
  // The input still suppresses the background thread; only the output for the hooks is new, and
  // that is enough for success.
  ASSERT_EQ(GdiplusStartup(&token, &input, &output), Ok);
  ASSERT_NE(output.NotificationHook, nullptr);
  ULONG_PTR hookToken = 0;
  EXPECT_EQ(output.NotificationHook(&hookToken), Ok);
  // Unhooking takes the token that the hook gave, not the startup's, and comes before the
  // shutdown.
  output.NotificationUnhook(hookToken);
  GdiplusShutdown(token);
}

TEST_F(PlatformGdiplusStartup, CallsWithoutAStartupGiveNotInitialized) {
  auto s = MakeSection(DibFormat{4, 4, 32});
  GpBitmap* bitmap = nullptr;
  UINT width = 0;
  EXPECT_EQ(GdipCreateBitmapFromHBITMAP(s.handle, 0, &bitmap), GdiplusNotInitialized);
  // The refused creation left bitmap null, so these calls also show that the missing startup is
  // reported ahead of the null image.
  EXPECT_EQ(GdipSaveImageToFile(bitmap, u"/tmp/never.jpg", &CLSID_JpegEncoder, nullptr), GdiplusNotInitialized);
  EXPECT_EQ(GdipGetImageWidth(bitmap, &width), GdiplusNotInitialized);
  EXPECT_EQ(GdipDisposeImage(bitmap), GdiplusNotInitialized);
  EXPECT_EQ(DeleteObject(s.handle), 1);
}

TEST_F(PlatformGdiplusStartup, StartupsNestAndTheLastShutdownReleasesWhatIsLeft) {
  auto s = MakeSection(DibFormat{4, 4, 32});
  GdiplusStartupInput input;
  ULONG_PTR first = 0, second = 0;
  ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
  ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
  EXPECT_NE(first, second);

  GpBitmap* bitmap = nullptr;
  GdiplusShutdown(first);
  GdiplusShutdown(first);   // twice: already gone, ignored
  GdiplusShutdown(0xBEEF);  // never issued
  // Two startups less one real shutdown leaves one. Had the repeated or the unknown token counted,
  // nothing would be active and this creation would fail.
  ASSERT_EQ(GdipCreateBitmapFromHBITMAP(s.handle, 0, &bitmap), Ok);
  EXPECT_EQ(GdipImageCountForTesting(), 1u);
  // The bitmap was not disposed of, so the count can fall from 1 to 0 only through this last
  // shutdown.
  GdiplusShutdown(second);
  EXPECT_EQ(GdipImageCountForTesting(), 0u);
  EXPECT_EQ(GdipCreateBitmapFromHBITMAP(s.handle, 0, &bitmap), GdiplusNotInitialized);
  EXPECT_EQ(DeleteObject(s.handle), 1);
}

TEST_F(PlatformGdiplusStartup, ASessionShutsDownOnEveryWayOut) {
  auto s = MakeSection(DibFormat{4, 4, 32});
  GpBitmap* bitmap = nullptr;
  GdiplusStartupInput input;
  try {
    GdiplusSession session(input);
    ASSERT_TRUE(session.Started());
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(s.handle, 0, &bitmap), Ok);
    // Unwinding destroys the session before the handler runs, so the checks below see the state
    // after its shutdown.
    throw std::runtime_error("leaving early");
  } catch (const std::runtime_error&) {
  }
  // The session's shutdown released the bitmap it left behind.
  EXPECT_EQ(GdipImageCountForTesting(), 0u);
  EXPECT_EQ(GdipCreateBitmapFromHBITMAP(s.handle, 0, &bitmap), GdiplusNotInitialized);

  input.GdiplusVersion = 4;
  {
    // The block ends the refused session as well, whose destructor must cope with a startup that
    // gave no token.
    GdiplusSession refused(input);
    EXPECT_FALSE(refused.Started());
    EXPECT_EQ(refused.Status(), UnsupportedGdiplusVersion);
  }
  EXPECT_EQ(DeleteObject(s.handle), 1);
}

}  // namespace
}  // namespace tessoma
