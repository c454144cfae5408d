// The streams of a root storage: the checks of CreateStream and OpenStream, and IStream
// behaving as the memory stream does.
#include "tests/platform/storage/storage_fixture.h"

namespace tessoma::testing {
namespace {

// Starts each test with an uncommitted, transacted doc.stg that holds two streams: "Graph" with
// five bytes and closed again, and "Open", empty and still held by open_. The pair lets tests
// compare a free stream with one in use.
class PlatformStorageStream : public StorageTest {
 protected:
  void SetUp() override {
    // The base goes first because Path needs the folder it makes.
    StorageTest::SetUp();
    ASSERT_EQ(StgCreateDocfile(Path("doc.stg").c_str(), kWriteAlone | STGM_CREATE | STGM_TRANSACTED, 0,
                               storage_.put()),
              S_OK);
    ComPtr<IStream> graph;
    ASSERT_EQ(storage_->CreateStream(u"Graph", kNewStream, 0, 0, graph.put()), S_OK);
    WriteAll(graph.get(), "graph");
    // Unlike graph, which is released when SetUp returns, this pointer is a member. Exclusive
    // access to "Open" therefore stays taken, which the access-denied cases below depend on.
    ASSERT_EQ(storage_->CreateStream(u"Open", kNewStream, 0, 0, open_.put()), S_OK);
  }

  ComPtr<IStorage> storage_;
  ComPtr<IStream> open_;  // held open through the test
};

// Each step's result, counts and position, then the content.
std::vector<std::string> RunScript(IStream* s) {
  // The steps build on each other, since each starts from the position and size the last one left.
  // Both streams must run the whole script from empty for their logs to be comparable, so a step
  // added here applies to both.
  std::vector<std::string> log;
  auto note = [&](const char* step, HRESULT hr, std::uint64_t value) {
    log.push_back(std::string(step) + ": " + std::to_string(hr) + " " + std::to_string(value));
  };
  std::uint32_t n = 0;
  std::uint64_t position = 0;
  char buffer[64];
  note("write", s->Write("hello world", 11, &n), n);
  note("seek set", s->Seek(2, STREAM_SEEK_SET, &position), position);
  // From offset 2 of "hello world" four bytes are "llo ", which leaves the position at 6 and five
  // bytes for the larger read that follows.
  note("read", s->Read(buffer, 4, &n), n);
  // The buffer has no terminator, so the count read sets the length of the text.
  log.emplace_back(buffer, n);
  note("read past the end", s->Read(buffer, sizeof buffer, &n), n);
  // The end is at 11, so this asks for 16. The "!" written next lands at offset 16 and makes the
  // stream 17 bytes long, with a gap from 11 to 15.
  note("seek past the end", s->Seek(5, STREAM_SEEK_END, &position), position);
  note("write after a gap", s->Write("!", 1, &n), n);
  note("seek before the start", s->Seek(-100, STREAM_SEEK_CUR, &position), position);
  // 7 is none of the three STREAM_SEEK origins.
  note("seek from nowhere", s->Seek(0, 7, &position), position);
  note("seek nowhere", s->Seek(0, STREAM_SEEK_CUR, &position), position);
  // The position is still beyond the new size of 8 here, so the next read starts past the end.
  note("shrink", s->SetSize(8), 0);
  note("read beyond the size", s->Read(buffer, 4, &n), n);
  note("grow", s->SetSize(12), 0);
  note("read into null", s->Read(nullptr, 1, nullptr), 0);
  note("write from null", s->Write(nullptr, 1, nullptr), 0);
  // A null buffer with zero bytes is a case of its own, apart from the one-byte write from null
  // above.
  note("write nothing", s->Write(nullptr, 0, &n), n);
  note("commit", s->Commit(STGC_DEFAULT), 0);
  // The content must stay the last entry: the caller takes it with back() and compares it with the
  // committed file.
  log.push_back(ReadAll(s));
  return log;
}

TEST_F(PlatformStorageStream, BehavesAsTheMemoryStreamDoesAndCommitsWhatItHolds) {
  ComPtr<IStream> memory;
  ASSERT_EQ(CreateStreamOnMemory(memory.put()), S_OK);
  ComPtr<IStream> stream;
  // Read and write access, because the script does both; kNewStream would have its reads refused.
  ASSERT_EQ(storage_->CreateStream(u"Script", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.put()), S_OK);
  // The memory stream's log is the reference, so the test fixes no values of its own and follows
  // whatever that stream does.
  const std::vector<std::string> expected = RunScript(memory.get());
  EXPECT_EQ(RunScript(stream.get()), expected);

  // The commit comes while stream is still open, so what an open stream holds must reach the file
  // too.
  ASSERT_EQ(storage_->Commit(STGC_DEFAULT), S_OK);
  EXPECT_EQ(ReadWithGsf(Bytes("doc.stg"))->at("Script"), expected.back());
}

struct NameCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* label;
  bool open;  // OpenStream, else CreateStream
  const char16_t* name;
  std::uint32_t mode;
  bool reserved;  // a reserved argument that is not zero
  HRESULT expected;
};

class PlatformStorageStreamArguments : public PlatformStorageStream, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PlatformStorageStreamArguments, AreCheckedAsOle32ChecksThem) {
  const NameCase& c = GetParam();
  IStream* stream = reinterpret_cast<IStream*>(0x1);  // must come back null on failure
  int somewhere = 0;
  // The reserved argument differs by call: OpenStream gets a non-null pointer, CreateStream a 1.
  const HRESULT hr = c.open ? storage_->OpenStream(c.name, c.reserved ? &somewhere : nullptr, c.mode, 0, &stream)
                            : storage_->CreateStream(c.name, c.mode, c.reserved ? 1 : 0, 0, &stream);
  EXPECT_EQ(hr, c.expected);
  // Success and a non-null pointer must go together, which also shows that the planted 0x1 was
  // overwritten on failure.
  EXPECT_EQ(stream != nullptr, hr == S_OK);
  if (stream) stream->Release();
}

