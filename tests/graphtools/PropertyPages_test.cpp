// Property pages of the capture filter and pin, and of any object that lists pages, shown in
// the platform's property frame (answered through its test seam).
#include <gtest/gtest.h>

#include "camera/clsCamera.h"
#include "support/CameraFixture.h"
#include "tests/support/FakeListControl.h"

namespace tessoma {
namespace {

// Lists as many pages as told, answering as told.
class PageLister final : public ComObject<ISpecifyPropertyPages> {
 public:
  // Tests change both fields between calls on one object, so the same lister can go from empty to
  // failing without being rebuilt.
  HRESULT answer = S_OK;
  std::uint32_t pages = 0;
  HRESULT GetPages(CAUUID* record) override {
    if (FAILED(answer)) return answer;  // a failed call hands out nothing
    record->cElems = pages;
    // By the COM contract for this call the caller frees the array with CoTaskMemFree, so it has
    // to come from the matching allocator. With no pages one GUID is still allocated, which keeps
    // an empty list apart from a failed call.
    record->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * (pages ? pages : 1)));
    // Page ids count up from 0x1000, so two pages are 0x1000 and 0x1001 and a test can tell their
    // order.
    for (std::uint32_t i = 0; i < pages; ++i) record->pElems[i] = GUID{0x1000u + i, 0, 0, {}};
    return S_OK;
  }
};

class PropertyPagesTest : public CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    // Each request for a frame is copied into frames and answered with Cancel, so no test waits
    // for a user.
    frame = std::make_unique<ScopedPropertyFrameHandlerForTesting>([this](const PropertyFrameRecord& r) {
      frames.push_back(r);
      return PropertyFrameClose::Cancel;
    });
  }
  void TearDown() override {
    // The handler captures this fixture and writes to frames, so it goes before the base class
    // takes its own state down.
    frame.reset();
    CameraFixture::TearDown();
  }
  void StartOnVirtualCamera() {
    const std::int32_t index = VirtualCameraIndex(camera);
    // An ASSERT in a helper leaves the helper and not the test that called it. A negative index
    // means the camera was not found, and starting with it would only blur the reason.
    ASSERT_GE(index, 0) << "the virtual camera is not listed";
    (void)camera.StartCamera(HostWindow(), 320, 240, index);
    ASSERT_TRUE(clsCameraTestAccess::CapturePin(camera));
  }

  clsCamera camera;
  std::vector<PropertyFrameRecord> frames;
  std::unique_ptr<ScopedPropertyFrameHandlerForTesting> frame;
};

TEST_F(PropertyPagesTest, NoPagesAFailedPageListOrNoSuchInterfaceShowNoFrame) {
  auto lister = MakeCom<PageLister>();
  EXPECT_EQ(camera.ShowPropertyPage(lister), VARIANT_FALSE);  // no pages
  lister->pages = 2;
  // The page count stays at 2, so this refusal comes from the failed answer and not from an empty
  // list.
  lister->answer = E_FAIL;
  EXPECT_EQ(camera.ShowPropertyPage(lister), VARIANT_FALSE);
  EXPECT_EQ(camera.ShowPropertyPage(MakeCom<FakeListControl>()), VARIANT_FALSE);
  EXPECT_TRUE(frames.empty());
}

TEST_F(PropertyPagesTest, TheFrameGetsTheObjectItselfItsPagesTheCaptionAndTheOwner) {
  auto lister = MakeCom<PageLister>();
  lister->pages = 2;
  EXPECT_EQ(camera.ShowPropertyPage(lister, u"Title", 77), VARIANT_TRUE);
  EXPECT_EQ(camera.ShowPropertyPage(lister), VARIANT_TRUE);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].Caption, std::optional<std::u16string>(u"Title"));
  EXPECT_EQ(frames[0].Owner, 77);
  EXPECT_EQ(frames[0].X, 0u);
  EXPECT_EQ(frames[0].Y, 0u);
  ASSERT_EQ(frames[0].Objects.size(), 1u);
  // Compared by COM identity, because pointers to two interfaces of one object may differ.
  EXPECT_TRUE(SameObject(frames[0].Objects[0].get(), lister.get()));
  EXPECT_EQ(frames[0].PageClassIds, (std::vector<CLSID>{GUID{0x1000u, 0, 0, {}}, GUID{0x1001u, 0, 0, {}}}));
  EXPECT_FALSE(frames[1].Caption);  // no caption given
}

TEST_F(PropertyPagesTest, CapturePinAndFilterPagesCarryTheirCaptions) {
  // Before a camera runs there is no pin or filter to show, and both handlers must simply do
  // nothing.
  camera.lstPinsDblClick(0);
  camera.lstFiltersDblClick(0);
  EXPECT_TRUE(frames.empty()) << "no capture pin or filter yet";

  StartOnVirtualCamera();
  // The pin is clicked first, so frames[0] belongs to the pin and frames[1] to the filter in the
  // checks below.
  camera.lstPinsDblClick(HostWindow());
  camera.lstFiltersDblClick(HostWindow());
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].Caption, std::optional<std::u16string>(u"Pin: Capture"));
  EXPECT_EQ(frames[1].Caption, std::optional<std::u16string>(u"Tessoma Virtual Camera"));
  EXPECT_EQ(frames[0].Owner, HostWindow());
  for (const PropertyFrameRecord& r : frames) {
    EXPECT_EQ(r.Objects.size(), 1u);
    EXPECT_FALSE(r.PageClassIds.empty());
    EXPECT_EQ(r.Pages.size(), r.PageClassIds.size());
  }
  // The pin is fetched from the running camera for comparison, so this has to happen before
  // StopCamera.
  ComPtr<IUnknown> pin;
  ASSERT_EQ(clsCameraTestAccess::CapturePin(camera)->get_Pin(pin.put()), S_OK);
  EXPECT_TRUE(SameObject(frames[0].Objects[0].get(), pin.get()));
  camera.StopCamera();
}

}  // namespace
}  // namespace tessoma
