/*
 * Translates DirectShow graph calls into operations on one GStreamer pipeline, and keeps filters_,
 * byName_ and the pipeline's own contents in step. Filters enter through Add and leave through
 * Remove; pins are linked directly by LinkPins or handed to a ChainBuilder. Edits release
 * sizeHold_, the temporary pause left behind by a video size query, before they touch the
 * pipeline. Errors arrive on streaming threads through the bus handler and are noted against the
 * pipeline, where GetState finds them until Stop clears them. Video, frame and window calls look
 * up the first renderer anew and answer E_NOINTERFACE when there is none.
 */
#include "platform/dshow/gstreamer/filter_graph.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>

#include "platform/com/classtable.h"
#include "platform/com/text.h"
#include "platform/dshow/gstreamer/amcollection.h"
#include "platform/dshow/gstreamer/chain_builder.h"
#include "platform/dshow/gstreamer/element_factories.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/filter_info.h"
#include "platform/dshow/gstreamer/graph_archive.h"
#include "platform/dshow/gstreamer/graph_errors.h"
#include "platform/dshow/gstreamer/graph_messages.h"
#include "platform/dshow/gstreamer/log.h"
#include "platform/dshow/gstreamer/out_params.h"
#include "platform/dshow/gstreamer/pin.h"
#include "platform/dshow/gstreamer/reg_filter_info.h"
#include "platform/dshow/uuids.h"

