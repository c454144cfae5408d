// FilterGraph: the filter graph manager, one object over a GstPipeline seen as IMediaControl,
// IGraphBuilder, IBasicVideo2, IRendererFrames, IVideoWindow and IPersistStream. Filters are the pipeline's
// elements, in the order they were added. The video controls are those of the first video
// renderer in the graph. User-interface thread; the bus is watched from streaming threads.
#pragma once
#include <gst/gst.h>

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/dshow/gstreamer/size_hold.h"
#include "platform/dshow/gstreamer/video_renderer.h"
#include "platform/dshow/interfaces.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

class Filter;
class Pin;

class FilterGraph final
    : public ComObject<IMediaControl, IGraphBuilder, IBasicVideo2, IRendererFrames, IVideoWindow, IPersistStream> {
 public:
  // Answers only inside the service: the FilterGraph behind an interface of ours.
  static constexpr IID kIID = GUID::Parse("{7C1E3A52-4F0B-4D6A-9E21-5B8D0C6F1A03}");

  // The class factory of CLSID_FilterGraph.
  static HRESULT CreateInstance(const IID& riid, void** ppv);
  static ComPtr<FilterGraph> From(IUnknown* object);

  // IMediaControl
  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState(std::int32_t msTimeout, OAFilterState* pfs) override;
  HRESULT get_FilterCollection(IUnknown** ppUnk) override;
  HRESULT get_RegFilterCollection(IUnknown** ppUnk) override;
  // IGraphBuilder
  HRESULT AddFilter(IBaseFilter* pFilter, const char16_t* pName) override;
  HRESULT RemoveFilter(IBaseFilter* pFilter) override;
  HRESULT FindFilterByName(const char16_t* pName, IBaseFilter** ppFilter) override;
  HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) override;
  HRESULT Disconnect(IPin* ppin) override;
  HRESULT Render(IPin* ppinOut) override;
  // IBasicVideo2
  HRESULT get_VideoWidth(std::int32_t* pVideoWidth) override;
  HRESULT get_VideoHeight(std::int32_t* pVideoHeight) override;
  HRESULT GetCurrentImage(std::int32_t* pBufferSize, std::int32_t* pDIBImage) override;
  // IRendererFrames
  HRESULT get_FrameNumber(std::uint64_t* pNumber) override;
  HRESULT WaitForFrame(std::uint64_t after, std::int32_t msTimeout, std::uint64_t* pNumber) override;
  HRESULT HoldFrame(std::uint64_t number) override;
  // IVideoWindow
  HRESULT put_AutoShow(std::int32_t v) override;
  HRESULT get_AutoShow(std::int32_t* v) override;
  HRESULT put_Visible(std::int32_t v) override;
  HRESULT get_Visible(std::int32_t* v) override;
  HRESULT put_FullScreenMode(std::int32_t v) override;
  HRESULT get_FullScreenMode(std::int32_t* v) override;
  HRESULT put_WindowStyle(std::int32_t v) override;
  HRESULT get_WindowStyle(std::int32_t* v) override;
  HRESULT put_Owner(OAHWND v) override;
  HRESULT get_Owner(OAHWND* v) override;
  HRESULT put_Left(std::int32_t v) override;
  HRESULT get_Left(std::int32_t* v) override;
  HRESULT put_Top(std::int32_t v) override;
  HRESULT get_Top(std::int32_t* v) override;
  HRESULT put_Width(std::int32_t v) override;
  HRESULT get_Width(std::int32_t* v) override;
  HRESULT put_Height(std::int32_t v) override;
  HRESULT get_Height(std::int32_t* v) override;
  HRESULT SetWindowPosition(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;
  HRESULT GetWindowPosition(std::int32_t* left, std::int32_t* top, std::int32_t* width, std::int32_t* height) override;
  // IPersistStream
  HRESULT GetClassID(CLSID* pClassID) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* pStm) override;
  HRESULT Save(IStream* pStm, std::int32_t fClearDirty) override;

  GstElement* Pipeline() const { return pipeline_.get(); }
  const std::vector<ComPtr<Filter>>& Filters() const { return filters_; }
  // The renderer behind the graph's video controls; null without one.
  VideoRenderer* Renderer() const;
  Filter* FindFilter(GstElement* element) const;
  // AddFilter for a filter of ours: a null or empty name takes the filter's default name.
  HRESULT Add(Filter& filter, const char16_t* name);
  HRESULT Remove(Filter& filter);
  void RemoveAll();
  // Links two pins as they are (ConnectDirect), or with converters between (Connect).
  HRESULT LinkPins(Pin& out, Pin& in);
  HRESULT ConnectPins(Pin& out, Pin& in);
  HRESULT DisconnectPin(Pin& pin);
  HRESULT RenderPin(Pin& out);
  // Stopped graphs open their devices before formats are looked at (READY is still stopped).
  void PrepareForNegotiation();
  void MarkDirty() { dirty_ = true; }
  void SetGetStateFailure(HRESULT hr) { getStateFailure_ = hr; }

 protected:
  bool QueryExtra(const IID& riid, void** ppv) override;

 private:
  FilterGraph();
  ~FilterGraph() override;

  HRESULT ChangeState(GstState target);
  std::u16string UniqueName(std::u16string_view wanted);
  Filter* FirstRenderer() const;
  HRESULT RendererVideoSize(VideoSize* size);
  HRESULT WindowRead(std::int32_t* out, std::int32_t (VideoWindow::*get)() const);
  VideoWindow* Window() const;
  void DumpPipeline(const char* reason) const;
  static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
  static void OnDeepNotify(GstObject* pipeline, GstObject* object, GParamSpec* spec, gpointer self);

  gst::Element pipeline_;
  gst::Bus bus_;
  SizeHold sizeHold_{pipeline_.get()};  // after the pipeline, which it borrows
  std::vector<ComPtr<Filter>> filters_;
  // The filters by their names as compared (folded), and per wanted name the lowest suffix
  // that may still be free; both make adding a filter cost the same in a large graph.
  std::unordered_map<std::u16string, Filter*> byName_;
  std::unordered_map<std::u16string, int> suffixFrom_;
  gulong deepNotify_ = 0;
  HRESULT getStateFailure_ = S_OK;
  std::atomic<bool> dirty_ = false;  // set from any thread a property changes on
};

}  // namespace tessoma::dshow
