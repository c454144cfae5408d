/*
 * Wraps one GStreamer element as a DirectShow filter. QueryExtra offers the file interfaces only
 * when the element's location property, class text or URI type fits, and their methods end in
 * Location and SetLocation, which prefer the property to the URI handler. Pins are made on demand:
 * Pins walks the element's pads through PinFor, then adds free pins through FreeRequestPin. The
 * filter owns every Pin in pins_ and hands out plain pointers, so a caller that keeps one needs a
 * reference, as FindPin takes.
 */
#include "platform/dshow/gstreamer/filter.h"

#include <cstring>

#include "platform/com/text.h"
#include "platform/dshow.h"
#include "platform/dshow/gstreamer/out_params.h"
#include "platform/dshow/gstreamer/pin.h"
#include "platform/dshow/gstreamer/renderer_element.h"

namespace tessoma::dshow {

namespace {

// Looks for the word anywhere in the factory's class text, so "Source/File" matches "Source". An
// element without a factory matches nothing.
bool KlassHas(GstElement* element, const char* word) {
  GstElementFactory* factory = gst_element_get_factory(element);
  const char* klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
  return klass && std::strstr(klass, word);
}

// Returns the property only if it is a string that can be both read and written, because
// SetLocation reads back what it wrote.
GParamSpec* LocationProperty(GstElement* element) {
  GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "location");
  if (!spec || spec->value_type != G_TYPE_STRING || !(spec->flags & G_PARAM_READABLE) ||
      !(spec->flags & G_PARAM_WRITABLE))
    return nullptr;
  return spec;
}

bool IsUriHandler(GstElement* element, GstURIType type) {
  return GST_IS_URI_HANDLER(element) && gst_uri_handler_get_uri_type(GST_URI_HANDLER(element)) == type;
}

}  // namespace

Filter::Filter(gst::Element element, std::u16string defaultName, std::optional<DeviceOrigin> origin)
    : element_(std::move(element)), defaultName_(std::move(defaultName)), origin_(std::move(origin)) {}

// Defined here, where pin.h is included, because destroying the unique_ptrs in pins_ needs the
// complete Pin type.
Filter::~Filter() = default;

ComPtr<Filter> Filter::Create(gst::Element element, std::u16string defaultName, std::optional<DeviceOrigin> origin) {
  // An element that could not be created arrives here as an empty handle and leaves as an empty
  // filter, so the From... makers need no check of their own.
  if (!element) return nullptr;
  return ComPtr<Filter>::Adopt(new Filter(std::move(element), std::move(defaultName), std::move(origin)));
}

ComPtr<Filter> Filter::FromFactory(GstElementFactory* factory) {
  if (!factory) return nullptr;
  gst::Element element = gst::Element::Ref(gst_element_factory_create(factory, nullptr));
  return Create(std::move(element), FromGst(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME)));
}

ComPtr<Filter> Filter::FromFactoryName(const char* factoryName) {
  gst::ElementFactory factory = gst::ElementFactory::Adopt(gst_element_factory_find(factoryName));
  return FromFactory(factory.get());
}

ComPtr<Filter> Filter::From(IUnknown* object) {
  ComPtr<Filter> filter;
  // kIID is answered with a plain Filter pointer, which is why the result can be stored straight
  // into the handle. An object that does not know the id leaves it empty.
  if (object) object->QueryInterface(kIID, reinterpret_cast<void**>(filter.put()));
  return filter;
}

bool Filter::QueryExtra(const IID& riid, void** ppv) {
  // This must store the Filter pointer itself, as From reads it back as one. The other branches
  // cast because each interface base has its own address inside the object.
  if (riid == kIID) {
    *ppv = this;
  } else if (riid == IFileSinkFilter::kIID && IsFileSink()) {
    *ppv = static_cast<IFileSinkFilter*>(this);
  } else if (riid == IFileSourceFilter::kIID && IsFileSource()) {
    *ppv = static_cast<IFileSourceFilter*>(this);
  } else if (riid == ISpecifyPropertyPages::kIID) {
    *ppv = static_cast<ISpecifyPropertyPages*>(this);
  } else {
    return false;
  }
  return true;
}

HRESULT Filter::GetClassID(CLSID* pClassID) {
  if (!pClassID) return E_POINTER;
  // A device's bin comes from the plain "bin" factory; the device is of the class its
  // property bag names.
  if (origin_ && origin_->classId != GUID_NULL) {
    *pClassID = origin_->classId;
    return S_OK;
  }
  // Without a class from the origin, the element's factory name decides, then the factory of a
  // bin's first child; if neither gives a name the answer is GUID_NULL.
  std::string name = FactoryName();
  if (name.empty() && GST_IS_BIN(element_.get())) {
    // A device's bin is of the class of the element inside it.
    GST_OBJECT_LOCK(element_.get());
    // The lock keeps the child list still while it is read, and the name is copied before
    // unlocking because the child may leave the bin afterwards.
    GList* children = GST_BIN_CHILDREN(element_.get());
    GstElementFactory* inner = children ? gst_element_get_factory(GST_ELEMENT(children->data)) : nullptr;
    if (inner) name = GST_OBJECT_NAME(inner);
    GST_OBJECT_UNLOCK(element_.get());
  }
  *pClassID = name.empty() ? GUID_NULL : FilterClassIdForFactory(FromUtf8(name));
  return S_OK;
}