namespace tessoma::dshow {

namespace {

// How long a stopped graph may take to learn its video format when the size is asked.
constexpr std::chrono::milliseconds kNegotiationTimeout{3000};
// The length of one wait in RendererVideoSize. Between waits the decoder's input is checked too,
// so at full length there are about 300 rounds within the 3000 ms.
constexpr std::chrono::milliseconds kSizePollInterval{10};

// GST_STATE_VOID_PENDING would also come out as stopped, so GetState replaces it with the target
// state before it converts.
OAFilterState ToFilterState(GstState state) {
  switch (state) {
    case GST_STATE_PLAYING: return State_Running;
    case GST_STATE_PAUSED: return State_Paused;
    default: return State_Stopped;  // READY and NULL are both stopped
  }
}

// Every result except GST_PAD_LINK_OK becomes a failure code, which lets LinkPins decide with
// FAILED alone whether to give requested pads back.
HRESULT FromLinkReturn(GstPadLinkReturn r) {
  switch (r) {
    case GST_PAD_LINK_OK: return S_OK;
    case GST_PAD_LINK_WAS_LINKED: return VFW_E_ALREADY_CONNECTED;
    case GST_PAD_LINK_WRONG_DIRECTION: return VFW_E_INVALID_DIRECTION;
    case GST_PAD_LINK_NOFORMAT: return VFW_E_NO_ACCEPTABLE_TYPES;
    case GST_PAD_LINK_WRONG_HIERARCHY: return VFW_E_NOT_IN_GRAPH;
    default: return VFW_E_CANNOT_CONNECT;
  }
}

}  // namespace

FilterGraph::FilterGraph() : pipeline_(gst::Element::Ref(gst_pipeline_new(nullptr))) {
  bus_ = gst::Bus::Adopt(gst_pipeline_get_bus(GST_PIPELINE(pipeline_.get())));
  // The handler gets a plain pointer to this graph and runs on whichever thread posts, so the
  // destructor has to take it off again.
  gst_bus_set_sync_handler(bus_.get(), &FilterGraph::OnBusMessage, this, nullptr);
  // One connection on the pipeline covers the elements inside it, including those added later. The
  // id is kept for the destructor to disconnect.
  deepNotify_ = g_signal_connect(pipeline_.get(), "deep-notify", G_CALLBACK(&FilterGraph::OnDeepNotify), this);
}

// The order matters. The hold is shut down while the pipeline it borrows still exists, and
// deep-notify is disconnected so that teardown does not mark the graph dirty. Going to NULL ends
// the streaming threads before the filters are taken out. The bus handler goes last, so that
// messages posted during teardown are still consumed instead of queuing up on the bus.
FilterGraph::~FilterGraph() {
  sizeHold_.Shutdown();
  g_signal_handler_disconnect(pipeline_.get(), deepNotify_);
  gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  RemoveAll();
  gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
}

HRESULT FilterGraph::CreateInstance(const IID& riid, void** ppv) {
  return CreateAndQuery(new FilterGraph(), riid, ppv);
}

// Gives an empty pointer for a null object and for one that does not answer kIID.
ComPtr<FilterGraph> FilterGraph::From(IUnknown* object) {
  ComPtr<FilterGraph> graph;
  if (object) object->QueryInterface(kIID, reinterpret_cast<void**>(graph.put()));
  return graph;
}

// Hands out the FilterGraph address itself and not that of an interface base, because From reads
// the result back as a FilterGraph*. With several bases those addresses can differ. No reference
// is added here.
bool FilterGraph::QueryExtra(const IID& riid, void** ppv) {
  if (riid != kIID) return false;
  *ppv = this;
  return true;
}

GstBusSyncReply FilterGraph::OnBusMessage(GstBus*, GstMessage* raw, gpointer self) {
  // A sync handler that drops a message owns it: the bus does not unref it, and a message
  // holds its source, so each one left would keep an element alive.
  gst::Message owned = gst::Message::Adopt(raw);
  GstMessage* message = owned.get();
  const bool isError = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
  if (isError || GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
    gst::Error error;
    gst::String debug;
    if (isError)
      gst_message_parse_error(message, error.put(), debug.put());
    else
      gst_message_parse_warning(message, error.put(), debug.put());
    gst::String source = gst::String::Adopt(gst_object_get_path_string(GST_MESSAGE_SRC(message)));
    Log(isError ? LogLevel::kError : LogLevel::kWarning, "%s: %s (%s %d) %s", source.get(),
        error ? error->message : "", error ? g_quark_to_string(error->domain) : "", error ? error->code : 0,
        debug ? debug.get() : "");
    // An error is noted both as the graph's failure and as a message; a warning is only a message
    // and does not make the graph fail.
    if (isError) NoteGraphError(static_cast<FilterGraph*>(self)->Pipeline(), message);
    NoteGraphMessage(static_cast<FilterGraph*>(self)->Pipeline(), message);
  }
  // Nobody pops this bus: the pipeline's own bookkeeping happens before messages get here.
  return GST_BUS_DROP;
}

// The second argument is the object whose property changed, not the pipeline the signal is
// connected to.
void FilterGraph::OnDeepNotify(GstObject*, GstObject* object, GParamSpec* spec, gpointer self) {
  // A setting a saved graph keeps changed on one of the elements (a property page, a caller);
  // pads and what elements report about themselves do not count.
  if (GST_IS_ELEMENT(object) && GraphArchive::KeepsProperty(spec)) static_cast<FilterGraph*>(self)->MarkDirty();
}

void FilterGraph::DumpPipeline(const char* reason) const {
  // Writes a .dot file only when GST_DEBUG_DUMP_DOT_DIR is set.
  GST_DEBUG_BIN_TO_DOT_FILE_WITH_TS(GST_BIN(pipeline_.get()), GST_DEBUG_GRAPH_SHOW_ALL, reason);
}

// ---- IMediaControl -----------------------------------------------------------------

HRESULT FilterGraph::ChangeState(GstState target) {
  // ASYNC means the change is still under way, so the caller gets S_FALSE and can wait in
  // GetState. A live source that pauses without a frame returns NO_PREROLL, which falls to the
  // default and counts as done.
  switch (gst_element_set_state(pipeline_.get(), target)) {
    case GST_STATE_CHANGE_FAILURE:
      Log(LogLevel::kError, "%s: changing to %s failed", GST_OBJECT_NAME(pipeline_.get()),
          gst_element_state_get_name(target));
      DumpPipeline("tessoma-state-change-failed");
      return E_FAIL;
    case GST_STATE_CHANGE_ASYNC: return S_FALSE;
    default: return S_OK;
  }
}

// A graph paused for its video size goes on from there: the source has negotiated already.
HRESULT FilterGraph::Run() {
  (void)sizeHold_.Take();
  return ChangeState(GST_STATE_PLAYING);
}
// Takes the hold as Run does. Releasing it would send the pipeline back to its stopped state just
// before pausing it again.
HRESULT FilterGraph::Pause() {
  (void)sizeHold_.Take();
  return ChangeState(GST_STATE_PAUSED);
}
// Stops at READY and not NULL, so elements can keep their devices open between runs. A failed
// state change does not skip the later steps: the error is cleared and the numbering restarted
// either way, and the failure is returned at the end.
HRESULT FilterGraph::Stop() {
  sizeHold_.Release();
  // Stopping is how a graph gets over a failed filter. The error is cleared once the
  // streaming threads have ended, so a last error one of them posts on its way out does not
  // outlive the stop.
  const HRESULT hr = ChangeState(GST_STATE_READY);
  ClearGraphError(pipeline_.get());
  // The stream has ended: the next one's frames count from 1 (IRendererFrames).
  if (VideoRenderer* renderer = Renderer()) renderer->RestartNumbering();
  return hr;
}

HRESULT FilterGraph::GetState(std::int32_t msTimeout, OAFilterState* pfs) {
  if (!pfs) return E_POINTER;
  sizeHold_.Release();  // a graph held paused for its size is stopped, and says so
  // A failure code set through SetGetStateFailure outranks whatever the pipeline reports; a
  // success code there has no effect.
  if (FAILED(getStateFailure_)) return getStateFailure_;
  // A filter that failed (an unplugged camera) ended the streaming; the graph stays failed until stopped.
  if (HasGraphError(pipeline_.get())) return E_FAIL;
  // Any negative timeout waits without limit, 0 asks without waiting, and 500 becomes 500,000,000
  // ns.
  const GstClockTime timeout =
      msTimeout < 0 ? GST_CLOCK_TIME_NONE : static_cast<GstClockTime>(msTimeout) * GST_MSECOND;
  GstState current = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
  switch (gst_element_get_state(pipeline_.get(), &current, &pending, timeout)) {
    case GST_STATE_CHANGE_SUCCESS:
    case GST_STATE_CHANGE_NO_PREROLL:  // a live graph is paused without a frame
      *pfs = ToFilterState(current);
      return S_OK;
    // The time ran out during a change, so the state reported is the one the graph is heading for.
    // After a Run that is still prerolling, pending is PLAYING and the caller sees State_Running
    // with VFW_S_STATE_INTERMEDIATE.
    case GST_STATE_CHANGE_ASYNC:
      *pfs = ToFilterState(pending != GST_STATE_VOID_PENDING ? pending : GST_STATE_TARGET(pipeline_.get()));
      return VFW_S_STATE_INTERMEDIATE;
    default:
      *pfs = ToFilterState(current);
      DumpPipeline("tessoma-get-state-failed");
      return E_FAIL;
  }
}

// The collection is a snapshot: filters added later do not appear in it. Each entry holds a
// reference to the graph as well as to its filter, so the graph lives as long as the entries do.
HRESULT FilterGraph::get_FilterCollection(IUnknown** ppUnk) {
  ItemList items;
  ComPtr<FilterGraph> self(this);
  for (auto& filter : filters_) items.push_back(ComPtr<IUnknown>(FilterInfo::Create(self, filter)));
  return PutUnknown(ppUnk, AmCollection::Create(std::move(items)));
}

HRESULT FilterGraph::get_RegFilterCollection(IUnknown** ppUnk) {
  ItemList items;
  ComPtr<FilterGraph> self(this);
  for (gst::ElementFactory& f : ElementFactories())
    items.push_back(ComPtr<IUnknown>(RegFilterInfo::Create(self, std::move(f))));
  return PutUnknown(ppUnk, AmCollection::Create(std::move(items)));
}

// ---- IGraphBuilder -----------------------------------------------------------------

Filter* FilterGraph::FindFilter(GstElement* element) const {
  // Compares element pointers, so an element nested inside a filter's own bin is not found and
  // gives null.
  for (auto& filter : filters_)
    if (filter->Element() == element) return filter.get();
  return nullptr;
}

// Names are compared folded but returned in the caller's spelling. If "Camera" is taken the result
// is "Camera 0001", and if that is taken too, "Camera 0002". An empty result means that the name
// and all its suffixes up to 9999 are in use.
std::u16string FilterGraph::UniqueName(std::u16string_view wanted) {
  const std::u16string folded = FoldCase(wanted);
  if (!byName_.contains(folded)) return std::u16string(wanted);
  // Suffixes below the hint were all taken when it was set; removing a filter drops the hints.
  int& from = suffixFrom_[folded];
  // A new hint starts at 0, hence the max with 1. The longest suffix, " 9999", takes six bytes
  // with its terminator and fits the buffer.
  for (int n = std::max(from, 1); n <= 9999; ++n) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, " %04d", n);
    const std::u16string tail = FromUtf8(suffix);
    if (!byName_.contains(folded + tail)) {
      // The hint stays at n and not n + 1, because the name is only proposed here: Add may still
      // fail and leave it free.
      from = n;
      return std::u16string(wanted) + tail;
    }
  }
  // Past the loop's limit, so further requests for this name fail at once until a removal clears
  // the hints.
  from = 10000;
  return {};
}

