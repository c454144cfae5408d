// Saving a graph into a stream and loading it into a fresh graph manager.
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

// Saves graphs into memory streams, loads them into fresh graph managers and compares filters,
// names, links and settings. Streams come either from Save or from GraphStream, which builds the
// bytes by hand so that versions, lengths and lines can be chosen freely. Loading always goes
// through LoadInto, which rewinds first because writing leaves the position at the end. Links
// turns the connections into text, so two graphs can be compared as lists. Refused streams are
// expected to leave the graph empty, and the dirty flag is followed across saves, loads and
// changes.
class dshowPersist : public DshowTest {
 protected:
  // Gives each test an empty stream; tests that need one per case call MakeStream themselves.
  void SetUp() override {
    stream_ = MakeStream();
  }
  static ComPtr<IStream> MakeStream() {
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnMemory(stream.put()), S_OK);
    return stream;
  }
  static void Rewind(IStream* s) { EXPECT_EQ(s->Seek(0, STREAM_SEEK_SET, nullptr), S_OK); }
  // Hands the result back unchecked, since many tests expect a particular failure.
  static HRESULT LoadInto(IMediaControl* graph, IStream* s) {
    Rewind(s);
    return ComPtr<IMediaControl>(graph).As<IPersistStream>()->Load(s);
  }
  // "filter:pin -> filter:pin" for every output pin that is connected.
  static std::vector<std::string> Links(IMediaControl* graph) {
    std::vector<std::string> links;
    for (auto& f : Filters(graph)) {
      for (auto& p : Pins(f.get())) {
        ComPtr<IUnknown> peer;
        std::int32_t direction = 0;
        // Only outputs are followed, so each link is listed once, from its source side;
        // unconnected pins are skipped by the failing get_ConnectedTo.
        if (p->get_Direction(&direction) != S_OK || direction != 1 || p->get_ConnectedTo(peer.put()) != S_OK) continue;
        auto other = peer.As<IPinInfo>();
        ComPtr<IUnknown> otherFilter;
        EXPECT_EQ(other->get_FilterInfo(otherFilter.put()), S_OK);
        links.push_back(ToUtf8(ReadText([&](BSTR* b) { return f->get_Name(b); }) + u":" +
                               ReadText([&](BSTR* b) { return p->get_Name(b); }) + u" -> " +
                               ReadText([&](BSTR* b) { return otherFilter.As<IFilterInfo>()->get_Name(b); }) + u":" +
                               ReadText([&](BSTR* b) { return other->get_Name(b); })));
      }
    }
    return links;
  }

  ComPtr<IStream> stream_;
};