// Has no STGM_CREATE, so creating over an existing name is an error, where kNewStream would
// replace the stream.
constexpr std::uint32_t kOpenWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// A name may have 31 UTF-16 units: 26 letters and 5 digits pass, one digit more fails. Names match
// without regard to case, so "GRAPH" meets the "Graph" of SetUp. The lone surrogate's literal is
// split because the hex escape would otherwise take the following b as a digit. Each case runs
// SetUp anew, so a replaced stream does not affect the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformStorageStreamArguments,
    ::testing::Values(
        NameCase{"Create31Units", false, u"abcdefghijklmnopqrstuvwxyz01234", kNewStream, false, S_OK},
        NameCase{"Create32Units", false, u"abcdefghijklmnopqrstuvwxyz012345", kNewStream, false, STG_E_INVALIDNAME},
        NameCase{"CreateEmptyName", false, u"", kNewStream, false, STG_E_INVALIDNAME},
        NameCase{"CreateSlash", false, u"a/b", kNewStream, false, STG_E_INVALIDNAME},
        NameCase{"CreateBackslash", false, u"a\\b", kNewStream, false, STG_E_INVALIDNAME},
        NameCase{"CreateColon", false, u"a:b", kNewStream, false, STG_E_INVALIDNAME},
        NameCase{"CreateBang", false, u"a!b", kNewStream, false, STG_E_INVALIDNAME},
        NameCase{"CreateLoneSurrogate", false, u"a\xD800" u"b", kNewStream, false, STG_E_INVALIDNAME},
        NameCase{"CreateNullName", false, nullptr, kNewStream, false, STG_E_INVALIDPOINTER},
        NameCase{"CreateReserved", false, u"New", kNewStream, true, STG_E_INVALIDPARAMETER},
        NameCase{"CreateNotExclusive", false, u"New", STGM_WRITE | STGM_SHARE_DENY_WRITE, false, STG_E_INVALIDFLAG},
        NameCase{"CreateForReading", false, u"New", STGM_READ | STGM_SHARE_EXCLUSIVE, false, STG_E_INVALIDFLAG},
        NameCase{"CreateTransacted", false, u"New", kNewStream | STGM_TRANSACTED, false, STG_E_INVALIDFLAG},
        NameCase{"CreateExistingInOtherCase", false, u"GRAPH", kOpenWrite, false, STG_E_FILEALREADYEXISTS},
        NameCase{"CreateReplacingExisting", false, u"graph", kNewStream, false, S_OK},
        NameCase{"CreateReplacingAnOpenOne", false, u"Open", kNewStream, false, STG_E_ACCESSDENIED},
        NameCase{"OpenMissing", true, u"Nope", kReadStream, false, STG_E_FILENOTFOUND},
        NameCase{"OpenInOtherCase", true, u"GRAPH", kOpenWrite, false, S_OK},
        NameCase{"OpenAnOpenOne", true, u"Open", kReadStream, false, STG_E_ACCESSDENIED},
        NameCase{"OpenWithCreate", true, u"Graph", kReadStream | STGM_CREATE, false, STG_E_INVALIDFLAG},
        NameCase{"OpenNotExclusive", true, u"Graph", STGM_READ | STGM_SHARE_DENY_WRITE, false, STG_E_INVALIDFLAG},
        NameCase{"OpenReserved", true, u"Graph", kReadStream, true, STG_E_INVALIDPARAMETER},
        NameCase{"Open32Units", true, u"abcdefghijklmnopqrstuvwxyz012345", kReadStream, false, STG_E_INVALIDNAME},
        NameCase{"OpenNullName", true, nullptr, kReadStream, false, STG_E_INVALIDPOINTER}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlatformStorageStream, CreateWithCreateReplacesTheStreamWithAnEmptyOne) {
  ComPtr<IStream> replaced;
  ASSERT_EQ(storage_->CreateStream(u"GRAPH", kNewStream, 0, 0, replaced.put()), S_OK);
  // StreamText opens exclusively, so the new stream has to be released first.
  replaced.reset();
  EXPECT_EQ(StreamText(storage_.get(), u"Graph"), "");
  ASSERT_EQ(storage_->Commit(STGC_DEFAULT), S_OK);
  // One stream under the new name, not two.
  EXPECT_EQ(ReadWithGsf(Bytes("doc.stg")), (std::map<std::string, std::string>{{"GRAPH", ""}, {"Open", ""}}));
}