HRESULT FilterGraph::Add(Filter& filter, const char16_t* name) {
  if (filter.Graph()) return E_INVALIDARG;  // already in a graph
  std::u16string wanted = name && *name ? std::u16string(name) : filter.DefaultName();
  std::u16string unique = UniqueName(wanted);
  if (unique.empty()) return VFW_E_DUPLICATE_NAME;
  sizeHold_.Release();  // graphs change while stopped
  GstElement* element = filter.Element();
  // The element's own name follows, which makes pipeline dumps readable.
  gst_object_set_name(GST_OBJECT(element), ToUtf8(unique).c_str());
  // The element is renamed before this call because GStreamer refuses to rename an object that
  // already has a parent. Nothing has been recorded yet, so a failure here leaves filters_ and
  // byName_ as they were.
  if (!gst_bin_add(GST_BIN(pipeline_.get()), element)) return E_FAIL;
  filters_.push_back(ComPtr<Filter>(&filter));
  // The key must be the folded form of the name passed to JoinGraph, since Remove rebuilds it from
  // NameInGraph to erase the entry.
  byName_.emplace(FoldCase(unique), &filter);
  filter.JoinGraph(this, unique);
  MarkDirty();
  // VFW_S_DUPLICATE_NAME is still a success: the filter was added, but under a suffixed name.
  return unique == wanted ? S_OK : VFW_S_DUPLICATE_NAME;
}

