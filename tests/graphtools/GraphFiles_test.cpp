// Graph files: a graph saved into a compound file and loaded into a new graph manager.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "camera/clsCamera.h"
#include "platform/storage.h"
#include "tests/platform/dshow/dshow_fixture.h"
#include "tests/support/RaisedNumber.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/clsCameraTestAccess.h"

namespace tessoma::testing {
namespace {

namespace fs = std::filesystem;

// Saves filter graphs into compound files and loads them into new graph managers, checking the
// contents, the error numbers and texts, and what is left on disk after a failure. Tests of saving
// pass a sample graph to the camera with a path in a folder made for that test, then compare
// filter names, the source's file name or raw bytes. Tests of bad input write the file by hand; a
// compound file must be committed and released before the camera loads it.
class GraphFilesTest : public DshowTest {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes running side by side out of each
    // other's folders, which matters because some tests count the files they find.
    folder_ = fs::temp_directory_path() / ("tessoma-graphfiles-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    // With the error code argument a failed removal is reported there instead of thrown, so
    // cleaning up cannot fail a test.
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
    // The temporary ComPtr lives until the whole statement ends, so the raw pointer stays valid
    // during the call.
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

  // Holding a reference keeps this graph alive, so the pointer comparison below cannot be fooled
  // by a new graph placed at the same address.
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
  // Structured storage demands exclusive sharing for a stream inside a storage, even when it is
  // only read.
  ASSERT_EQ(storage->OpenStream(u"ActiveMovieGraph", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, inFile.put()), S_OK);
  ComPtr<IStream> direct;
  ASSERT_EQ(CreateStreamOnMemory(direct.put()), S_OK);
  // The second argument 0 leaves the graph's dirty flag as it is. The graph has not changed since
  // the camera saved it, so both streams must hold the same bytes.
  ASSERT_EQ(graph.As<IPersistStream>()->Save(direct.get(), 0), S_OK);

  const std::string saved = ReadAll(inFile.get());
  // Without this check two empty streams would compare equal and pass.
  EXPECT_FALSE(saved.empty());
  EXPECT_EQ(saved, ReadAll(direct.get()));
}

TEST_F(GraphFilesTest, SavingReplacesAnExistingFile) {
  const std::u16string path = Path("old.grf");
  // The temporary stream is closed at the end of the statement, so the old text is on disk before
  // the save starts.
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
  // The first three fail the question whether the file is a compound file at all, and share one
  // program error. other.grf passes it and fails only when the graph stream is opened, so the
  // storage code comes through.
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
    // sizeof counts the terminating zero as well, so the stream gets one byte more than the
    // visible text.
    ASSERT_EQ(stream->Write(junk, sizeof junk, nullptr), S_OK);
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
  }
  EXPECT_LT(RaisedNumber([&] { (void)camera_.CreateGraphFromFile(path); }), 0);
}

// A graph manager stand-in: without IPersistStream, or with a Save that fails.
class FakeGraph final : public ComObject<IMediaControl, IPersistStream> {
 public:
  explicit FakeGraph(bool persists) : persists_(persists) {}
  // The class implements IPersistStream in either case; refusing it here is what makes a graph
  // look as if it could not be saved. COM requires the out pointer to be null when E_NOINTERFACE
  // is returned.
  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (riid == IPersistStream::kIID && !persists_) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(riid, ppv);
  }
  HRESULT Run() override { return E_NOTIMPL; }
  HRESULT Pause() override { return E_NOTIMPL; }
  HRESULT Stop() override { return E_NOTIMPL; }
  HRESULT GetState(std::int32_t, OAFilterState*) override { return E_NOTIMPL; }
  HRESULT get_FilterCollection(IUnknown**) override { return E_NOTIMPL; }
  HRESULT get_RegFilterCollection(IUnknown**) override { return E_NOTIMPL; }
  HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream*) override { return E_NOTIMPL; }
  // Writes 12 bytes before failing, so a save that wrote straight into the target file would leave
  // visible damage behind.
  HRESULT Save(IStream* stream, std::int32_t) override {
    (void)stream->Write("half a graph", 12, nullptr);
    return STG_E_WRITEFAULT;
  }

 private:
  bool persists_;
};

