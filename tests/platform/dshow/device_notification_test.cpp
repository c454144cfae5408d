// The device monitor's reports: the virtual camera unplugged and plugged back is reported
// both times, and a category the monitor does not list never changes.
#include <chrono>
#include <thread>

#include "platform/dshow/device_notification.h"
#include "support/VirtualCameraState.h"
#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

class dshowDeviceNotification : public DshowTest {
 protected:
  static bool WaitForMore(const DeviceNotification& n, std::uint64_t than) {
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3); std::chrono::steady_clock::now() < deadline;) {
      if (n.Changes() > than) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(dshowDeviceNotification, UnplugAndReplugAreEachReportedSoon) {
  ScopedVirtualCameraState state;
  DeviceNotification watch(CLSID_VideoInputDeviceCategory);
  ASSERT_TRUE(watch.Watching());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the arrivals at the start settle
  const std::uint64_t before = watch.Changes();
  // Listing the devices meanwhile, as a window looking for its camera does, takes nothing away.
  ASSERT_FALSE(Monikers(CLSID_VideoInputDeviceCategory).empty());

  state.Set("unplugged");
  const auto unplugged = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitForMore(watch, before)) << "the removal was not reported";
  EXPECT_LT(std::chrono::steady_clock::now() - unplugged, std::chrono::milliseconds(1000));
  const std::uint64_t afterRemoval = watch.Changes();

  state.Clear("unplugged");
  ASSERT_TRUE(WaitForMore(watch, afterRemoval)) << "the arrival was not reported";
}

TEST_F(dshowDeviceNotification, CategoryWithoutDevicesIsNotWatched) {
  DeviceNotification watch(CLSID_LegacyAmFilterCategory);
  EXPECT_FALSE(watch.Watching());
  EXPECT_EQ(watch.Changes(), 0u);
}

}  // namespace
}  // namespace tessoma::testing