HRESULT FilterGraph::AddFilter(IBaseFilter* pFilter, const char16_t* pName) {
  if (!pFilter) return E_POINTER;
  ComPtr<Filter> filter = Filter::From(pFilter);
  if (!filter) return E_INVALIDARG;  // only filters of this service have an element to add
  return Add(*filter, pName);
}

HRESULT FilterGraph::Remove(Filter& filter) {
  // From the end: emptying a graph removes its filters last first.
  auto it = std::find_if(filters_.rbegin(), filters_.rend(), [&](auto& f) { return f.get() == &filter; });
  if (it == filters_.rend()) return VFW_E_NOT_IN_GRAPH;
  sizeHold_.Release();
  ComPtr<Filter> keep = *it;  // the caller's reference may be the graph's own
  // A reverse iterator's base is one element further on. For the last of three filters, it.base()
  // is end(), and std::next(it).base() points at the third filter.
  filters_.erase(std::next(it).base());
  byName_.erase(FoldCase(filter.NameInGraph()));
  // The freed name may be a suffix below some hint. If the hint for "camera" is 5 and "Camera
  // 0002" leaves, keeping the hint would hide the gap.
  suffixFrom_.clear();
  // GStreamer wants an element in NULL before its last reference goes, and this also ends its
  // streaming before the pads are unlinked.
  gst_element_set_state(filter.Element(), GST_STATE_NULL);
  gst_bin_remove(GST_BIN(pipeline_.get()), filter.Element());  // unlinks its pads
  filter.LeaveGraph();
  MarkDirty();
  return S_OK;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* pFilter) {
  if (!pFilter) return E_POINTER;
  ComPtr<Filter> filter = Filter::From(pFilter);
  return filter ? Remove(*filter) : VFW_E_NOT_IN_GRAPH;
}

