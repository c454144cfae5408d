// Filter: one element of a graph (or a bin around a device's element) seen as IBaseFilter,
// with a pin per pad; a file sink or file source answers IFileSinkFilter or
// IFileSourceFilter over its "location"; every filter names its property page through
// ISpecifyPropertyPages. Knows the graph it joined and its name there.
// User-interface thread.
#pragma once
#include <gst/gst.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/dshow/interfaces.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

class FilterGraph;
class Pin;
class VideoRenderer;

// Where a device's filter came from, so a saved graph can find the device again.
struct DeviceOrigin {
  CLSID category;
  std::u16string friendlyName;
  std::u16string displayName;  // the moniker's: tells apart devices of one name
  CLSID classId{};  // the class the device's property bag names; GetClassID reports it
};

class Filter final : public ComObject<IBaseFilter>,
                     public IFileSinkFilter,
                     public IFileSourceFilter,
                     public ISpecifyPropertyPages {
 public:
  // Answers only inside the service: the Filter behind an IBaseFilter of ours.
  static constexpr IID kIID = GUID::Parse("{7C1E3A52-4F0B-4D6A-9E21-5B8D0C6F1A01}");

  // The element becomes the filter's; defaultName is its name when AddFilter is given none.
  static ComPtr<Filter> Create(gst::Element element, std::u16string defaultName,
                               std::optional<DeviceOrigin> origin = std::nullopt);
  // A filter made from a registered element factory, named after its long name.
  static ComPtr<Filter> FromFactory(GstElementFactory* factory);
  static ComPtr<Filter> FromFactoryName(const char* factoryName);
  // The Filter behind an interface of ours; empty for anything else.
  static ComPtr<Filter> From(IUnknown* object);

  HRESULT QueryInterface(const IID& riid, void** ppv) override { return ComObject::QueryInterface(riid, ppv); }
  std::uint32_t AddRef() override { return ComObject::AddRef(); }
  std::uint32_t Release() override { return ComObject::Release(); }

  // IBaseFilter
  HRESULT GetClassID(CLSID* pClassID) override;
  HRESULT FindPin(const char16_t* id, IPin** ppPin) override;
  HRESULT QueryName(char16_t** name) override;
  // IFileSinkFilter and IFileSourceFilter
  HRESULT SetFileName(const char16_t* pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT Load(const char16_t* pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetCurFile(char16_t** ppszFileName, AM_MEDIA_TYPE* pmt) override;
  // ISpecifyPropertyPages: the element's properties.
  HRESULT GetPages(CAUUID* pPages) override;

  GstElement* Element() const { return element_.get(); }
  const std::u16string& DefaultName() const { return defaultName_; }
  const std::optional<DeviceOrigin>& Origin() const { return origin_; }
  // The element whose properties a user edits: for a device's bin holding one element, that
  // element; else the filter's own.
  gst::Element PropertyElement() const;
  // The factory the element was made from; empty for bins of our own.
  std::string FactoryName() const;
  std::u16string VendorInfo() const;
  // The renderer state when this is a video renderer.
  VideoRenderer* Renderer() const;

  // Pins for the element's pads, in pad order, then a free pin per request template; the
  // same pad always gives the same Pin.
  std::vector<Pin*> Pins();
  Pin* PinFor(GstPad* pad);
  // By pad name; includeFree false looks only at pins made so far.
  Pin* PinById(std::u16string_view id, bool includeFree = true);

  // The "location" of file sources and sinks.
  bool HasLocation() const;
  bool IsFileSource() const;
  bool IsFileSink() const;
  std::optional<std::u16string> Location() const;
  HRESULT SetLocation(std::u16string_view location);

  FilterGraph* Graph() const { return graph_; }
  const std::u16string& NameInGraph() const { return nameInGraph_; }
  void JoinGraph(FilterGraph* graph, std::u16string name);
  void LeaveGraph();

 protected:
  bool QueryExtra(const IID& riid, void** ppv) override;

 private:
  Filter(gst::Element element, std::u16string defaultName, std::optional<DeviceOrigin> origin);
  Pin* FreeRequestPin(GstPadTemplate* templ);
  ~Filter() override;

  gst::Element element_;
  std::u16string defaultName_;
  std::optional<DeviceOrigin> origin_;
  std::vector<std::unique_ptr<Pin>> pins_;
  FilterGraph* graph_ = nullptr;  // the graph holds this filter while it is in it
  std::u16string nameInGraph_;
};

}  // namespace tessoma::dshow