HRESULT Filter::FindPin(const char16_t* id, IPin** ppPin) {
  if (!id || !ppPin) return E_POINTER;
  *ppPin = nullptr;
  // The search covers free request pins too, so a caller can find an input that has no pad yet.
  Pin* pin = PinById(id);
  if (!pin) return VFW_E_NOT_FOUND;
  pin->AddRef();
  *ppPin = pin;
  return S_OK;
}

HRESULT Filter::QueryName(char16_t** name) { return PutTaskString(name, nameInGraph_); }

HRESULT Filter::SetFileName(const char16_t* pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  return SetLocation(pszFileName);
}

HRESULT Filter::Load(const char16_t* pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  return SetLocation(pszFileName);
}

HRESULT Filter::GetCurFile(char16_t** ppszFileName, AM_MEDIA_TYPE*) {
  if (!ppszFileName) return E_POINTER;
  *ppszFileName = nullptr;
  std::optional<std::u16string> location = Location();
  // A sink or source without a name yet answers success and no name.
  return location ? PutTaskString(ppszFileName, *location) : S_OK;
}

HRESULT Filter::GetPages(CAUUID* pPages) {
  static constexpr CLSID kPages[] = {CLSID_ElementPropertyPage};
  return PutPageIds(pPages, kPages);
}

gst::Element Filter::PropertyElement() const {
  GstElement* own = element_.get();
  // A plain bin is one of ours; bins of other types are elements in their own right.
  if (G_OBJECT_TYPE(own) != GST_TYPE_BIN) return gst::Element::Ref(own);
  gst::Element inner;
  GST_OBJECT_LOCK(own);
  GList* children = GST_BIN_CHILDREN(own);
  // Only a bin with exactly one child is looked through. A bin holding a source, a capsfilter and
  // a valve gives the bin itself. The child is referenced under the lock so that it outlives a
  // removal.
  if (children && !children->next) inner = gst::Element::Ref(GST_ELEMENT(children->data));
  GST_OBJECT_UNLOCK(own);
  return inner ? std::move(inner) : gst::Element::Ref(own);
}

std::string Filter::FactoryName() const {
  GstElementFactory* factory = gst_element_get_factory(element_.get());
  return factory ? GST_OBJECT_NAME(factory) : std::string();
}

std::u16string Filter::VendorInfo() const {
  GstElementFactory* factory = gst_element_get_factory(element_.get());
  return factory ? FromGst(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_AUTHOR)) : std::u16string();
}

VideoRenderer* Filter::Renderer() const { return RendererOf(element_.get()); }

std::vector<Pin*> Filter::Pins() {
  std::vector<gst::Pad> pads;
  GST_OBJECT_LOCK(element_.get());
  // Pads are referenced under the lock but turned into pins after it is released, so no Pin is
  // constructed while the element's non-recursive object lock is held.
  for (GList* l = GST_ELEMENT_PADS(element_.get()); l; l = l->next) pads.push_back(gst::Pad::Ref(GST_PAD(l->data)));
  GST_OBJECT_UNLOCK(element_.get());
  std::vector<Pin*> pins;
  for (auto& pad : pads) pins.push_back(PinFor(pad.get()));
  // Then one free pin per request template, as a filter shows its next free input or output.
  for (GList* l = gst_element_class_get_pad_template_list(GST_ELEMENT_GET_CLASS(element_.get())); l; l = l->next) {
    auto* templ = GST_PAD_TEMPLATE(l->data);
    // Pads of the other templates appear above once they exist; only request templates need a pin
    // that stands for a pad not yet made.
    if (GST_PAD_TEMPLATE_PRESENCE(templ) != GST_PAD_REQUEST) continue;
    if (Pin* free = FreeRequestPin(templ)) pins.push_back(free);
  }
  return pins;
}