// Ends because each Remove erases the entry it is given. Starting at the back, the reverse search
// in Remove finds it at the first step.
void FilterGraph::RemoveAll() {
  while (!filters_.empty()) Remove(*filters_.back());
}

HRESULT FilterGraph::FindFilterByName(const char16_t* pName, IBaseFilter** ppFilter) {
  if (!pName || !ppFilter) return E_POINTER;
  *ppFilter = nullptr;
  auto found = byName_.find(FoldCase(pName));
  if (found == byName_.end()) return VFW_E_NOT_FOUND;
  // byName_ holds plain pointers kept alive by filters_, so the caller's reference has to be added
  // here.
  found->second->AddRef();
  *ppFilter = found->second;
  return S_OK;
}

// All refusals come before the hold is released, so a call with unsuitable pins leaves the
// pipeline's state alone.
HRESULT FilterGraph::LinkPins(Pin& out, Pin& in) {
  if (out.Owner().Graph() != this || in.Owner().Graph() != this) return VFW_E_NOT_IN_GRAPH;
  if (out.Direction() != PINDIR_OUTPUT || in.Direction() != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
  if (out.IsLinked() || in.IsLinked()) return VFW_E_ALREADY_CONNECTED;
  sizeHold_.Release();
  // A pin without a pad gets one from Materialize. Which pins had none is noted first, so that a
  // failed link gives back only pads requested here and not those that existed before. If the
  // output fails, the input is never materialized, yet Unrequest is still called on it.
  const bool outRequested = !out.Pad(), inRequested = !in.Pad();
  HRESULT hr = out.Materialize() && in.Materialize() ? FromLinkReturn(gst_pad_link(out.Pad(), in.Pad()))
                                                     : VFW_E_CANNOT_CONNECT;
  if (FAILED(hr)) {
    if (outRequested) out.Unrequest();
    if (inRequested) in.Unrequest();
    return hr;
  }
  MarkDirty();
  return hr;
}

// Only membership of this graph is checked here; how the two pins get joined is left to the
// ChainBuilder.
HRESULT FilterGraph::ConnectPins(Pin& out, Pin& in) {
  if (out.Owner().Graph() != this || in.Owner().Graph() != this) return VFW_E_NOT_IN_GRAPH;
  sizeHold_.Release();
  return ChainBuilder(*this).Connect(out, in);
}

// The media type is ignored; the formats are settled by the link itself and later negotiation.
HRESULT FilterGraph::ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE*) {
  if (!ppinOut || !ppinIn) return E_POINTER;
  ComPtr<Pin> out = Pin::From(ppinOut), in = Pin::From(ppinIn);
  if (!out || !in) return VFW_E_NOT_IN_GRAPH;
  return LinkPins(*out, *in);
}

HRESULT FilterGraph::DisconnectPin(Pin& pin) {
  if (pin.Owner().Graph() != this) return VFW_E_NOT_IN_GRAPH;
  sizeHold_.Release();
  // The peer pin is looked up before unlinking, since afterwards nothing leads to it.
  Pin* other = pin.Peer();
  gst::Pad peer = gst::Pad::Adopt(pin.Pad() ? gst_pad_get_peer(pin.Pad()) : nullptr);
  if (!peer) return S_FALSE;
  // gst_pad_unlink takes the source pad first, so the order depends on which side this pin is.
  if (pin.Direction() == PINDIR_OUTPUT)
    gst_pad_unlink(pin.Pad(), peer.get());
  else
    gst_pad_unlink(peer.get(), pin.Pad());
  // Requested pads go back, so the pins read as free again.
  pin.Unrequest();
  if (other) other->Unrequest();
  MarkDirty();
  return S_OK;
}

