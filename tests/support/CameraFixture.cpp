/*
 * Answers and records message boxes for camera tests, lends them a window to show the picture in,
 * and looks into a camera's filter graph. The suite setup registers the DirectShow classes before
 * any test runs. The host form is built on the first request and reused until TearDown.
 */
#include "support/CameraFixture.h"

#include <chrono>
#include <thread>

namespace tessoma {

void CameraFixture::SetUpTestSuite() {
  (void)ApplicationForTesting();
  RegisterDShowClasses();
}

void CameraFixture::TearDownTestSuite() {}

void CameraFixture::SetUp() {
  answerer = std::make_unique<ScopedMessageBoxHandlerForTesting>([this](const MessageBoxRecord& r) {
    messages.push_back(r);
    return vbOK;
  });
}

void CameraFixture::TearDown() {
  // The form goes first, so a message box raised while it closes still finds the answerer.
  host.reset();
  answerer.reset();
}

HWND CameraFixture::HostWindow() {
  if (!host) {
    FormDesign d;
    d.Name = u"host";
    d.Caption = u"host";
    d.Width = 9000;
    d.Height = 7000;
    host = std::make_unique<Form>(d);
    hostBox = &host->AddPictureBox({u"box", 150, 150, 8000, 6000, vbPixels});
    host->Show();
  }
  return hostBox->hWnd();
}

std::vector<std::u16string> CameraFixture::GraphFilterNames(clsCamera& camera) {
  std::vector<std::u16string> names;
  ComPtr<IUnknown> filters;
  const auto& graph = clsCameraTestAccess::GraphBuilder(camera);
  auto control = graph.As<IMediaControl>();
  if (!control || FAILED(control->get_FilterCollection(filters.put()))) return names;
  for (const auto& f : CollectionItems<IFilterInfo>(filters.get())) {
    Bstr name;
    f->get_Name(name.put());
    names.push_back(name.str());
  }
  return names;
}

std::int32_t CameraFixture::VirtualCameraIndex(clsCamera& camera) {
  std::shared_ptr<Collection> filters;
  Variant names = camera.GetDevicesInCategory(u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}", filters);
  const VariantArray& list = names.AsArray();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].AsString() == u"Tessoma Virtual Camera") return static_cast<std::int32_t>(i);
  // Indexes count from 0, so -1 cannot be mistaken for a camera.
  return -1;
}

bool CameraFixture::WaitForGraphState(clsCamera& camera, std::int32_t state) {
  auto control = clsCameraTestAccess::GraphBuilder(camera).As<IMediaControl>();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    OAFilterState s = -1;
    // Only S_OK counts: a graph still changing state answers with another success code. Each try
    // waits up to 100 ms, and DoEvents lets window messages through in between.
    if (control->GetState(100, &s) == S_OK && s == state) return true;
    DoEvents();
  }
  return false;
}

}  // namespace tessoma
