// Graph files: a graph saved into a compound file and loaded into a new graph manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "camera/clsCamera.h"
#include "platform/storage.h"
#include "tests/platform/dshow/dshow_fixture.h"
#include "tests/support/RaisedNumber.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/clsCameraTestAccess.h"

namespace tessoma::testing {
namespace {

namespace fs = std::filesystem;

class GraphFilesTest : public DshowTest {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tessoma-graphfiles-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::u16string Path(const std::string& name) const { return FromUtf8((folder_ / name).string()); }

  // filesrc (with a file name) -> tee -> fakesink: names, a setting and links to compare.
  static ComPtr<IMediaControl> SampleGraph() {
    ComPtr<IMediaControl> graph = NewGraph();
    auto source = AddFactory(graph.get(), u"filesrc");
    Bstr file(u"/tmp/clip.avi");
    EXPECT_EQ(source->put_Filename(file.get()), S_OK);
    auto tee = AddFactory(graph.get(), u"tee");
    auto sink = AddFactory(graph.get(), u"fakesink");
    EXPECT_EQ(PinNamed(source.get(), u"Output")->ConnectDirect(ComPtr<IUnknown>(PinNamed(tee.get(), u"Input")).get()),
              S_OK);
    EXPECT_EQ(PinNamed(tee.get(), u"Output 0")->ConnectDirect(ComPtr<IUnknown>(PinNamed(sink.get(), u"Input")).get()),
              S_OK);
    return graph;
  }

  fs::path folder_;
  clsCamera camera_;
};

TEST_F(GraphFilesTest, SavedGraphLoadsIntoANewGraphManagerWithTheSameFiltersSettingsAndLinks) {
  ComPtr<IMediaControl> graph = SampleGraph();
  const auto namesBefore = FilterNames(graph.get());
  const std::u16string path = Path("sample.grf");
  camera_.SaveGraphToFile(graph.get(), path);

  EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);
  EXPECT_EQ(graph.As<IPersistStream>()->IsDirty(), S_FALSE);  // saving cleared it
  EXPECT_EQ(FilterNames(graph.get()), namesBefore);           // and changed nothing else

  const ComPtr<IMediaControl> ownGraph = clsCameraTestAccess::Graph(camera_);
  ComPtr<IMediaControl> loaded = camera_.CreateGraphFromFile(path);
  ASSERT_TRUE(loaded);
  EXPECT_NE(loaded.get(), graph.get());
  EXPECT_EQ(FilterNames(loaded.get()), namesBefore);
  EXPECT_EQ(ReadText([&](BSTR* b) { return FilterNamed(loaded.get(), u"File Source")->get_Filename(b); }),
            u"/tmp/clip.avi");
  ComPtr<IUnknown> peer;
  EXPECT_EQ(PinNamed(FilterNamed(loaded.get(), u"Tee pipe fitting").get(), u"Output 0")->get_ConnectedTo(peer.put()),
            S_OK);
  // The camera's own graph is not involved.
  EXPECT_EQ(clsCameraTestAccess::Graph(camera_).get(), ownGraph.get());
  EXPECT_TRUE(FilterNames(ownGraph.get()).empty());
}

TEST_F(GraphFilesTest, TheFileHoldsTheGraphStreamWrittenByTheGraphManager) {
  ComPtr<IMediaControl> graph = SampleGraph();
  const std::u16string path = Path("stream.grf");
  camera_.SaveGraphToFile(graph.get(), path);

  ComPtr<IStorage> storage;
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, storage.put()), S_OK);
  ComPtr<IStream> inFile;
  ASSERT_EQ(storage->OpenStream(u"ActiveMovieGraph", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, inFile.put()), S_OK);
  ComPtr<IStream> direct;
  ASSERT_EQ(CreateStreamOnMemory(direct.put()), S_OK);
  ASSERT_EQ(graph.As<IPersistStream>()->Save(direct.get(), 0), S_OK);

  const std::string saved = ReadAll(inFile.get());
  EXPECT_FALSE(saved.empty());
  EXPECT_EQ(saved, ReadAll(direct.get()));
}

TEST_F(GraphFilesTest, SavingReplacesAnExistingFile) {
  const std::u16string path = Path("old.grf");
  std::ofstream(folder_ / "old.grf") << "an older file that is not a graph";
  camera_.SaveGraphToFile(SampleGraph().get(), path);
  EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);
  EXPECT_EQ(FilterNames(camera_.CreateGraphFromFile(path).get()).size(), 3u);
}

TEST_F(GraphFilesTest, FilesThatAreNotGraphFilesRaiseTheProgramErrorOrTheStorageCode) {
  std::ofstream(folder_ / "plain.grf") << "plain text";
  {
    // A compound file without the graph stream.
    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(Path("other.grf").c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0,
                               storage.put()),
              S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(storage->CreateStream(u"Something", STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.put()), S_OK);
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
  }
  struct Case {
    const char* file;
    std::int32_t number;
    const char16_t* description;
  };
  for (const Case& c : {Case{"missing.grf", err::kProgramError, u"Not a valid FilterGraph-File"},
                        Case{"no-folder/x.grf", err::kProgramError, u"Not a valid FilterGraph-File"},
                        Case{"plain.grf", err::kProgramError, u"Not a valid FilterGraph-File"},
                        Case{"other.grf", STG_E_FILENOTFOUND, nullptr}}) {
    std::u16string description;
    EXPECT_EQ(RaisedNumber([&] { (void)camera_.CreateGraphFromFile(Path(c.file)); }, &description), c.number)
        << c.file;
    if (c.description)
      EXPECT_EQ(description, c.description) << c.file;
    else
      EXPECT_FALSE(description.empty()) << c.file;  // the platform's text for the code
  }
}

TEST_F(GraphFilesTest, AGraphStreamThatDoesNotLoadRaisesItsCode) {
  const std::u16string path = Path("garbage.grf");
  {
    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, storage.put()),
              S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(storage->CreateStream(u"ActiveMovieGraph", STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.put()), S_OK);
    const char junk[] = "not a persisted graph at all";
    ASSERT_EQ(stream->Write(junk, sizeof junk, nullptr), S_OK);
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
  }
  EXPECT_LT(RaisedNumber([&] { (void)camera_.CreateGraphFromFile(path); }), 0);
}

TEST_F(GraphFilesTest, SavingWithoutAGraphRaisesAfterTheFileWasCreated) {
  const std::u16string path = Path("empty.grf");
  EXPECT_EQ(RaisedNumber([&] { camera_.SaveGraphToFile(nullptr, path); }), err::kObjectNotSet);
  // The file is there, but holds no committed graph stream.
  EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);
  EXPECT_EQ(RaisedNumber([&] { (void)camera_.CreateGraphFromFile(path); }), STG_E_FILENOTFOUND);
}

TEST_F(GraphFilesTest, SavingIntoAFolderThatDoesNotExistRaisesTheStorageCode) {
  std::u16string description;
  EXPECT_EQ(RaisedNumber([&] { camera_.SaveGraphToFile(SampleGraph().get(), Path("no-folder/x.grf")); }, &description),
            STG_E_PATHNOTFOUND);
  EXPECT_FALSE(description.empty());
}

}  // namespace
}  // namespace tessoma::testing