HRESULT FilterGraph::Disconnect(IPin* ppin) {
  if (!ppin) return E_POINTER;
  ComPtr<Pin> pin = Pin::From(ppin);
  return pin ? DisconnectPin(*pin) : VFW_E_NOT_IN_GRAPH;
}

HRESULT FilterGraph::RenderPin(Pin& out) {
  if (out.Owner().Graph() != this) return VFW_E_NOT_IN_GRAPH;
  sizeHold_.Release();
  return ChainBuilder(*this).Render(out);
}

HRESULT FilterGraph::Render(IPin* ppinOut) {
  if (!ppinOut) return E_POINTER;
  ComPtr<Pin> out = Pin::From(ppinOut);
  return out ? RenderPin(*out) : VFW_E_NOT_IN_GRAPH;
}

void FilterGraph::PrepareForNegotiation() {
  sizeHold_.Release();
  GstState current = GST_STATE_NULL;
  // A timeout of 0 reads the state without waiting for a change to finish. Only NULL is raised to
  // READY; a paused or running graph is left as it is.
  gst_element_get_state(pipeline_.get(), &current, nullptr, 0);
  // A device that cannot open now still renders with the formats it may offer.
  if (current == GST_STATE_NULL) gst_element_set_state(pipeline_.get(), GST_STATE_READY);
}

// ---- IBasicVideo2 ------------------------------------------------------------------

Filter* FilterGraph::FirstRenderer() const {
  // The order of adding decides which renderer the video calls use. When that one is removed, the
  // next in line takes over.
  for (auto& filter : filters_)
    if (filter->Renderer()) return filter.get();
  return nullptr;
}

VideoRenderer* FilterGraph::Renderer() const {
  Filter* filter = FirstRenderer();
  return filter ? filter->Renderer() : nullptr;
}

// Answers at once when the renderer already knows its size. Otherwise it may pause a stopped graph
// and block the calling thread for about three seconds. If no size turns up, a graph paused here
// goes back to the state it had.
HRESULT FilterGraph::RendererVideoSize(VideoSize* size) {
  Filter* filter = FirstRenderer();
  if (!filter) return E_NOINTERFACE;
  VideoRenderer& renderer = *filter->Renderer();
  if (auto known = renderer.NegotiatedSize()) {
    *size = *known;
    return S_OK;
  }
  if (!gst_pad_is_linked(renderer.Input())) return VFW_E_NOT_CONNECTED;
  // The format is settled when data is about to flow: a stopped graph pauses for as long
  // as that takes (a live source negotiates in PAUSED without delivering), and stays paused
  // a moment, seen as stopped, for the Run that usually follows.
  GstState current = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
  gst_element_get_state(pipeline_.get(), &current, &pending, 0);
  // A graph at READY with PLAYING pending is not stopped: it is already on its way, so this call
  // only waits and leaves its state alone.
  const bool stopped = current <= GST_STATE_READY && pending == GST_STATE_VOID_PENDING;
  if (stopped && gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    // A failed change can leave some elements further along than others; this brings them back to
    // the earlier state.
    gst_element_set_state(pipeline_.get(), current);
    return VFW_E_NOT_CONNECTED;
  }
  // Behind a decoder the renderer learns the format only with the first frame; the
  // decoder's input tells the size before that.
  std::optional<VideoSize> negotiated;
  const auto deadline = std::chrono::steady_clock::now() + kNegotiationTimeout;
  // At least one wait takes place, whatever the deadline.
  do {
    negotiated = renderer.WaitForNegotiatedSize(kSizePollInterval);
    if (!negotiated) negotiated = renderer.DecoderInputSize();
  } while (!negotiated && std::chrono::steady_clock::now() < deadline);
  if (!negotiated) {
    if (stopped) gst_element_set_state(pipeline_.get(), current);
    return E_UNEXPECTED;
  }
  // Only a pause made by this call is held. The earlier state goes along so that releasing the
  // hold can restore it.
  if (stopped) sizeHold_.Hold(current);
  *size = *negotiated;
  return S_OK;
}

HRESULT FilterGraph::get_VideoWidth(std::int32_t* pVideoWidth) {
  if (!pVideoWidth) return E_POINTER;
  VideoSize size;
  HRESULT hr = RendererVideoSize(&size);
  if (SUCCEEDED(hr)) *pVideoWidth = size.width;
  return hr;
}