// A graph stream of this version holding the payload's lines.
std::vector<std::uint8_t> GraphStream(const std::string& payload, std::uint32_t version = 2) {
  // The magic takes 12 bytes, the version bytes 12 to 15 and the payload length bytes 16 to 19,
  // with the payload from byte 20. The tests that patch single bytes rely on these offsets.
  std::string bytes = "TessomaGraph";
  // Both numbers are written low byte first: version 2 becomes 02 00 00 00.
  for (std::uint32_t v : {version, static_cast<std::uint32_t>(payload.size())})
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
  bytes += payload;
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TEST_F(dshowPersist, RoundTripRebuildsFiltersNamesSettingsAndLinks) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{.name = u"Cam"}});
  ComPtr<IMediaControl> graph = NewGraph();
  ASSERT_EQ(PinNamed(AddCamera(graph.get()).get(), u"Capture")->Render(), S_OK);
  auto source = AddFactory(graph.get(), u"filesrc");
  // The tab matters most, because tabs also separate the fields of a line in the stream.
  Bstr path(u"/tmp/tessoma \"saved\"\tgraph\u00e9.avi");  // text that needs escaping
  ASSERT_EQ(source->put_Filename(path.get()), S_OK);
  auto tee = AddFactory(graph.get(), u"tee");
  auto sink = AddFactory(graph.get(), u"fakesink");
  ASSERT_EQ(PinNamed(source.get(), u"Output")->ConnectDirect(ComPtr<IUnknown>(PinNamed(tee.get(), u"Input")).get()),
            S_OK);
  // The tee's free output is requested when it is linked.
  ASSERT_EQ(PinNamed(tee.get(), u"Output 0")->ConnectDirect(ComPtr<IUnknown>(PinNamed(sink.get(), u"Input")).get()),
            S_OK);
  auto persist = graph.As<IPersistStream>();
  EXPECT_EQ(persist->IsDirty(), S_OK);
  // OATRUE asks Save to clear the dirty flag, which the next check sees.
  ASSERT_EQ(persist->Save(stream_.get(), OATRUE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);

  ComPtr<IMediaControl> loaded = NewGraph();
  ASSERT_EQ(LoadInto(loaded.get(), stream_.get()), S_OK);
  EXPECT_EQ(FilterNames(loaded.get()), FilterNames(graph.get()));
  // The links follow the order of the filters in the graph, so the loaded graph must keep that
  // order too.
  EXPECT_EQ(Links(loaded.get()), (std::vector<std::string>{"Cam:Capture -> Video Renderer:Input",
                                                           "File Source:Output -> Tee pipe fitting:Input",
                                                           "Tee pipe fitting:Output 0 -> Fake Sink:Input"}));
  EXPECT_EQ(Links(loaded.get()), Links(graph.get()));
  // The file name has to come back exactly, quotes, tab and accented letter included.
  EXPECT_EQ(ReadText([&](BSTR* b) { return FilterNamed(loaded.get(), u"File Source")->get_Filename(b); }),
            path.str());
  // A graph just loaded matches its stream and counts as unchanged.
  EXPECT_EQ(loaded.As<IPersistStream>()->IsDirty(), S_FALSE);
}

TEST_F(dshowPersist, LoadedCameraGraphRuns) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{.name = u"Cam", .width = 320, .height = 240}});
  ComPtr<IMediaControl> graph = NewGraph();
  ASSERT_EQ(PinNamed(AddCamera(graph.get()).get(), u"Capture")->Render(), S_OK);
  ASSERT_EQ(graph.As<IPersistStream>()->Save(stream_.get(), OATRUE), S_OK);
  ComPtr<IMediaControl> loaded = NewGraph();
  ASSERT_EQ(LoadInto(loaded.get(), stream_.get()), S_OK);
  EXPECT_TRUE(SUCCEEDED(loaded->Run()));
  // Run may answer before the graph has settled, so the picture is read only after the running
  // state is reached.
  EXPECT_EQ(WaitForState(loaded.get(), State_Running), S_OK);
  std::int32_t width = 0, size = 0;
  EXPECT_EQ(loaded.As<IBasicVideo2>()->get_VideoWidth(&width), S_OK);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(loaded.As<IBasicVideo2>()->GetCurrentImage(&size, nullptr), S_OK);
  EXPECT_EQ(size, 40 + 320 * 240 * 4);
}

TEST_F(dshowPersist, LoadReplacesWhatTheGraphHeld) {
  ComPtr<IMediaControl> saved = NewGraph();
  AddFactory(saved.get(), u"identity");
  ASSERT_EQ(saved.As<IPersistStream>()->Save(stream_.get(), OAFALSE), S_OK);
  EXPECT_EQ(saved.As<IPersistStream>()->IsDirty(), S_OK);  // not cleared when not asked

  ComPtr<IMediaControl> graph = NewGraph();
  AddFactory(graph.get(), u"queue");
  ASSERT_EQ(LoadInto(graph.get(), stream_.get()), S_OK);
  // The queue added before the load is gone: loading replaces the contents and does not merge.
  EXPECT_EQ(FilterNames(graph.get()), std::vector<std::u16string>{u"Identity"});
}

