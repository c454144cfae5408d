// Building graphs: names in the graph, the two collections, pins and their links, files.
#include <algorithm>
#include <cstring>

#include <gst/gst.h>

#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

// Checks how a graph is built and read back, through the automation objects and the raw interfaces
// beneath them. Tests add filters from element factories or test cameras, connect or render their
// pins, and then compare the filter names in the collection, which also shows the helper filters
// that were inserted and in what order. Where the identity of a filter or pin matters, the object
// under the automation entry is fetched and compared. Test devices are declared before the graph,
// so they outlive it.
class dshowGraph : public DshowTest {
 protected:
  // Leaves the filter outside any graph, so that a test can pick its name or add it twice;
  // AddFactory would add it at once.
  static ComPtr<IBaseFilter> NewFilter(std::u16string_view factory) {
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(CoCreateInstance(FilterClassIdForFactory(factory), nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::kIID,
                               filter.put_void()),
              S_OK);
    return filter;
  }
  static std::u16string Name(IFilterInfo* f) { return ReadText([&](BSTR* b) { return f->get_Name(b); }); }
  static std::u16string Name(IPinInfo* p) { return ReadText([&](BSTR* b) { return p->get_Name(b); }); }
  static std::u16string Name(IRegFilterInfo* r) { return ReadText([&](BSTR* b) { return r->get_Name(b); }); }
  // IGraphBuilder takes IPin rather than the automation entry, and identity is compared on the pin
  // itself.
  static ComPtr<IPin> RawPin(IPinInfo* info) {
    ComPtr<IUnknown> pin;
    EXPECT_EQ(info->get_Pin(pin.put()), S_OK);
    return pin.As<IPin>();
  }
};

// One AddFilter call: S_OK goes with a name taken as asked, VFW_S_DUPLICATE_NAME with one that was
// given a suffix.
struct NamingCase {
  const char16_t* asked;  // null: the filter's own name
  const char16_t* given;
  HRESULT hr;
};

TEST_F(dshowGraph, AddFilterMakesNamesUniqueIgnoringCase) {
  // The rows share one graph, so their order matters. "CAM" meets "Cam", then finds 0001 taken by
  // "cam 0001" and becomes "CAM 0002". "Cam 0001" is itself taken and gets a suffix of its own,
  // "Cam 0001 0001", instead of counting up. Null and empty text both stand for the filter's own
  // name.
  const NamingCase cases[] = {
      {u"Cam", u"Cam", S_OK},
      {u"cam", u"cam 0001", VFW_S_DUPLICATE_NAME},
      {u"CAM", u"CAM 0002", VFW_S_DUPLICATE_NAME},
      {u"Cam 0001", u"Cam 0001 0001", VFW_S_DUPLICATE_NAME},
      {nullptr, u"Identity", S_OK},
      {u"", u"Identity 0001", VFW_S_DUPLICATE_NAME},
      {u"identity 0001", u"identity 0001 0001", VFW_S_DUPLICATE_NAME},
  };
  ComPtr<IMediaControl> graph = NewGraph();
  auto builder = graph.As<IGraphBuilder>();
  std::vector<std::u16string> expected;
  for (const NamingCase& c : cases) {
    ComPtr<IBaseFilter> filter = NewFilter(u"identity");
    EXPECT_EQ(builder->AddFilter(filter.get(), c.asked), c.hr) << ToUtf8(c.given);
    // QueryName hands over a string that the caller frees with CoTaskMemFree.
    char16_t* name = nullptr;
    ASSERT_EQ(filter->QueryName(&name), S_OK);
    EXPECT_EQ(std::u16string(name), c.given);
    CoTaskMemFree(name);
    expected.push_back(c.given);
  }
  // The collection keeps the order of adding and shows the names as given, suffixes included.
  EXPECT_EQ(FilterNames(graph.get()), expected);
}