// Asked right after the width, this usually finds the graph still held paused. It then counts as
// not stopped, so no second pause or hold is made.
HRESULT FilterGraph::get_VideoHeight(std::int32_t* pVideoHeight) {
  if (!pVideoHeight) return E_POINTER;
  VideoSize size;
  HRESULT hr = RendererVideoSize(&size);
  if (SUCCEEDED(hr)) *pVideoHeight = size.height;
  return hr;
}

HRESULT FilterGraph::GetCurrentImage(std::int32_t* pBufferSize, std::int32_t* pDIBImage) {
  Filter* filter = FirstRenderer();
  if (!filter) return E_NOINTERFACE;
  // A null image pointer is the DirectShow way to ask for the buffer size, so the pointers are
  // passed on instead of being refused here.
  return filter->Renderer()->CopyCurrentImage(pBufferSize, pDIBImage);
}

// ---- IRendererFrames ---------------------------------------------------------------

HRESULT FilterGraph::get_FrameNumber(std::uint64_t* pNumber) {
  if (!pNumber) return E_POINTER;
  VideoRenderer* renderer = Renderer();
  if (!renderer) return E_NOINTERFACE;
  *pNumber = renderer->FrameNumber();
  return S_OK;
}

// The number is written on a timeout too. With after at 10, a result of 12 gives S_OK and a result
// of 10 gives S_FALSE, so frames can be skipped between two calls. Passing 0 waits for the first
// frame.
HRESULT FilterGraph::WaitForFrame(std::uint64_t after, std::int32_t msTimeout, std::uint64_t* pNumber) {
  if (!pNumber) return E_POINTER;
  VideoRenderer* renderer = Renderer();
  if (!renderer) return E_NOINTERFACE;
  *pNumber = renderer->WaitForFrame(after, std::chrono::milliseconds(msTimeout));
  return *pNumber > after ? S_OK : S_FALSE;
}

HRESULT FilterGraph::HoldFrame(std::uint64_t number) {
  VideoRenderer* renderer = Renderer();
  if (!renderer) return E_NOINTERFACE;
  renderer->HoldFrame(number);
  return S_OK;
}

// ---- IVideoWindow ------------------------------------------------------------------

VideoWindow* FilterGraph::Window() const {
  // The window belongs to the renderer, so it is looked up for each call and the pointer is not
  // kept.
  Filter* filter = FirstRenderer();
  return filter ? &filter->Renderer()->Window() : nullptr;
}

// Serves getters that return a plain value. Width and height may be unset in the window, so they
// go through GetWindowPosition instead.
HRESULT FilterGraph::WindowRead(std::int32_t* out, std::int32_t (VideoWindow::*get)() const) {
  if (!out) return E_POINTER;
  VideoWindow* window = Window();
  if (!window) return E_NOINTERFACE;
  *out = (window->*get)();
  return S_OK;
}

// Each setter passes its value on unchanged and reports S_OK once a renderer exists, whatever the
// window makes of the value.
#define TESSOMA_WINDOW_PUT(Method, Setter)               \
  HRESULT FilterGraph::Method(std::int32_t v) {          \
    VideoWindow* window = Window();                      \
    if (!window) return E_NOINTERFACE;                   \
    window->Setter(v);                                   \
    return S_OK;                                         \
  }
TESSOMA_WINDOW_PUT(put_AutoShow, SetAutoShow)
TESSOMA_WINDOW_PUT(put_Visible, SetVisible)
TESSOMA_WINDOW_PUT(put_FullScreenMode, SetFullScreenMode)
TESSOMA_WINDOW_PUT(put_WindowStyle, SetWindowStyle)
TESSOMA_WINDOW_PUT(put_Left, SetLeft)
TESSOMA_WINDOW_PUT(put_Top, SetTop)
TESSOMA_WINDOW_PUT(put_Width, SetWidth)
TESSOMA_WINDOW_PUT(put_Height, SetHeight)
#undef TESSOMA_WINDOW_PUT

