// Saving a graph into a stream and loading it into a fresh graph manager.
#include <cstring>

#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

class dshowPersist : public DshowTest {
 protected:
  void SetUp() override {
    stream_ = MakeStream();
  }
  static ComPtr<IStream> MakeStream() {
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnMemory(stream.put()), S_OK);
    return stream;
  }
  static void Rewind(IStream* s) { EXPECT_EQ(s->Seek(0, STREAM_SEEK_SET, nullptr), S_OK); }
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

TEST_F(dshowPersist, RoundTripRebuildsFiltersNamesSettingsAndLinks) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{.name = u"Cam"}});
  ComPtr<IMediaControl> graph = NewGraph();
  ASSERT_EQ(PinNamed(AddCamera(graph.get()).get(), u"Capture")->Render(), S_OK);
  auto source = AddFactory(graph.get(), u"filesrc");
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
  ASSERT_EQ(persist->Save(stream_.get(), OATRUE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);

  ComPtr<IMediaControl> loaded = NewGraph();
  ASSERT_EQ(LoadInto(loaded.get(), stream_.get()), S_OK);
  EXPECT_EQ(FilterNames(loaded.get()), FilterNames(graph.get()));
  EXPECT_EQ(Links(loaded.get()), (std::vector<std::string>{"Cam:Capture -> Video Renderer:Input",
                                                           "File Source:Output -> Tee pipe fitting:Input",
                                                           "Tee pipe fitting:Output 0 -> Fake Sink:Input"}));
  EXPECT_EQ(Links(loaded.get()), Links(graph.get()));
  EXPECT_EQ(ReadText([&](BSTR* b) { return FilterNamed(loaded.get(), u"File Source")->get_Filename(b); }),
            path.str());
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
  EXPECT_EQ(FilterNames(graph.get()), std::vector<std::u16string>{u"Identity"});
}

TEST_F(dshowPersist, StreamsThatAreNotGraphsAreRefused) {
  ComPtr<IMediaControl> source = NewGraph();
  AddFactory(source.get(), u"identity");
  ASSERT_EQ(source.As<IPersistStream>()->Save(stream_.get(), OATRUE), S_OK);
  std::uint64_t end = 0;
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
  newer[12] = 2;
  cases.push_back({"version", newer, VFW_E_INVALID_FILE_VERSION});
  cases.push_back({"truncated", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 3), VFW_E_INVALID_FILE_FORMAT});
  std::string junk = "TessomaGraph";
  junk += std::string("\x01\0\0\0\x06\0\0\0", 8) + "bogus\n";
  cases.push_back({"line", std::vector<std::uint8_t>(junk.begin(), junk.end()), VFW_E_INVALID_FILE_FORMAT});
  for (const Case& c : cases) {
    ComPtr<IStream> s = MakeStream();
    if (!c.bytes.empty()) {
      ASSERT_EQ(s->Write(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), nullptr), S_OK);
    }
    ComPtr<IMediaControl> graph = NewGraph();
    EXPECT_EQ(LoadInto(graph.get(), s.get()), c.hr) << c.what;
    EXPECT_TRUE(FilterNames(graph.get()).empty()) << c.what;
  }
}

TEST_F(dshowPersist, DeviceThatIsGoneFailsTheLoad) {
  {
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

}  // namespace
}  // namespace tessoma::testing
