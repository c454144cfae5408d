// clsCamera::StartCamera: adds a video input device to the graph, renders its capture pin
// into the host window and runs the graph.
#include "camera/RaiseGraphFailure.h"
#include "camera/clsCamera.h"
#include "discovery/DeviceCategories.h"
#include "platform/dshow/capture_size.h"
#include "graphtools/PropertyReads.h"
#include "platform/ui.h"

namespace tessoma {

namespace {
// WS_DLGFRAME, WS_SYSMENU and WS_THICKFRAME cleared; every other bit stays.
constexpr std::int32_t kChildStyleMask = static_cast<std::int32_t>(0xFFB3FFFFu);

// The graph manager answers for its video interfaces itself, so the result is another counted
// reference to the same object, not a new one.
template <typename T>
ComPtr<T> ViewAs(const ComPtr<IMediaControl>& graph) {
  return RequireObject(graph).template Query<T>();
}
std::u16string SizeText(std::int32_t w, std::int32_t h) {
  return FromUtf8(std::to_string(w) + "x" + std::to_string(h));
}

// A fixed size prints once and a range as its two ends: 640 by 480 at both ends gives "640x480",
// while 160x120 up to 1280x720 gives "160x120 至 1280x720". Entries are joined by commas, and an
// empty list still yields a visible word.
std::u16string OfferedText(const std::vector<CaptureFrameSize>& sizes) {
  std::u16string text;
  for (const CaptureFrameSize& s : sizes) {
    if (!text.empty()) text += u", ";
    if (s.MinWidth == s.MaxWidth && s.MinHeight == s.MaxHeight)
      text += SizeText(s.MinWidth, s.MinHeight);
    else
      text += SizeText(s.MinWidth, s.MinHeight) + u" 至 " + SizeText(s.MaxWidth, s.MaxHeight);
  }
  return text.empty() ? u"(无)" : text;
}

// Asks the capture pin for the size before it is rendered; a size it does not offer is
// raised with the sizes it does.
void AskForCaptureSize(const ComPtr<IPinInfo>& capturePin, const std::u16string& device, std::int32_t w,
                       std::int32_t h) {
  ComPtr<IPin> pin = ReadObject<IPin>(RequireObject(capturePin).get(), &IPinInfo::get_Pin);
  // Only a refused size is worth the list of offered ones; other failures are raised below under
  // their own code.
  const HRESULT hr = SetCaptureFrameSize(RequireObject(pin).get(), w, h);
  if (hr == VFW_E_INVALIDMEDIATYPE)
    Raise(hr, u"摄像机 " + device + u" 不提供 " + SizeText(w, h) + u" 的画面。它提供的尺寸: " +
                  OfferedText(GetCaptureFrameSizes(pin.get())));
  RaiseIfFailed(hr);
}
}  // namespace

// Needs the graph that InitializeNew made. The returned Variant stays as constructed on the
// message-box exits and on success alike, so it does not tell whether the camera runs; other
// failures are raised.
Variant clsCamera::StartCamera(const OAHWND& hWnd, const std::int32_t& pWidth, const std::int32_t& pHeight,
                               std::int32_t lngCameraIndex) {
  Variant result;
  (void)lstPinsClick(u"捕获");

  std::shared_ptr<Collection> filters;
  Variant names = GetDevicesInCategory(kVideoInputDeviceCategory, filters);
  if (filters->Count() == 0) {
    MsgBox(u"未找到可用的摄像机");
    return result;
  }

  const VariantArray& nameList = names.AsArray();
  // The signed index is tested for below zero first, because the cast would turn -1 into a huge
  // number.
  if (lngCameraIndex < 0 || static_cast<std::size_t>(lngCameraIndex) >= nameList.size())
    Raise(err::kSubscriptOutOfRange);
  const std::u16string N = nameList[static_cast<std::size_t>(lngCameraIndex)].AsString();
  // The name array counts from 0 and the collection from 1: camera 0 is nameList[0] and Item(1).
  // The two lists must stay in the same order for name and filter to match.
  ComPtr<IBaseFilter> F = filters->Item(lngCameraIndex + 1).AsObject().Query<IBaseFilter>();

  RaiseIfFailed(RequireObject(objGraphBuilder)->AddFilter(F.get(), N.c_str()));

  // The graph's entry for the filter just added, found by the filter's identity.
  objCaptureFilter = nullptr;
  for (const ComPtr<IFilterInfo>& entry :
       CollectionItems<IFilterInfo>(ReadObject<IUnknown>(RequireObject(objGraph).get(),
                                                         &IMediaControl::get_FilterCollection).get())) {
    ComPtr<IUnknown> filter = ReadObject<IUnknown>(entry.get(), &IFilterInfo::get_Filter);
    if (SameObject(filter.get(), F.get())) {
      objCaptureFilter = entry;
      break;
    }
  }

  (void)lstPinsClick(u"捕获");

  // This lookup goes by name, ignoring case, and serves only the pin check below; objCaptureFilter
  // keeps the entry found by identity.
  ComPtr<IFilterInfo> namedFilter;
  for (const ComPtr<IFilterInfo>& entry : CollectionItems<IFilterInfo>(
           ReadObject<IUnknown>(objGraph.get(), &IMediaControl::get_FilterCollection).get())) {
    if (EqualsNoCase(ReadText(entry.get(), &IFilterInfo::get_Name), N)) {
      namedFilter = entry;
      break;
    }
  }

  bool hasCapturePin = false;
  for (const ComPtr<IPinInfo>& pin :
       CollectionItems<IPinInfo>(ReadObject<IUnknown>(RequireObject(namedFilter).get(), &IFilterInfo::get_Pins).get())) {
    std::u16string name = ReadText(pin.get(), &IPinInfo::get_Name);
    // The pin is accepted under its English or its Chinese name.
    if (EqualsNoCase(name, u"capture") || EqualsNoCase(name, u"捕获")) {
      hasCapturePin = true;
      break;
    }
  }
  if (!hasCapturePin) {
    MsgBox(u"没有发现可用的视频捕捉设备_No Capture-Pin found on the Device");
    return result;
  }

  // SetCaptureSize stores two positive numbers or two zeros, so testing the width covers both. The
  // size has to be set before Render, which connects the pin with the format it has then.
  if (lngCaptureWidth > 0) AskForCaptureSize(objCapturePin, N, lngCaptureWidth, lngCaptureHeight);

  // Render brings the video renderer into the graph; the window and size calls below have nothing
  // to act on before that.
  RaiseIfGraphFailed(RequireObject(objCapturePin)->Render(), objGraph.get());

  SetLocalPreviewBoxTo(hWnd, ViewAs<IVideoWindow>(objGraph).get(), pWidth, pHeight);

  objBasicVideo = ViewAs<IBasicVideo2>(objGraph);
  std::int32_t W = 0, H = 0;
  // A camera that cannot start (busy) fails here, where the format is first needed.
  RaiseIfGraphFailed(objBasicVideo->get_VideoWidth(&W), objGraph.get());
  RaiseIfGraphFailed(objBasicVideo->get_VideoHeight(&H), objGraph.get());
  // A floating-point division by zero would not stop the program but leave an infinity or NaN in
  // dblAspect, hence the explicit raise. A 640 by 480 picture gives 0.75.
  if (W == 0) Raise(err::kDivisionByZero);
  dblAspect = static_cast<double>(H) / static_cast<double>(W);

  // SetLocalPreviewBoxTo ignores failed steps. Here placement, owner and visibility are set again
  // with each result checked, so a window that cannot be put into the host is reported.
  objVideoWindow = ViewAs<IVideoWindow>(objGraph);
  RaiseIfFailed(objVideoWindow->put_FullScreenMode(OAFALSE));
  RaiseIfFailed(objVideoWindow->put_Left(0));
  RaiseIfFailed(objVideoWindow->put_Top(0));
  RaiseIfFailed(objVideoWindow->put_Width(pWidth));
  RaiseIfFailed(objVideoWindow->put_Height(pHeight));
  std::int32_t style = 0;
  RaiseIfFailed(objVideoWindow->get_WindowStyle(&style));
  // The style is read back and masked, so bits such as WS_CHILD survive. For example, 0x00CF0000
  // becomes 0x00830000: the dialog frame, system menu and sizing border go, the rest stays.
  RaiseIfFailed(objVideoWindow->put_WindowStyle(style & kChildStyleMask));
  RaiseIfFailed(objVideoWindow->put_Owner(hWnd));
  RaiseIfFailed(objVideoWindow->put_Visible(OATRUE));

  // Running comes last, when the window already sits in the host. Run can return before the graph
  // has reached the running state, and nothing here waits for it.
  RaiseIfGraphFailed(objGraph->Run(), objGraph.get());
  return result;
}

}  // namespace tessoma