TEST_F(GraphFilesTest, AFailedSaveKeepsTheEarlierFileWhole) {
  const std::u16string path = Path("kept.grf");
  camera_.SaveGraphToFile(SampleGraph().get(), path);
  std::ifstream in(folder_ / "kept.grf", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration; {} is the
  // end-of-stream iterator.
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  struct Case {
    const char* what;
    ComPtr<IMediaControl> graph;
    std::int32_t number;
  };
  // The cases fail at three successive points: no graph to ask, no interface to save through, and
  // an error after part of the stream was written.
  Case cases[] = {{"no graph", nullptr, err::kObjectNotSet},
                  {"no IPersistStream", ComPtr<IMediaControl>(MakeCom<FakeGraph>(false)), E_NOINTERFACE},
                  {"Save fails", ComPtr<IMediaControl>(MakeCom<FakeGraph>(true)), STG_E_WRITEFAULT}};
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedNumber([&] { camera_.SaveGraphToFile(c.graph.get(), path); }), c.number) << c.what;
    std::ifstream again(folder_ / "kept.grf", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before) << c.what;
    EXPECT_EQ(FilterNames(camera_.CreateGraphFromFile(path).get()).size(), 3u) << c.what;
    // Nor is a file left where there was none.
    EXPECT_NE(RaisedNumber([&] { camera_.SaveGraphToFile(c.graph.get(), Path("new.grf")); }), 0) << c.what;
    EXPECT_FALSE(fs::exists(folder_ / "new.grf")) << c.what;
  }
  // Only kept.grf may remain: any leftover from the six failed saves above would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);  // no temporary files
}