TEST_F(dshowPersist, StreamsThatAreNotGraphsAreRefused) {
  ComPtr<IMediaControl> source = NewGraph();
  AddFactory(source.get(), u"identity");
  ASSERT_EQ(source.As<IPersistStream>()->Save(stream_.get(), OATRUE), S_OK);
  std::uint64_t end = 0;
  // Seeking to the end yields the stream's size, which is used to read back all the bytes. This
  // valid stream is the base that the cases below damage one spot at a time.
  ASSERT_EQ(stream_->Seek(0, STREAM_SEEK_END, &end), S_OK);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
  Rewind(stream_.get());
  ASSERT_EQ(stream_->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr), S_OK);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    HRESULT hr;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, VFW_E_INVALID_FILE_FORMAT});
  auto wrongMagic = bytes;
  wrongMagic[0] = 'X';
  cases.push_back({"magic", wrongMagic, VFW_E_INVALID_FILE_FORMAT});
  auto newer = bytes;
  // Byte 12 is the low byte of the version. Versions 1 and 2 are loaded elsewhere in these tests,
  // so 3 and 0 are the nearest values on either side.
  newer[12] = 3;
  cases.push_back({"newer version", newer, VFW_E_INVALID_FILE_VERSION});
  auto none = bytes;
  none[12] = 0;
  cases.push_back({"version 0", none, VFW_E_INVALID_FILE_VERSION});
  // A length within the limit that the stream does not hold; and one past the limit.
  auto claims = bytes;
  // Low byte first, this is 0x04000000 = 67108864 bytes. Setting byte 16 to 1 below makes it
  // 67108865, one byte past the limit.
  claims[16] = 0, claims[17] = 0, claims[18] = 0, claims[19] = 0x04;  // 64 MiB
  cases.push_back({"declares 64 MiB", claims, VFW_E_INVALID_FILE_FORMAT});
  auto tooMuch = claims;
  tooMuch[16] = 1;
  cases.push_back({"past the limit", tooMuch, VFW_E_INVALID_FILE_FORMAT});
  // The header still declares the full length, so the payload ends three bytes early.
  cases.push_back({"truncated", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 3), VFW_E_INVALID_FILE_FORMAT});
  std::string junk = "TessomaGraph";
  // The explicit length 8 is needed because the bytes contain zeros, at which a plain C string
  // would end. They say version 1 and a payload of 6 bytes, the size of "bogus\n", so the header
  // is valid and only the line is wrong.
  junk += std::string("\x01\0\0\0\x06\0\0\0", 8) + "bogus\n";
  cases.push_back({"line", std::vector<std::uint8_t>(junk.begin(), junk.end()), VFW_E_INVALID_FILE_FORMAT});
  for (const Case& c : cases) {
    ComPtr<IStream> s = MakeStream();
    // The empty case leaves its stream without any write.
    if (!c.bytes.empty()) {
      ASSERT_EQ(s->Write(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), nullptr), S_OK);
    }
    ComPtr<IMediaControl> graph = NewGraph();
    EXPECT_EQ(LoadInto(graph.get(), s.get()), c.hr) << c.what;
    // A refused load must not leave half a graph behind.
    EXPECT_TRUE(FilterNames(graph.get()).empty()) << c.what;
  }
}

TEST_F(dshowPersist, DeviceThatIsGoneFailsTheLoad) {
  {
    // The device exists only inside this block, so by the time of the load it is gone and only
    // "Someone Else" is present.
    ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{.name = u"Unplugged Later"}});
    ComPtr<IMediaControl> graph = NewGraph();
    AddCamera(graph.get());
    ASSERT_EQ(graph.As<IPersistStream>()->Save(stream_.get(), OATRUE), S_OK);
  }
  ScopedDevicesForTesting other(CLSID_VideoInputDeviceCategory, {{.name = u"Someone Else"}});
  ComPtr<IMediaControl> graph = NewGraph();
  EXPECT_EQ(LoadInto(graph.get(), stream_.get()), VFW_E_NOT_FOUND);
  EXPECT_TRUE(FilterNames(graph.get()).empty());
}