TEST_F(dshowGraph, RemovedFilterFreesItsNameAndLeavesTheCollection) {
  ComPtr<IMediaControl> graph = NewGraph();
  auto builder = graph.As<IGraphBuilder>();
  ComPtr<IBaseFilter> a = NewFilter(u"identity"), b = NewFilter(u"identity");
  ASSERT_EQ(builder->AddFilter(a.get(), u"A"), S_OK);
  EXPECT_EQ(builder->AddFilter(a.get(), u"Again"), E_INVALIDARG);  // one graph, once
  ASSERT_EQ(builder->RemoveFilter(a.get()), S_OK);
  EXPECT_EQ(builder->RemoveFilter(a.get()), VFW_E_NOT_IN_GRAPH);
  // S_OK, not VFW_S_DUPLICATE_NAME: "a" would have collided with "A" had the removal not freed
  // that name.
  EXPECT_EQ(builder->AddFilter(b.get(), u"a"), S_OK);
  EXPECT_EQ(FilterNames(graph.get()), std::vector<std::u16string>{u"a"});

  ComPtr<IBaseFilter> found;
  // The lookup ignores case as well, so "A" finds the filter now called "a".
  EXPECT_EQ(builder->FindFilterByName(u"A", found.put()), S_OK);
  EXPECT_TRUE(SameObject(found.get(), b.get()));
  EXPECT_EQ(builder->FindFilterByName(u"B", found.put()), VFW_E_NOT_FOUND);
}

