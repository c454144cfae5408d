// A camera test fixture: the graph service registered, a host window to render into, and
// message boxes answered and recorded instead of shown.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dshow/testing.h"
#include "platform/ui.h"
#include "platform/ui/testing.h"
#include "support/clsCameraTestAccess.h"

namespace tessoma {

class CameraFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A native window of the test's own form, as the main window's Picture1 would be.
  HWND HostWindow();
  // The names of the filters in the camera's graph, in order.
  std::vector<std::u16string> GraphFilterNames(clsCamera& camera);
  // The virtual camera's place in the device list (a machine may have webcams of its own),
  // or -1 when it is not listed.
  std::int32_t VirtualCameraIndex(clsCamera& camera);
  // Waits (up to a few seconds) until the graph reports the state.
  bool WaitForGraphState(clsCamera& camera, std::int32_t state);

  std::vector<MessageBoxRecord> messages;
  std::unique_ptr<ScopedMessageBoxHandlerForTesting> answerer;
  std::unique_ptr<Form> host;
  PictureBox* hostBox = nullptr;
};

}  // namespace tessoma