HRESULT FilterGraph::get_AutoShow(std::int32_t* v) { return WindowRead(v, &VideoWindow::AutoShow); }
HRESULT FilterGraph::get_Visible(std::int32_t* v) { return WindowRead(v, &VideoWindow::Visible); }
HRESULT FilterGraph::get_FullScreenMode(std::int32_t* v) { return WindowRead(v, &VideoWindow::FullScreenMode); }
HRESULT FilterGraph::get_WindowStyle(std::int32_t* v) { return WindowRead(v, &VideoWindow::WindowStyle); }
HRESULT FilterGraph::get_Left(std::int32_t* v) { return WindowRead(v, &VideoWindow::Left); }
HRESULT FilterGraph::get_Top(std::int32_t* v) { return WindowRead(v, &VideoWindow::Top); }

// The owner is an OAHWND and not a std::int32_t, so this pair is written out instead of using the
// macro and WindowRead.
HRESULT FilterGraph::put_Owner(OAHWND v) {
  VideoWindow* window = Window();
  if (!window) return E_NOINTERFACE;
  window->SetOwner(v);
  return S_OK;
}

HRESULT FilterGraph::get_Owner(OAHWND* v) {
  if (!v) return E_POINTER;
  VideoWindow* window = Window();
  if (!window) return E_NOINTERFACE;
  *v = window->Owner();
  return S_OK;
}

// The locals only satisfy the null checks in GetWindowPosition, which also rejects a null v.
HRESULT FilterGraph::get_Width(std::int32_t* v) {
  std::int32_t left, top, height;
  return GetWindowPosition(&left, &top, v, &height);
}

HRESULT FilterGraph::get_Height(std::int32_t* v) {
  std::int32_t left, top, width;
  return GetWindowPosition(&left, &top, &width, v);
}

HRESULT FilterGraph::SetWindowPosition(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  VideoWindow* window = Window();
  if (!window) return E_NOINTERFACE;
  window->SetPosition(left, top, width, height);
  return S_OK;
}

// Width and height fall back separately: with only the width set to 800 and a 640x480 video, the
// result is 800x480. Unlike get_VideoWidth, this never pauses the graph to learn the size; before
// negotiation it uses a default VideoSize.
HRESULT FilterGraph::GetWindowPosition(std::int32_t* left, std::int32_t* top, std::int32_t* width,
                                       std::int32_t* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  Filter* filter = FirstRenderer();
  if (!filter) return E_NOINTERFACE;
  VideoWindow& window = filter->Renderer()->Window();
  // Until sized, the window has the video's own size.
  VideoSize video = filter->Renderer()->NegotiatedSize().value_or(VideoSize{});
  *left = window.Left();
  *top = window.Top();
  *width = window.Width().value_or(video.width);
  *height = window.Height().value_or(video.height);
  return S_OK;
}

// ---- IPersistStream ----------------------------------------------------------------

HRESULT FilterGraph::GetClassID(CLSID* pClassID) {
  if (!pClassID) return E_POINTER;
  *pClassID = CLSID_FilterGraph;
  return S_OK;
}

// S_FALSE is a success code too, so callers must compare with S_OK and not use SUCCEEDED.
HRESULT FilterGraph::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

// Replaces the whole graph. The old filters are gone before the stream is read, so a failed load
// leaves an empty graph and not the previous one.
HRESULT FilterGraph::Load(IStream* pStm) {
  if (!pStm) return E_POINTER;
  sizeHold_.Release();
  gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  RemoveAll();
  HRESULT hr = GraphArchive::Load(*this, *pStm);
  if (FAILED(hr)) RemoveAll();
  // Cleared last, because removing the old filters and adding the loaded ones both mark the graph
  // dirty.
  dirty_ = false;
  return hr;
}

HRESULT FilterGraph::Save(IStream* pStm, std::int32_t fClearDirty) {
  if (!pStm) return E_POINTER;
  HRESULT hr = GraphArchive::Save(*this, *pStm);
  // The graph stays dirty when saving fails or when the caller passes 0, as for writing a copy.
  if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
  return hr;
}

}  // namespace tessoma::dshow