Pin* Filter::FreeRequestPin(GstPadTemplate* templ) {
  // A template's free pin is reused until it gets a pad, so repeated calls to Pins do not pile up
  // new ones.
  for (auto& pin : pins_)
    if (!pin->Pad() && pin->RequestTemplate() == templ) return pin.get();
  // The lowest index no pin uses yet names the pad to be requested.
  std::string pattern = GST_PAD_TEMPLATE_NAME_TEMPLATE(templ);
  std::size_t at = pattern.find("%u");
  if (at == std::string::npos) at = pattern.find("%d");
  // Just one number placeholder can be filled in. "sink_%u" passes, while a fixed name, "%s" or
  // "src_%u_%u" yields no free pin.
  if (at == std::string::npos || pattern.find('%', at + 2) != std::string::npos) return nullptr;
  for (int n = 0; n < 10000; ++n) {
    std::string name = pattern.substr(0, at) + std::to_string(n) + pattern.substr(at + 2);
    gst::Pad taken = gst::Pad::Adopt(gst_element_get_static_pad(element_.get(), name.c_str()));
    // With sink_0 and sink_1 in use, "sink_%u" gives sink_2. The false matters: a full search
    // would call Pins, which calls this method again, without end.
    if (taken || PinById(FromGst(name.c_str()), false)) continue;
    pins_.push_back(std::make_unique<Pin>(*this, BorrowTemplate(templ), name));
    return pins_.back().get();
  }
  return nullptr;
}

Pin* Filter::PinFor(GstPad* pad) {
  if (!pad) return nullptr;
  // Known pads are matched before the parent check, so a pad that has left the element still finds
  // its Pin; a new Pin is made only for a pad the element owns now.
  for (auto& pin : pins_)
    if (pin->Pad() == pad) return pin.get();
  if (GST_OBJECT_PARENT(pad) != GST_OBJECT(element_.get())) return nullptr;
  pins_.push_back(std::make_unique<Pin>(*this, gst::Pad::Ref(pad)));
  return pins_.back().get();
}

Pin* Filter::PinById(std::u16string_view id, bool includeFree) {
  if (!includeFree) {
    for (auto& pin : pins_)
      if (pin->Id() == id) return pin.get();
    return nullptr;
  }
  // Going through Pins creates any pins still missing, so this search can grow pins_, while the
  // one above cannot.
  for (Pin* pin : Pins())
    if (pin->Id() == id) return pin;
  return nullptr;
}

bool Filter::HasLocation() const {
  return LocationProperty(element_.get()) != nullptr || IsUriHandler(element_.get(), GST_URI_SRC) ||
         IsUriHandler(element_.get(), GST_URI_SINK);
}

bool Filter::IsFileSource() const {
  GstElement* e = element_.get();
  // A "location" alone does not tell reading from writing, so the class text must name the
  // direction; a URI handler states it by its type.
  return (LocationProperty(e) && KlassHas(e, "Source")) || IsUriHandler(e, GST_URI_SRC);
}

bool Filter::IsFileSink() const {
  GstElement* e = element_.get();
  return (LocationProperty(e) && KlassHas(e, "Sink")) || IsUriHandler(e, GST_URI_SINK);
}

std::optional<std::u16string> Filter::Location() const {
  GstElement* e = element_.get();
  gst::String text;
  if (LocationProperty(e)) {
    g_object_get(e, "location", text.put(), nullptr);
  } else if (GST_IS_URI_HANDLER(e)) {
    *text.put() = gst_uri_handler_get_uri(GST_URI_HANDLER(e));
  } else {
    return std::nullopt;
  }
  // A null text means no name has been set, which GetCurFile reports as success without a name.
  if (!text) return std::nullopt;
  return FromGst(text.get());
}

HRESULT Filter::SetLocation(std::u16string_view location) {
  GstElement* e = element_.get();
  std::string utf8 = ToUtf8(location);
  if (LocationProperty(e)) {
    // g_object_set reports no result, so reading the property back is how a refusal is noticed.
    g_object_set(e, "location", utf8.c_str(), nullptr);
    // Elements refuse a new name while they have a file open.
    return Location() == std::u16string(location) ? S_OK : VFW_E_WRONG_STATE;
  }
  if (GST_IS_URI_HANDLER(e)) {
    gst::String uri = gst::String::Adopt(gst_uri_is_valid(utf8.c_str()) ? g_strdup(utf8.c_str())
                                                                        : gst_filename_to_uri(utf8.c_str(), nullptr));
    gst::Error error;
    if (uri && gst_uri_handler_set_uri(GST_URI_HANDLER(e), uri.get(), error.put())) return S_OK;
    return E_INVALIDARG;
  }
  return E_NOINTERFACE;
}

void Filter::JoinGraph(FilterGraph* graph, std::u16string name) {
  // The pointer is not counted: the graph holds the filter, and a reference back would keep both
  // alive. LeaveGraph has to clear it before the graph goes away.
  graph_ = graph;
  nameInGraph_ = std::move(name);
}

void Filter::LeaveGraph() {
  graph_ = nullptr;
  nameInGraph_.clear();
}

}  // namespace tessoma::dshow