TEST_F(dshowGraph, FilterCollectionCountsItemsAndEnumeratesInOrder) {
  ComPtr<IMediaControl> graph = NewGraph();
  auto builder = graph.As<IGraphBuilder>();
  std::vector<ComPtr<IBaseFilter>> added;
  for (const char16_t* name : {u"First", u"Second", u"Third"}) {
    added.push_back(NewFilter(u"queue"));
    ASSERT_EQ(builder->AddFilter(added.back().get(), name), S_OK);
  }
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(graph->get_FilterCollection(unknown.put()), S_OK);
  auto collection = unknown.As<IAMCollection>();
  std::int32_t count = 0;
  ASSERT_EQ(collection->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  for (std::int32_t i = 0; i < count; ++i) {
    ComPtr<IUnknown> item;
    ASSERT_EQ(collection->Item(i, item.put()), S_OK);
    ComPtr<IUnknown> filter;
    ASSERT_EQ(item.As<IFilterInfo>()->get_Filter(filter.put()), S_OK);
    // The entry in the collection is a separate object from the filter, so the check goes through
    // get_Filter to the filter that was added.
    EXPECT_TRUE(SameObject(filter.get(), added[static_cast<std::size_t>(i)].get()));
  }
  // Valid indexes run from 0 to 2, so 3 is the first one past the end. A refused call must leave
  // the result null.
  for (std::int32_t outside : {-1, 3, 100}) {
    ComPtr<IUnknown> item;
    EXPECT_EQ(collection->Item(outside, item.put()), E_INVALIDARG);
    EXPECT_FALSE(item);
  }

  ComPtr<IUnknown> e;
  ASSERT_EQ(collection->get__NewEnum(e.put()), S_OK);
  auto walker = e.As<IEnumVARIANT>();
  VARIANT two[2];
  std::uint32_t fetched = 0;
  // Skipping "First" leaves exactly two items, so asking for two still answers S_OK and puts
  // "Third" into two[1].
  EXPECT_EQ(walker->Skip(1), S_OK);
  EXPECT_EQ(walker->Next(2, two, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  // Adopt takes over the reference held in the VARIANT, so two[1] must not be cleared as well;
  // two[0] still has its own to release.
  EXPECT_EQ(Name(ComPtr<IUnknown>::Adopt(two[1].punkVal).As<IFilterInfo>().get()), u"Third");
  VariantClear(&two[0]);
  ComPtr<IEnumVARIANT> copy;
  ASSERT_EQ(walker->Clone(copy.put()), S_OK);
  EXPECT_EQ(copy->Next(1, two, &fetched), S_FALSE);  // the clone is at the end as well
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(walker->Reset(), S_OK);
  EXPECT_EQ(FilterNames(graph.get()), (std::vector<std::u16string>{u"First", u"Second", u"Third"}));
}

TEST_F(dshowGraph, RegisteredFiltersAreSortedFactoriesThatJoinTheGraph) {
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(graph->get_RegFilterCollection(unknown.put()), S_OK);
  std::vector<ComPtr<IRegFilterInfo>> registered = CollectionItems<IRegFilterInfo>(unknown.get());
  // A loose lower bound, since the number of factories depends on the plugins installed.
  ASSERT_GT(registered.size(), 50u);
  std::vector<std::u16string> names;
  // names[i] belongs to registered[i]; the position of a name found below picks the entry to use.
  for (auto& r : registered) names.push_back(Name(r.get()));
  // The order is checked on UTF-8, which sorts by code point. UTF-16 units would put characters
  // beyond U+FFFF before those from U+E000 on.
  std::vector<std::string> utf8;
  for (auto& n : names) utf8.push_back(ToUtf8(n));
  EXPECT_TRUE(std::is_sorted(utf8.begin(), utf8.end()));
  for (const char16_t* wanted : {u"Video Renderer", u"Video test source", u"File Sink", u"Video colorspace converter"})
    EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << ToUtf8(wanted);

  // Filter() makes an instance, adds it under the long name and answers its entry.
  auto renderer = registered[static_cast<std::size_t>(
      std::find(names.begin(), names.end(), u"Video Renderer") - names.begin())];
  // The second instance gets a suffix, yet Filter() answers plain S_OK for it, unlike AddFilter.
  for (const char16_t* expected : {u"Video Renderer", u"Video Renderer 0001"}) {
    ComPtr<IUnknown> made;
    ASSERT_EQ(renderer->Filter(made.put()), S_OK);
    auto info = made.As<IFilterInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(Name(info.get()), expected);
    EXPECT_EQ(Name(PinNamed(info.get(), u"Input").get()), u"Input");
  }
  EXPECT_EQ(FilterNames(graph.get()), (std::vector<std::u16string>{u"Video Renderer", u"Video Renderer 0001"}));
}

TEST_F(dshowGraph, CapturePinBeforeAndAfterRender) {
  // With these devices in place, AddCamera's default index 0 picks "Cam".
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{.name = u"Cam"}});
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> camera = AddCamera(graph.get());
  auto pins = Pins(camera.get());
  ASSERT_EQ(pins.size(), 1u);
  ComPtr<IPinInfo> capture = pins[0];
  EXPECT_EQ(Name(capture.get()), u"Capture");
  EXPECT_EQ(ReadText([&](BSTR* b) { return capture->get_PinID(b); }), u"Capture");
  std::int32_t direction = -1;
  EXPECT_EQ(capture->get_Direction(&direction), S_OK);
  // 1 is an output pin and 0 an input pin, as in PINDIR.
  EXPECT_EQ(direction, 1);
  ComPtr<IUnknown> none;
  // The automation entry and the raw pin below must report the missing link with the same code.
  EXPECT_EQ(capture->get_ConnectedTo(none.put()), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(capture->get_ConnectionMediaType(none.put()), VFW_E_NOT_CONNECTED);
  ComPtr<IPin> raw;
  EXPECT_EQ(RawPin(capture.get())->ConnectedTo(raw.put()), VFW_E_NOT_CONNECTED);

  ASSERT_EQ(capture->Render(), S_OK);
  // Rendering linked the pin, so a second Render has no free output to work from.
  EXPECT_EQ(capture->Render(), VFW_E_ALREADY_CONNECTED);
  ComPtr<IUnknown> peerUnknown;
  ASSERT_EQ(capture->get_ConnectedTo(peerUnknown.put()), S_OK);
  auto peer = peerUnknown.As<IPinInfo>();
  EXPECT_EQ(Name(peer.get()), u"Input");
  EXPECT_EQ(peer->get_Direction(&direction), S_OK);
  EXPECT_EQ(direction, 0);
  ComPtr<IUnknown> peerFilter;
  ASSERT_EQ(peer->get_FilterInfo(peerFilter.put()), S_OK);
  EXPECT_EQ(Name(peerFilter.As<IFilterInfo>().get()), u"Video Renderer");
  // The same pins, seen from either side.
  ComPtr<IPin> back;
  ASSERT_EQ(RawPin(peer.get())->ConnectedTo(back.put()), S_OK);
  EXPECT_TRUE(SameObject(back.get(), RawPin(capture.get()).get()));

  ComPtr<IUnknown> type;
  ASSERT_EQ(capture->get_ConnectionMediaType(type.put()), S_OK);
  auto media = type.As<IMediaTypeInfo>();
  // The major type is the same one RenderDecodesWhatArrivesEncoded expects for JPEG; only the
  // subtype tells the two formats apart.
  EXPECT_EQ(ReadText([&](BSTR* b) { return media->get_Type(b); }), u"{73646976-0000-0010-8000-00AA00389B71}");
  EXPECT_EQ(ReadText([&](BSTR* b) { return media->get_Subtype(b); }), u"{32595559-0000-0010-8000-00AA00389B71}");
  EXPECT_EQ(FilterNames(graph.get()), (std::vector<std::u16string>{u"Cam", u"Video Renderer"}));
}

TEST_F(dshowGraph, ElementPinsReadAsInputAndOutput) {
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> identity = AddFactory(graph.get(), u"identity");
  auto pins = Pins(identity.get());
  ASSERT_EQ(pins.size(), 2u);
  // A pin has two texts: the name shown to the user and the identifier, which for these pins is
  // the element's pad name.
  struct Expected {
    const char16_t* name;
    const char16_t* id;
    std::int32_t direction;
  } expected[] = {{u"Input", u"sink", 0}, {u"Output", u"src", 1}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Name(pins[i].get()), expected[i].name);
    EXPECT_EQ(ReadText([&](BSTR* b) { return pins[i]->get_PinID(b); }), expected[i].id);
    std::int32_t direction = -1;
    EXPECT_EQ(pins[i]->get_Direction(&direction), S_OK);
    EXPECT_EQ(direction, expected[i].direction);
    // FindPin goes by the identifier, "sink" or "src", not by the shown name. Comparing the raw
    // pins makes the check hold even if it answers a different entry object.
    Bstr id(expected[i].id);
    ComPtr<IUnknown> found;
    ASSERT_EQ(identity->FindPin(id.get(), found.put()), S_OK);
    EXPECT_TRUE(SameObject(RawPin(found.As<IPinInfo>().get()).get(), RawPin(pins[i].get()).get()));
  }
  Bstr missing(u"Capture");
  ComPtr<IUnknown> none;
  EXPECT_EQ(identity->FindPin(missing.get(), none.put()), VFW_E_NOT_FOUND);
}

TEST_F(dshowGraph, ConnectDirectRefusesWhatDoesNotFitWithProperCodes) {
  ComPtr<IMediaControl> graph = NewGraph();
  auto audio = AddFactory(graph.get(), u"audiotestsrc");
  auto video = AddFactory(graph.get(), u"videoconvert");
  auto sink = AddFactory(graph.get(), u"fakesink");
  ComPtr<IPinInfo> audioOut = PinNamed(audio.get(), u"Output");
  ComPtr<IPinInfo> videoIn = PinNamed(video.get(), u"Input"), videoOut = PinNamed(video.get(), u"Output");
  ComPtr<IPinInfo> sinkIn = PinNamed(sink.get(), u"Input");
  // Each refusal has its own cause: sound offered to a video converter, a connection started from
  // an input pin, and, once the sink has been linked to the tone, a second link to that same
  // input. The successful link therefore has to come before the last refusal.
  EXPECT_EQ(audioOut->ConnectDirect(ComPtr<IUnknown>(videoIn).get()), VFW_E_NO_ACCEPTABLE_TYPES);
  EXPECT_EQ(videoIn->ConnectDirect(ComPtr<IUnknown>(audioOut).get()), VFW_E_INVALID_DIRECTION);
  EXPECT_EQ(audioOut->ConnectDirect(ComPtr<IUnknown>(sinkIn).get()), S_OK);
  EXPECT_EQ(videoOut->ConnectDirect(ComPtr<IUnknown>(sinkIn).get()), VFW_E_ALREADY_CONNECTED);

  ComPtr<IMediaControl> other = NewGraph();
  auto stranger = AddFactory(other.get(), u"fakesink");
  auto builder = graph.As<IGraphBuilder>();
  // videoOut is still free, so the refusal can only come from the other pin, which belongs to
  // another graph.
  EXPECT_EQ(builder->ConnectDirect(RawPin(videoOut.get()).get(), RawPin(PinNamed(stranger.get(), u"Input").get()).get(),
                                   nullptr),
            VFW_E_NOT_IN_GRAPH);

  // Disconnecting from the input side undoes the whole link, as the last check sees on the output.
  // A second call finds nothing to undo, which is S_FALSE and not an error.
  EXPECT_EQ(builder->Disconnect(RawPin(sinkIn.get()).get()), S_OK);
  EXPECT_EQ(builder->Disconnect(RawPin(sinkIn.get()).get()), S_FALSE);
  ComPtr<IUnknown> none;
  EXPECT_EQ(audioOut->get_ConnectedTo(none.put()), VFW_E_NOT_CONNECTED);
}

TEST_F(dshowGraph, ConnectAddsConvertersWhereFormatsDisagree) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{.name = u"Cam"}});
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IPinInfo> capture = PinNamed(AddCamera(graph.get()).get(), u"Capture");
  ComPtr<IPinInfo> png = PinNamed(AddFactory(graph.get(), u"pngenc").get(), u"Input");  // RGB only, no YUY2
  // ConnectDirect only tries the two pins as they are. It fails without touching the graph, while
  // Connect below may put filters in between.
  EXPECT_EQ(capture->ConnectDirect(ComPtr<IUnknown>(png).get()), VFW_E_NO_ACCEPTABLE_TYPES);
  EXPECT_EQ(FilterNames(graph.get()), (std::vector<std::u16string>{u"Cam", u"PNG image encoder"}));
  ASSERT_EQ(capture->Connect(ComPtr<IUnknown>(png).get()), S_OK);
  EXPECT_EQ(FilterNames(graph.get()), (std::vector<std::u16string>{u"Cam", u"PNG image encoder",
                                                                    u"Video colorspace converter", u"Video scaler"}));
  ComPtr<IUnknown> peer;
  // Walking back from the encoder meets the scaler, so the chain runs camera, colorspace
  // converter, scaler, encoder.
  ASSERT_EQ(png->get_ConnectedTo(peer.put()), S_OK);
  ComPtr<IUnknown> filter;
  ASSERT_EQ(peer.As<IPinInfo>()->get_FilterInfo(filter.put()), S_OK);
  EXPECT_EQ(Name(filter.As<IFilterInfo>().get()), u"Video scaler");
}