TEST_F(dshowPersist, OfTwoCamerasOfOneNameTheSavedOneComesBack) {
  // Told apart by their pins: the second one has a still pin too.
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory,
                                  {{.name = u"Twin"}, {.name = u"Twin", .outputPins = {u"Capture", u"Still"}}});
  // Camera 0 has one pin and camera 1 has two, so the pin count is index + 1 and tells which twin
  // is in the graph. A load going by name alone would find the first twin and show one pin where
  // two are expected for index 1.
  for (std::size_t index : {1u, 0u}) {
    ComPtr<IMediaControl> graph = NewGraph();
    ASSERT_EQ(Pins(AddCamera(graph.get(), index).get()).size(), index + 1);
    ComPtr<IStream> s = MakeStream();
    ASSERT_EQ(graph.As<IPersistStream>()->Save(s.get(), OATRUE), S_OK);
    ComPtr<IMediaControl> loaded = NewGraph();
    ASSERT_EQ(LoadInto(loaded.get(), s.get()), S_OK);
    ASSERT_EQ(FilterNames(loaded.get()), std::vector<std::u16string>{u"Twin"});
    EXPECT_EQ(Pins(Filters(loaded.get())[0].get()).size(), index + 1) << "saved camera " << index;
  }
}

TEST_F(dshowPersist, OlderFilesAndMovedDevicesFindTheFirstCameraOfTheName) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory,
                                  {{.name = u"Other"}, {.name = u"Twin", .outputPins = {u"Capture", u"Still"}},
                                   {.name = u"Twin"}});
  const std::string category = "{860BB310-5D01-11D0-BD3B-00A0C911CE86}";
  // The lines are written by hand. Version 1 ends with the device's name, while version 2 adds its
  // display name, here one that matches no device, so both cases have to fall back to the name.
  struct Case {
    const char* what;
    std::uint32_t version;
    std::string line;
  } cases[] = {
      {"version 1, no display name", 1, "device\t0\tTwin\t" + category + "\tTwin\n"},
      {"a display name no device has", 2, "device\t0\tTwin\t" + category + "\tTwin\t@device:gone\n"},
  };
  for (const Case& c : cases) {
    ComPtr<IStream> s = MakeStream();
    auto bytes = GraphStream(c.line, c.version);
    ASSERT_EQ(s->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr), S_OK);
    ComPtr<IMediaControl> graph = NewGraph();
    ASSERT_EQ(LoadInto(graph.get(), s.get()), S_OK) << c.what;
    ASSERT_EQ(FilterNames(graph.get()), std::vector<std::u16string>{u"Twin"}) << c.what;
    // Two pins mark the first "Twin" in the enumerator's order; the later one has a single pin.
    EXPECT_EQ(Pins(Filters(graph.get())[0].get()).size(), 2u) << c.what;
  }
}

TEST_F(dshowPersist, AStreamClaimingMoreThanItHoldsCostsWhatItHolds) {
  ComPtr<IStream> s = MakeStream();
  auto bytes = GraphStream("element\t0\tA\tidentity\n");
  // The header promises 64 MiB, but only one short line follows.
  bytes[16] = 0, bytes[17] = 0, bytes[18] = 0, bytes[19] = 0x04;  // declares 64 MiB
  ASSERT_EQ(s->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr), S_OK);
  rusage before{}, after{};
  // ru_maxrss is the highest resident size so far, so the difference shows memory taken during the
  // load even if it has been given back. The 16 MiB allowed is well below the declared 64 MiB.
  ASSERT_EQ(getrusage(RUSAGE_SELF, &before), 0);
  ComPtr<IMediaControl> graph = NewGraph();
  EXPECT_EQ(LoadInto(graph.get(), s.get()), VFW_E_INVALID_FILE_FORMAT);
  ASSERT_EQ(getrusage(RUSAGE_SELF, &after), 0);
  // The peak resident size (in KiB) did not take the declared length.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024);
}