TEST_F(PlatformStorageStream, AReadOnlyStorageAndItsStreamsRefuseChanges) {
  ASSERT_EQ(storage_->Commit(STGC_DEFAULT), S_OK);
  storage_.reset();
  open_.reset();
  // Taken after both pointers are gone, so the comparison at the end covers only what the
  // read-only session does.
  const std::string before = Bytes("doc.stg");
  ComPtr<IStorage> storage;
  ASSERT_EQ(StgOpenStorage(Path("doc.stg").c_str(), nullptr, kReadShared, nullptr, 0, storage.put()), S_OK);
  ComPtr<IStream> stream;
  EXPECT_EQ(storage->CreateStream(u"New", kNewStream, 0, 0, stream.put()), STG_E_ACCESSDENIED);
  EXPECT_EQ(storage->OpenStream(u"Graph", nullptr, kOpenWrite, 0, stream.put()), STG_E_ACCESSDENIED);
  ASSERT_EQ(storage->OpenStream(u"Graph", nullptr, kReadStream, 0, stream.put()), S_OK);
  EXPECT_EQ(stream->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
  EXPECT_EQ(stream->SetSize(0), STG_E_ACCESSDENIED);
  EXPECT_EQ(ReadAll(stream.get()), "graph");
  // With nothing to write, a commit on the read-only storage succeeds; the file must still be the
  // same bytes afterwards.
  EXPECT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
  stream.reset();
  storage.reset();
  EXPECT_EQ(Bytes("doc.stg"), before);
}

TEST_F(PlatformStorageStream, AWriteOnlyStreamRefusesReading) {
  char byte;
  EXPECT_EQ(open_->Read(&byte, 1, nullptr), STG_E_ACCESSDENIED);
  // The refused read must not spoil the stream: writing still works.
  EXPECT_EQ(open_->Write("x", 1, nullptr), S_OK);
}

TEST_F(PlatformStorageStream, StreamsOutlivingTheirStorageAreReverted) {
  ComPtr<ISequentialStream> sequential = open_.As<ISequentialStream>();
  ASSERT_TRUE(sequential);
  EXPECT_TRUE(SameObject(sequential.get(), open_.get()));
  // open_ and sequential keep the stream object alive, but its storage is gone.
  storage_.reset();
  char byte;
  // The stream is write-only, so this read would normally be denied; the reverted state has to be
  // checked before the access mode.
  EXPECT_EQ(open_->Read(&byte, 1, nullptr), STG_E_REVERTED);
  EXPECT_EQ(sequential->Write("x", 1, nullptr), STG_E_REVERTED);
  EXPECT_EQ(open_->Seek(0, STREAM_SEEK_SET, nullptr), STG_E_REVERTED);
  EXPECT_EQ(open_->SetSize(1), STG_E_REVERTED);
  EXPECT_EQ(open_->Commit(STGC_DEFAULT), STG_E_REVERTED);
}

}  // namespace
}  // namespace tessoma::testing