TEST_F(dshowGraph, RenderDecodesWhatArrivesEncoded) {
  ComPtr<IMediaControl> graph = NewGraph();
  auto source = AddFactory(graph.get(), u"videotestsrc");
  auto encoder = AddFactory(graph.get(), u"jpegenc");
  ASSERT_EQ(PinNamed(source.get(), u"Output")->ConnectDirect(ComPtr<IUnknown>(PinNamed(encoder.get(), u"Input")).get()),
            S_OK);
  ComPtr<IPinInfo> jpeg = PinNamed(encoder.get(), u"Output");
  ASSERT_EQ(jpeg->Render(), S_OK);
  // Only the decoder and the renderer were added; this chain needed no converter.
  EXPECT_EQ(FilterNames(graph.get()), (std::vector<std::u16string>{u"Video test source", u"JPEG image encoder",
                                                                    u"JPEG image decoder", u"Video Renderer"}));
  ComPtr<IUnknown> type;
  ASSERT_EQ(jpeg->get_ConnectionMediaType(type.put()), S_OK);
  auto media = type.As<IMediaTypeInfo>();
  EXPECT_EQ(ReadText([&](BSTR* b) { return media->get_Type(b); }), u"{73646976-0000-0010-8000-00AA00389B71}");
  EXPECT_EQ(ReadText([&](BSTR* b) { return media->get_Subtype(b); }), u"{47504A4D-0000-0010-8000-00AA00389B71}");

  // Frames really pass the decoder.
  EXPECT_TRUE(SUCCEEDED(graph->Pause()));
  OAFilterState state = -1;
  // A timeout of -1 waits without limit, so the pause is complete and a frame is there to be read.
  ASSERT_EQ(graph->GetState(-1, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
  std::int32_t size = 0;
  // A null buffer asks only for the size that the image needs.
  EXPECT_EQ(graph.As<IBasicVideo2>()->GetCurrentImage(&size, nullptr), S_OK);
  // 40 bytes of header and 320 x 240 pixels of 4 bytes: 40 + 307200 = 307240.
  EXPECT_EQ(size, 40 + 320 * 240 * 4);
  EXPECT_EQ(graph->Stop(), S_OK);
}

TEST_F(dshowGraph, RenderOfSoundAddsConvertersAndASoundOutput) {
  ComPtr<IMediaControl> graph = NewGraph();
  auto tone = AddFactory(graph.get(), u"audiotestsrc");
  ASSERT_EQ(PinNamed(tone.get(), u"Output")->Render(), S_OK);
  EXPECT_EQ(FilterNames(graph.get()), (std::vector<std::u16string>{u"Audio test source", u"Audio converter",
                                                                    u"Audio resampler", u"Auto audio sink"}));
  // No video renderer came with it.
  std::int32_t width = 0;
  // The graph still offers IBasicVideo2 without a video renderer; it is the call on it that
  // answers E_NOINTERFACE.
  EXPECT_EQ(graph.As<IBasicVideo2>()->get_VideoWidth(&width), E_NOINTERFACE);
}

TEST_F(dshowGraph, RenderOfWhatNoRendererTakesAddsNothing) {
  ComPtr<IMediaControl> graph = NewGraph();
  auto sink = AddFactory(graph.get(), u"fakesink");
  ComPtr<IPinInfo> input = PinNamed(sink.get(), u"Input");
  // The direction is judged first: an input cannot be rendered, whatever it accepts. The parser
  // below has a proper output, but nothing that can show its text.
  EXPECT_EQ(input->Render(), VFW_E_INVALID_DIRECTION);
  auto subtitles = AddFactory(graph.get(), u"subparse");  // text only
  EXPECT_EQ(PinNamed(subtitles.get(), u"Output")->Render(), VFW_E_CANNOT_RENDER);
  // The failed attempt must leave no helper filters behind, so only the two added by hand remain.
  EXPECT_EQ(FilterNames(graph.get()), (std::vector<std::u16string>{u"Fake Sink", u"Subtitle parser"}));
}

TEST_F(dshowGraph, FileSourcesAndSinksNameTheirFile) {
  ComPtr<IMediaControl> graph = NewGraph();
  auto source = AddFactory(graph.get(), u"filesrc");
  auto sink = AddFactory(graph.get(), u"filesink");
  auto plain = AddFactory(graph.get(), u"identity");
  std::int32_t isSource = 0;
  EXPECT_EQ(source->get_IsFileSource(&isSource), S_OK);
  // True is -1 here, the OLE automation boolean, not 1.
  EXPECT_EQ(isSource, -1);
  EXPECT_EQ(sink->get_IsFileSource(&isSource), S_OK);
  EXPECT_EQ(isSource, 0);
  EXPECT_EQ(plain->get_IsFileSource(&isSource), S_OK);
  EXPECT_EQ(isSource, 0);

  Bstr path(u"/tmp/tessoma-in.avi");
  EXPECT_EQ(source->put_Filename(path.get()), S_OK);
  EXPECT_EQ(ReadText([&](BSTR* b) { return source->get_Filename(b); }), u"/tmp/tessoma-in.avi");
  Bstr ignored;
  // A filter without a file has no name to give and says so with a failure, not with empty text.
  EXPECT_EQ(plain->get_Filename(ignored.put()), E_NOINTERFACE);

  // The sink as the graph tools reach it: IFileSinkFilter on its filter object.
  ComPtr<IUnknown> filter;
  ASSERT_EQ(sink->get_Filter(filter.put()), S_OK);
  auto fileSink = filter.As<IFileSinkFilter>();
  ASSERT_TRUE(fileSink);
  // Starts out non-null, so that the null checked below is known to have been written by
  // GetCurFile. The value is never dereferenced.
  char16_t* current = reinterpret_cast<char16_t*>(1);
  EXPECT_EQ(fileSink->GetCurFile(&current, nullptr), S_OK);
  EXPECT_EQ(current, nullptr);  // no name yet
  EXPECT_EQ(fileSink->SetFileName(u"/tmp/tessoma-out.avi", nullptr), S_OK);
  ASSERT_EQ(fileSink->GetCurFile(&current, nullptr), S_OK);
  EXPECT_EQ(std::u16string(current), u"/tmp/tessoma-out.avi");
  CoTaskMemFree(current);

  // The interfaces follow the filter's role: a plain filter has no sink interface, and a source
  // has the source interface but not the sink one.
  ComPtr<IUnknown> others;
  ASSERT_EQ(plain->get_Filter(others.put()), S_OK);
  EXPECT_FALSE(others.As<IFileSinkFilter>());
  ASSERT_EQ(source->get_Filter(others.put()), S_OK);
  EXPECT_FALSE(others.As<IFileSinkFilter>());
  EXPECT_TRUE(others.As<IFileSourceFilter>());
}

TEST_F(dshowGraph, FactoryClassIdsAreStableAndCreateTheirFilter) {
  // Saved registry views and graphs rely on the identifiers staying what they were.
  EXPECT_EQ(StringFromGUID(FilterClassIdForFactory(u"identity")), u"{14746945-1242-5DE9-96C6-1959EDBAA392}");
  for (const char16_t* factory : {u"identity", u"queue", u"tessomavideorenderer"}) {
    const CLSID clsid = FilterClassIdForFactory(factory);
    // The top four bits of Data3 hold the UUID version, and 5 is the name-based kind: for the
    // identifier above, 0x5DE9 >> 12 = 5.
    EXPECT_EQ(clsid.Data3 >> 12, 5) << "a name-based identifier";
    ComPtr<IBaseFilter> filter = NewFilter(factory);
    ASSERT_TRUE(filter);
    CLSID reported;
    EXPECT_EQ(filter->GetClassID(&reported), S_OK);
    EXPECT_EQ(reported, clsid);
  }
  // Factory names count with their case, unlike the names of filters in a graph.
  EXPECT_NE(FilterClassIdForFactory(u"identity"), FilterClassIdForFactory(u"Identity"));
  ComPtr<IBaseFilter> none;
  // An identifier comes back even for a name that no element has; the creation is what fails.
  EXPECT_EQ(CoCreateInstance(FilterClassIdForFactory(u"no-such-element"), nullptr, CLSCTX_INPROC_SERVER,
                             IBaseFilter::kIID, none.put_void()),
            REGDB_E_CLASSNOTREG);
}

TEST_F(dshowGraph, OneObjectAnswersEveryViewOfTheGraph) {
  ComPtr<IMediaControl> graph = NewGraph();
  // COM identity: every interface of one object must lead to the same IUnknown, which is what the
  // comparisons rest on.
  ComPtr<IUnknown> identity = graph.As<IUnknown>();
  EXPECT_TRUE(SameObject(graph.As<IGraphBuilder>().get(), identity.get()));
  EXPECT_TRUE(SameObject(graph.As<IBasicVideo2>().get(), identity.get()));
  EXPECT_TRUE(SameObject(graph.As<IVideoWindow>().get(), identity.get()));
  EXPECT_TRUE(SameObject(graph.As<IPersistStream>().get(), identity.get()));
  HRESULT hr = S_OK;
  // An interface the graph lacks gives a null pointer, with the reason in hr.
  EXPECT_FALSE(graph.As<IPropertyBag>(&hr));
  EXPECT_EQ(hr, E_NOINTERFACE);
}

TEST_F(dshowGraph, FreeRequestPinsLeaveTheClassesTemplatesAsTheyWere) {
  // The WebM muxer's class holds some of its request templates floating; a filter listing its
  // free pins and going away must neither take nor drop the class's own reference.
  ComPtr<IMediaControl> probe = NewGraph();
  // Creating the element registers its type; g_type_from_name finds only types that are already
  // registered.
  ASSERT_TRUE(AddFactory(probe.get(), u"webmmux"));
  // Released before counting, so the probe's own use of the templates does not show in the
  // numbers.
  probe = nullptr;
  const GType type = g_type_from_name("GstWebMMux");
  ASSERT_NE(type, G_TYPE_INVALID);
  // This reference keeps the class and its templates alive until g_type_class_unref at the end.
  // Seen stores bare pointers and relies on it.
  auto* klass = static_cast<GstElementClass*>(g_type_class_ref(type));
  struct Seen {
    GstPadTemplate* templ;
    int refs;
    bool floating;
  };
  std::vector<Seen> before;
  for (GList* l = gst_element_class_get_pad_template_list(klass); l; l = l->next) {
    auto* templ = GST_PAD_TEMPLATE(l->data);
    before.push_back({templ, GST_OBJECT_REFCOUNT_VALUE(templ), g_object_is_floating(templ) != FALSE});
  }
  // Several rounds, so that a reference taken or dropped in each one adds up instead of passing
  // for a single event.
  for (int round = 0; round < 3; ++round) {
    ComPtr<IMediaControl> graph = NewGraph();
    auto muxer = AddFactory(graph.get(), u"webmmux");
    ASSERT_TRUE(muxer);
    // Listing the pins is the step under test, since it goes through the request templates; the
    // graph and filter then go away at the end of the round.
    EXPECT_FALSE(Pins(muxer.get()).empty());
  }
  for (const Seen& s : before) {
    EXPECT_EQ(GST_OBJECT_REFCOUNT_VALUE(s.templ), s.refs) << GST_PAD_TEMPLATE_NAME_TEMPLATE(s.templ);
    EXPECT_EQ(g_object_is_floating(s.templ) != FALSE, s.floating) << GST_PAD_TEMPLATE_NAME_TEMPLATE(s.templ);
  }
  g_type_class_unref(klass);
}

}  // namespace
}  // namespace tessoma::testing