TEST_F(dshowPersist, TenThousandFiltersOfOneNameLoadWithTheirSuffixes) {
  std::string payload;
  constexpr int kCount = 10000;
  // Every line asks for the same name, so all but the first filter need a suffix.
  for (int i = 0; i < kCount; ++i) payload += "element\t" + std::to_string(i) + "\tSame\tidentity\n";
  ComPtr<IStream> s = MakeStream();
  auto bytes = GraphStream(payload);
  ASSERT_EQ(s->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr), S_OK);
  ComPtr<IMediaControl> graph = NewGraph();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(LoadInto(graph.get(), s.get()), S_OK);
  const auto took = std::chrono::steady_clock::now() - start;
  // The time is only recorded in the test report; no limit is checked.
  RecordProperty("load_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  std::vector<std::u16string> names = FilterNames(graph.get());
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(names[0], u"Same");
  EXPECT_EQ(names[1], u"Same 0001");
  // The plain name and the suffixes 0001 to 9999 account for all 10000 filters, so the four digits
  // are used up.
  EXPECT_EQ(names[kCount - 1], u"Same 9999");
  // Names compare without case, so a name differing in case takes a suffix too.
  ComPtr<IBaseFilter> extra;
  ASSERT_EQ(CoCreateInstance(FilterClassIdForFactory(u"identity"), nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::kIID,
                             extra.put_void()),
            S_OK);
  // With no suffix left, the name is refused with the error VFW_E_DUPLICATE_NAME, not the success
  // code VFW_S_DUPLICATE_NAME that goes with a suffix.
  EXPECT_EQ(graph.As<IGraphBuilder>()->AddFilter(extra.get(), u"sAME"), VFW_E_DUPLICATE_NAME);
}

TEST_F(dshowPersist, EveryChangeOfFiltersLinksOrSettingsMakesTheGraphDirty) {
  // ASSERT_EQ inside a lambda leaves only the lambda, so after a failure here the test itself goes
  // on.
  auto add = [](IMediaControl* g, const char16_t* factory, const char16_t* name) {
    ComPtr<IBaseFilter> f;
    ASSERT_EQ(CoCreateInstance(FilterClassIdForFactory(factory), nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::kIID,
                               f.put_void()),
              S_OK);
    ASSERT_EQ(ComPtr<IMediaControl>(g).As<IGraphBuilder>()->AddFilter(f.get(), name), S_OK);
  };
  auto output = [](IMediaControl* g) { return PinNamed(FilterNamed(g, u"Source").get(), u"Output"); };
  // Wrapped as IUnknown because ConnectDirect on a pin entry takes its peer that way.
  auto input = [](IMediaControl* g) { return ComPtr<IUnknown>(PinNamed(FilterNamed(g, u"Sink").get(), u"Input")); };
  struct Change {
    const char* what;
    bool linked;  // the graph saved has its two filters linked
    std::function<void(IMediaControl*)> make;
  } changes[] = {
      {"add", true, [&](IMediaControl* g) { add(g, u"queue", u"Queue"); }},
      {"remove", true,
       [](IMediaControl* g) {
         ComPtr<IBaseFilter> f;
         auto builder = ComPtr<IMediaControl>(g).As<IGraphBuilder>();
         ASSERT_EQ(builder->FindFilterByName(u"Sink", f.put()), S_OK);
         ASSERT_EQ(builder->RemoveFilter(f.get()), S_OK);
       }},
      {"link", false, [&](IMediaControl* g) { ASSERT_EQ(output(g)->ConnectDirect(input(g).get()), S_OK); }},
      {"unlink", true, [&](IMediaControl* g) { ASSERT_EQ(output(g)->Disconnect(), S_OK); }},
      {"file name", true,
       [](IMediaControl* g) {
         Bstr path(u"/tmp/elsewhere.avi");
         ASSERT_EQ(FilterNamed(g, u"Source")->put_Filename(path.get()), S_OK);
       }},
  };
  // Each change gets its own graph, so one change cannot hide that another failed to set the flag.
  for (const Change& c : changes) {
    ComPtr<IMediaControl> graph = NewGraph();
    add(graph.get(), u"filesrc", u"Source");
    add(graph.get(), u"fakesink", u"Sink");
    // The "link" case starts unlinked, as its output has to be free for the connection to be made.
    if (c.linked) ASSERT_EQ(output(graph.get())->ConnectDirect(input(graph.get()).get()), S_OK);
    ComPtr<IStream> s = MakeStream();
    ASSERT_EQ(graph.As<IPersistStream>()->Save(s.get(), OATRUE), S_OK);
    // Building the graph made it dirty too, so it must be shown unchanged after the save before
    // the change can be credited with setting the flag.
    ASSERT_EQ(graph.As<IPersistStream>()->IsDirty(), S_FALSE) << c.what;
    c.make(graph.get());
    EXPECT_EQ(graph.As<IPersistStream>()->IsDirty(), S_OK) << c.what;
  }
}

}  // namespace
}  // namespace tessoma::testing