TEST_F(GraphFilesTest, ASaveOntoAFullDiskKeepsTheEarlierFileWhole) {
  // A file system of its own, so filling it up touches nothing else.
  const fs::path mountPoint = folder_ / "small";
  fs::create_directories(mountPoint);
  // Mounting needs privileges that an ordinary user lacks, so the test is skipped there instead of
  // failing.
  if (::mount("tessoma-graphfiles", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); CI runs as root and can";
  }
  // Unmounts when the test body is left by any path, which comes before TearDown removes the
  // folder around the mount point. MNT_DETACH lets this succeed even if a file there is still
  // open.
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  const std::u16string path = FromUtf8((mountPoint / "kept.grf").string());
  camera_.SaveGraphToFile(SampleGraph().get(), path);
  std::ifstream in(mountPoint / "kept.grf", std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  {
    // What is left takes less than a graph file.
    std::ofstream filler(mountPoint / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Each 4096-byte block is flushed at once, so a full disk shows in the stream's state and ends
    // the loop; buffered data would hide it until later.
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  std::u16string description;
  EXPECT_EQ(RaisedNumber([&] { camera_.SaveGraphToFile(SampleGraph().get(), path); }, &description),
            STG_E_MEDIUMFULL);
  EXPECT_FALSE(description.empty());
  std::ifstream again(mountPoint / "kept.grf", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
  EXPECT_EQ(FilterNames(camera_.CreateGraphFromFile(path).get()).size(), 3u);
  // The two entries are kept.grf and filler.
  EXPECT_EQ(std::distance(fs::directory_iterator(mountPoint), fs::directory_iterator()), 2);  // no temporary files
}

TEST_F(GraphFilesTest, APathLongerThanTheSystemAllowsSaysSo) {
  // The name has 300 + 4 = 304 characters, while Linux file systems commonly allow 255 bytes for
  // one name.
  const std::u16string longName = Path(std::string(300, 'n') + ".grf");
  for (bool save : {true, false}) {
    std::u16string description;
    const std::int32_t number = RaisedNumber(
        [&] {
          if (save)
            camera_.SaveGraphToFile(SampleGraph().get(), longName);
          else
            (void)camera_.CreateGraphFromFile(longName);
        },
        &description);
    if (!save) {
      // Loading asks first whether it is a graph file at all.
      EXPECT_EQ(number, err::kProgramError);
      continue;
    }
    EXPECT_EQ(number, HRESULT_FILENAME_EXCED_RANGE);
    EXPECT_EQ(description, u"The filename or extension is too long.");
  }
  // The platform call does report the length; it is loading that turns this answer into the
  // general program error checked above.
  EXPECT_EQ(StgIsStorageFile(longName.c_str()), HRESULT_FILENAME_EXCED_RANGE);
}

TEST_F(GraphFilesTest, EveryCodeABadGraphStreamRaisesHasItsText) {
  struct Case {
    const char* what;
    // Text lines with fields split by tabs: an element line has an index, a name and a factory,
    // and a link line has an element index and pin for each end. In "linked twice" the src pin of
    // element 0 is used for element 1 and again for element 2, so the second link fails.
    std::string payload;
    std::uint32_t version;
    std::int32_t number;
    const char16_t* description;
  } cases[] = {
      {"bad line", "bogus\n", 2, VFW_E_INVALID_FILE_FORMAT, u"The file format is invalid."},
      {"version", "", 9, VFW_E_INVALID_FILE_VERSION, u"The file's version number is invalid."},
      {"no such factory", "element\t0\tX\tno-such-factory\n", 2, VFW_E_NOT_FOUND, u"An object or name was not found."},
      {"linked twice",
       "element\t0\tA\tidentity\nelement\t1\tB\tidentity\nelement\t2\tC\tidentity\n"
       "link\t0\tsrc\t1\tsink\nlink\t0\tsrc\t2\tsink\n",
       2, VFW_E_ALREADY_CONNECTED, u"The operation cannot be performed because the pins are already connected."},
      {"wrong direction", "element\t0\tA\tidentity\nelement\t1\tB\tidentity\nlink\t0\tsink\t1\tsrc\n", 2,
       VFW_E_INVALID_DIRECTION, u"Two pins of the same direction cannot be connected together."},
  };
  for (const Case& c : cases) {
    std::string bytes = "TessomaGraph";
    // After the 12-byte mark come the version and the payload size, four bytes each, lowest byte
    // first. For "bad line" these are 02 00 00 00 and 06 00 00 00, since "bogus" and its line
    // break make six bytes. The size matches the payload in each case, so the error comes from the
    // version or the lines themselves.
    for (std::uint32_t v : {c.version, static_cast<std::uint32_t>(c.payload.size())})
      for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
    bytes += c.payload;
    const std::u16string path = Path("bad.grf");
    {
      ComPtr<IStorage> storage;
      // STGM_CREATE replaces the bad.grf of the case before, so each case starts from an empty
      // storage.
      ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, storage.put()),
                S_OK);
      ComPtr<IStream> stream;
      ASSERT_EQ(storage->CreateStream(u"ActiveMovieGraph", STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.put()),
                S_OK);
      ASSERT_EQ(stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr), S_OK);
      ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    }
    std::u16string description;
    EXPECT_EQ(RaisedNumber([&] { (void)camera_.CreateGraphFromFile(path); }, &description), c.number) << c.what;
    EXPECT_EQ(description, c.description) << c.what;
  }
}

TEST_F(GraphFilesTest, TheKeptGraphFileOfAnEarlierVersionStillLoads) {
  const char* fixtures = std::getenv("TESSOMA_TEST_FIXTURES");
  // This has to stop the test, because building a std::string from a null pointer below is
  // undefined.
  ASSERT_NE(fixtures, nullptr);
  const std::u16string path = FromUtf8(std::string(fixtures) + "/graph-v2.grf");
  ComPtr<IMediaControl> loaded = camera_.CreateGraphFromFile(path);
  // The stored file has the same filters, file name and tee link as the sample graph, so a change
  // of format that breaks older files shows up here.
  EXPECT_EQ(FilterNames(loaded.get()),
            (std::vector<std::u16string>{u"File Source", u"Tee pipe fitting", u"Fake Sink"}));
  EXPECT_EQ(ReadText([&](BSTR* b) { return FilterNamed(loaded.get(), u"File Source")->get_Filename(b); }),
            u"/tmp/clip.avi");
  ComPtr<IUnknown> peer;
  EXPECT_EQ(PinNamed(FilterNamed(loaded.get(), u"Tee pipe fitting").get(), u"Output 0")->get_ConnectedTo(peer.put()),
            S_OK);
}

TEST_F(GraphFilesTest, SavingIntoAFolderThatDoesNotExistRaisesTheStorageCode) {
  std::u16string description;
  // The missing folder is not created. Loading from the same kind of path gives the program error
  // instead, as that test above shows, because only loading asks first what the file is.
  EXPECT_EQ(RaisedNumber([&] { camera_.SaveGraphToFile(SampleGraph().get(), Path("no-folder/x.grf")); }, &description),
            STG_E_PATHNOTFOUND);
  EXPECT_FALSE(description.empty());
}

}  // namespace
}  // namespace tessoma::testing
