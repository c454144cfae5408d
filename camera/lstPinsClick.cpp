// clsCamera::lstPinsClick: picks the capture pin of the camera filter and describes it.
#include "camera/clsCamera.h"
#include "graphtools/PropertyReads.h"

namespace tessoma {

namespace {
// Runs one step; a failing step is skipped, as this procedure's rule says.
template <typename F>
void Step(F&& step) {
  try {
    step();
  } catch (const RaisedError&) {
  }
}

// Evaluates a test; a test that cannot be evaluated counts as passed.
template <typename F>
bool Test(F&& test) {
  try {
    return test();
  } catch (const RaisedError&) {
    return true;
  }
}
}  // namespace

std::u16string clsCamera::lstPinsClick(std::optional<std::u16string> lstPins) {
  const std::u16string wanted = lstPins.value_or(u"捕获");
  std::u16string T;
  ComPtr<IPinInfo> peerPin;
  ComPtr<IFilterInfo> peerFilter;
  ComPtr<IMediaTypeInfo> mediaType;

  std::vector<ComPtr<IPinInfo>> pins;
  try {
    pins = CollectionItems<IPinInfo>(ReadObject<IUnknown>(objCaptureFilter.get(), &IFilterInfo::get_Pins).get());
  } catch (const RaisedError&) {
    // Without a pin list the loop body runs once with no pin: only the assignment of
    // the (absent) pin succeeds, every other step fails.
    pins = {nullptr};
  }

  for (const ComPtr<IPinInfo>& P : pins) {
    IPinInfo* p = P.get();
    if (!Test([&] {
          std::u16string name = ReadText(p, &IPinInfo::get_Name);
          return EqualsNoCase(name, wanted) || EqualsNoCase(name, u"capture");
        }))
      continue;
    objCapturePin = P;
    Step([&] { peerPin = ReadObject<IPinInfo>(p, &IPinInfo::get_ConnectedTo); });
    if (peerPin) {
      Step([&] { T = u"连接成功 pin: " + ReadText(peerPin.get(), &IPinInfo::get_Name) + u" "; });
      if (Test([&] { return static_cast<bool>(ReadObject<IFilterInfo>(peerPin.get(), &IPinInfo::get_FilterInfo)); })) {
        Step([&] { peerFilter = ReadObject<IFilterInfo>(peerPin.get(), &IPinInfo::get_FilterInfo); });
        Step([&] { T += u" on filter: " + ReadText(peerFilter.get(), &IFilterInfo::get_Name) + u" "; });
        Step([&] { mediaType = ReadObject<IMediaTypeInfo>(p, &IPinInfo::get_ConnectionMediaType); });
        Step([&] { T += u"\r\n媒体类型: " + ReadText(mediaType.get(), &IMediaTypeInfo::get_Type); });
      }
    }
    Step([&] {
      if (!p) Raise(err::kObjectNotSet);
      std::int32_t direction = 0;
      HRESULT hr = p->get_Direction(&direction);
      // A direction that cannot be read counts as the test passed: input.
      bool input = FAILED(hr) || direction == 0;
      T += input ? u" \r\n方向:输入" : u" \r\n方向:输出";
    });
  }
  return T;
}

}  // namespace tessoma
