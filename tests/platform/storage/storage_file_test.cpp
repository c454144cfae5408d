// Compound files on disk: what StgCreateDocfile writes, what StgIsStorageFile and
// StgOpenStorage make of files of every kind, and damaged files.
#include <sys/stat.h>

#include <cstring>
#include <random>

#include "tests/platform/storage/cfb_reader.h"
#include "tests/platform/storage/storage_fixture.h"
#include "tests/support/ChildProcess.h"

namespace tessoma::testing {
namespace {

// These tests build compound files, or files that only resemble them, in the fixture's folder and
// check what creating, probing and opening answer. Written files are parsed by libgsf and by the
// separate reader in cfb_reader.h, so an error shared by the writer and its own reading side would
// still show. Tables of flags and paths cover refused calls, including that the out pointer comes
// back null and a failed create leaves no file. The last fixture damages a good file's bytes and
// opens the result.
class PlatformStorageFile : public StorageTest {};

// At 512 bytes a sector, 70000 bytes take 137 sectors. One FAT sector has 128 four-byte entries,
// so Big needs a second one.
TEST_F(PlatformStorageFile, StreamsWrittenAreReadBackByLibgsfAnIndependentReaderAndStgOpenStorage) {
  // Sizes around the 4096-byte cut between small and big blocks, and one over a FAT sector's reach.
  const std::vector<std::pair<std::u16string, std::string>> streams = {
      {u"Empty", ""},
      {u"Small", Pattern(100, 1)},
      {u"JustSmall", Pattern(4095, 2)},
      {u"JustBig", Pattern(4096, 3)},
      {u"Big", Pattern(70000, 4)},
      {u"Gr\u00FC\u00DFe \u2211\U0001D11E", Pattern(7, 5)},
      {u"\u0005SummaryInformation", Pattern(48, 6)},
  };
  {
    // The storage is released at the end of this scope, before the file is read and opened again
    // with a mode that denies writers.
    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(Path("round.stg").c_str(), kWriteAlone | STGM_CREATE, 0, storage.put()), S_OK);
    for (const auto& [name, bytes] : streams) {
      ComPtr<IStream> stream;
      ASSERT_EQ(storage->CreateStream(name.c_str(), kNewStream, 0, 0, stream.put()), S_OK);
      WriteAll(stream.get(), bytes);
    }
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
  }
  const std::string file = Bytes("round.stg");
  ASSERT_GE(file.size(), 512u);
  EXPECT_EQ(file.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  EXPECT_EQ(StgIsStorageFile(Path("round.stg").c_str()), S_OK);

  const auto independent = ReadCfbRootStreams(file);
  ASSERT_TRUE(independent.has_value());
  // The names are all different, so an equal count plus finding each name below means there are no
  // extra streams.
  ASSERT_EQ(independent->size(), streams.size());
  const auto gsf = ReadWithGsf(file);
  ASSERT_TRUE(gsf.has_value());
  ComPtr<IStorage> reopened;
  ASSERT_EQ(StgOpenStorage(Path("round.stg").c_str(), nullptr, kReadShared, nullptr, 0, reopened.put()), S_OK);
  for (const auto& [name, bytes] : streams) {
    // The independent reader keeps names in UTF-16, while the map from libgsf is keyed by UTF-8,
    // so each name is needed in both forms.
    const std::string utf8 = ToUtf8(name);
    auto found =
        std::find_if(independent->begin(), independent->end(), [&](const CfbStream& s) { return s.name == name; });
    ASSERT_NE(found, independent->end()) << utf8;
    // Comparing inside EXPECT_TRUE keeps up to 70000 bytes of binary data out of a failure
    // message.
    EXPECT_TRUE(found->bytes == bytes) << utf8;
    // The reader decides this from the cutoff stored in the file's header, so the check pins that
    // field too: 4095 bytes must be below it and 4096 must not. The empty stream counts as small.
    EXPECT_EQ(found->inMiniStream, bytes.size() < 4096) << utf8;
    ASSERT_EQ(gsf->count(utf8), 1u) << utf8;
    EXPECT_TRUE(gsf->at(utf8) == bytes) << utf8;
    EXPECT_EQ(StreamText(reopened.get(), name.c_str()), bytes) << utf8;
  }
}

// The two results are separate because the functions answer differently for the same file: for an
// existing file that is no compound file, the probe gives S_FALSE and the open gives an error.
struct PathCase {
  const char* label;
  const char* path;
  HRESULT isStorage;
  HRESULT open;
};

class PlatformStorageFilePaths : public StorageTest, public ::testing::WithParamInterface<PathCase> {};

// Every row gets the same set of files and picks one by its path; a path that is not made here
// stands for something missing.
TEST_P(PlatformStorageFilePaths, StgIsStorageFileAndStgOpenStorageAnswerByWhatIsThere) {
  MakeCompoundFile("compound.stg", {{u"A", "a"}});
  Put("plain.txt", "plain text, long enough to be more than a few bytes but no compound file");
  Put("short.stg", Bytes("compound.stg").substr(0, 300));  // the signature, then nothing
  Put("empty.stg", "");
  fs::create_directory(root_ / "folder");

  const PathCase& c = GetParam();
  EXPECT_EQ(StgIsStorageFile(Path(c.path).c_str()), c.isStorage);
  ComPtr<IStorage> storage;
  EXPECT_EQ(StgOpenStorage(Path(c.path).c_str(), nullptr, kReadShared, nullptr, 0, storage.put()), c.open);
  EXPECT_EQ(storage.get() != nullptr, c.open == S_OK);
}

// S_FALSE is a success code, so the probe returns an error only where there is no file it can
// read. For a path that runs through plain.txt the system reports "not a directory" rather than
// "not found", yet the expected answer is the same as for a missing folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformStorageFilePaths,
    ::testing::Values(PathCase{"Compound", "compound.stg", S_OK, S_OK},
                      PathCase{"PlainText", "plain.txt", S_FALSE, STG_E_FILEALREADYEXISTS},
                      PathCase{"ShorterThanAHeader", "short.stg", S_FALSE, STG_E_FILEALREADYEXISTS},
                      PathCase{"Empty", "empty.stg", S_FALSE, STG_E_FILEALREADYEXISTS},
                      PathCase{"Missing", "missing.stg", STG_E_FILENOTFOUND, STG_E_FILENOTFOUND},
                      PathCase{"MissingFolder", "nowhere/x.stg", STG_E_PATHNOTFOUND, STG_E_PATHNOTFOUND},
                      PathCase{"FileAsFolder", "plain.txt/x.stg", STG_E_PATHNOTFOUND, STG_E_PATHNOTFOUND},
                      PathCase{"Folder", "folder", STG_E_ACCESSDENIED, STG_E_ACCESSDENIED}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlatformStorageFile, UnreadableFilesAreAccessDenied) {
  // Root can read files whatever their permission bits say, so the denial can be seen only without
  // privileges.
  RunUnprivileged({root_}, [&] {
    MakeCompoundFile("locked.stg", {{u"A", "a"}});
    fs::permissions(File("locked.stg"), fs::perms::none);
    EXPECT_EQ(StgIsStorageFile(Path("locked.stg").c_str()), STG_E_ACCESSDENIED);
    ComPtr<IStorage> storage;
    EXPECT_EQ(StgOpenStorage(Path("locked.stg").c_str(), nullptr, kReadShared, nullptr, 0, storage.put()),
              STG_E_ACCESSDENIED);
    // The file can now be read but not written. A transacted open for writing must already fail
    // here, not later at its commit.
    fs::permissions(File("locked.stg"), fs::perms::owner_read);
    EXPECT_EQ(StgOpenStorage(Path("locked.stg").c_str(), nullptr, kWriteAlone | STGM_TRANSACTED, nullptr, 0,
                             storage.put()),
              STG_E_ACCESSDENIED);
  });
}

TEST_F(PlatformStorageFile, DirectCreateReplacesAnExistingFileAtOnceWithAnEmptyCompoundFile) {
  Put("text.stg", "an older file that is not a compound file");
  MakeCompoundFile("compound.stg", {{u"Old", "old content"}});
  for (const char* name : {"text.stg", "compound.stg"}) {
    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(Path(name).c_str(), kWriteAlone | STGM_CREATE, 0, storage.put()), S_OK);
    // The storage is still open and nothing has been committed, which is what shows that direct
    // mode replaces the file immediately.
    EXPECT_EQ(StgIsStorageFile(Path(name).c_str()), S_OK) << name;
    const auto gsf = ReadWithGsf(Bytes(name));
    ASSERT_TRUE(gsf.has_value()) << name;
    EXPECT_TRUE(gsf->empty()) << name;
    // The old stream must be gone from the storage object as well as from the file.
    EXPECT_EQ(StreamText(storage.get(), u"Old"), std::nullopt) << name;
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"compound.stg", "text.stg"}));  // no temporary files left
}

TEST_F(PlatformStorageFile, TransactedCreateLeavesTheNameAsItIsUntilTheCommit) {
  const std::string older = "an older file that is not a compound file";
  Put("text.stg", older);
  MakeCompoundFile("compound.stg", {{u"Old", "old content"}});
  for (const char* name : {"text.stg", "compound.stg", "new.stg"}) {
    // An empty value means that the name did not exist before; it must then stay absent, not
    // appear as an empty file.
    const std::optional<std::string> before =
        fs::exists(File(name)) ? std::optional<std::string>(Bytes(name)) : std::nullopt;
    {
      // Released without a commit: a save that failed on the way.
      ComPtr<IStorage> storage;
      ASSERT_EQ(StgCreateDocfile(Path(name).c_str(), kWriteAlone | STGM_CREATE | STGM_TRANSACTED, 0, storage.put()),
                S_OK);
      EXPECT_EQ(StreamText(storage.get(), u"Old"), std::nullopt) << name;
      ComPtr<IStream> stream;
      ASSERT_EQ(storage->CreateStream(u"New", kNewStream, 0, 0, stream.put()), S_OK);
      WriteAll(stream.get(), "new content");
      if (before) {
        EXPECT_EQ(Bytes(name), *before) << name;
      } else {
        EXPECT_FALSE(fs::exists(File(name))) << name;
      }
    }
    // The same check as inside the scope, repeated because the release is a second moment at which
    // uncommitted content could reach the file.
    if (before) {
      EXPECT_EQ(Bytes(name), *before) << name;
    } else {
      EXPECT_FALSE(fs::exists(File(name))) << name;
    }
    // The second pass takes the same steps but commits, so the difference in outcome comes from
    // Commit alone.
    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(Path(name).c_str(), kWriteAlone | STGM_CREATE | STGM_TRANSACTED, 0, storage.put()),
              S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(storage->CreateStream(u"New", kNewStream, 0, 0, stream.put()), S_OK);
    WriteAll(stream.get(), "new content");
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    const auto gsf = ReadWithGsf(Bytes(name));
    ASSERT_TRUE(gsf.has_value()) << name;
    // An exact match: for compound.stg it also proves that the old stream was replaced and not
    // merged with the new one.
    EXPECT_EQ(*gsf, (std::map<std::string, std::string>{{"New", "new content"}})) << name;
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"compound.stg", "new.stg", "text.stg"}));  // no temporary files
}

TEST_F(PlatformStorageFile, WithoutCreateAnExistingFileIsLeftAloneAndANewOneIsMade) {
  Put("there.stg", "keep me");
  ComPtr<IStorage> storage;
  // STGM_FAILIFTHERE is zero, so this mode equals kWriteAlone; refusing to overwrite is what
  // happens when STGM_CREATE is absent.
  EXPECT_EQ(StgCreateDocfile(Path("there.stg").c_str(), kWriteAlone | STGM_FAILIFTHERE, 0, storage.put()),
            STG_E_FILEALREADYEXISTS);
  EXPECT_FALSE(storage);
  EXPECT_EQ(Bytes("there.stg"), "keep me");

  ASSERT_EQ(StgCreateDocfile(Path("new.stg").c_str(), kWriteAlone | STGM_FAILIFTHERE, 0, storage.put()), S_OK);
  EXPECT_EQ(StgIsStorageFile(Path("new.stg").c_str()), S_OK);
}

// Each row is expected to fail, and the test body relies on that when it requires a null storage
// and an unchanged folder.
struct CreateCase {
  const char* label;
  const char* path;  // null for a null name
  std::uint32_t mode;
  std::uint32_t reserved;
  HRESULT expected;
};

class PlatformStorageFileCreate : public StorageTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(PlatformStorageFileCreate, RefusesWhatOle32Refuses) {
  fs::create_directory(root_ / "folder");
  const CreateCase& c = GetParam();
  // A raw pointer is used because a ComPtr would try to release this made-up address. Starting
  // from a non-null value shows that the call clears it even when it fails.
  IStorage* storage = reinterpret_cast<IStorage*>(0x1);  // must come back null
  const std::u16string path = c.path ? Path(c.path) : std::u16string();
  EXPECT_EQ(StgCreateDocfile(c.path ? path.c_str() : nullptr, c.mode, c.reserved, &storage), c.expected);
  EXPECT_EQ(storage, nullptr);
  // Nothing may be added by a refused call, neither the target nor a temporary file.
  EXPECT_EQ(Listing(), std::vector<std::string>{"folder"});
}

// The tests above create files with this same combination, so in rows built on it the one thing
// changed is the reason for the refusal.
constexpr std::uint32_t kCreate = kWriteAlone | STGM_CREATE;

// The share modes are single values and not independent bits, so 0x50 matches none of them.
// DirectShared uses known flags, but they are refused together: direct writing demands exclusive
// sharing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformStorageFileCreate,
    ::testing::Values(
        CreateCase{"ReadOnly", "a.stg", STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, STG_E_INVALIDFLAG},
        CreateCase{"BothAccessBits", "a.stg", 0x3 | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, STG_E_INVALIDFLAG},
        CreateCase{"UnknownShare", "a.stg", STGM_READWRITE | 0x50 | STGM_CREATE, 0, STG_E_INVALIDFLAG},
        CreateCase{"UnknownBit", "a.stg", kCreate | 0x100000, 0, STG_E_INVALIDFLAG},
        CreateCase{"DirectShared", "a.stg", STGM_READWRITE | STGM_SHARE_DENY_WRITE | STGM_CREATE, 0, STG_E_INVALIDFLAG},
        CreateCase{"Reserved", "a.stg", kCreate, 1, STG_E_INVALIDPARAMETER},
        CreateCase{"NullName", nullptr, kCreate, 0, STG_E_INVALIDNAME},
        CreateCase{"MissingFolder", "nowhere/a.stg", kCreate, 0, STG_E_PATHNOTFOUND},
        CreateCase{"OverAFolder", "folder", kCreate, 0, STG_E_ACCESSDENIED}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlatformStorageFile, CreateInAFolderWithoutWritePermissionIsAccessDenied) {
  RunUnprivileged({root_}, [&] {
    fs::create_directory(root_ / "closed");
    // Execute permission stays, so the path can still be looked up and the check for the file
    // below gives a real answer; only creating an entry is barred.
    fs::permissions(root_ / "closed", fs::perms::owner_read | fs::perms::owner_exec);
    ComPtr<IStorage> storage;
    EXPECT_EQ(StgCreateDocfile(Path("closed/a.stg").c_str(), kCreate, 0, storage.put()), STG_E_ACCESSDENIED);
    EXPECT_FALSE(fs::exists(root_ / "closed" / "a.stg"));
  });
}

// The two booleans choose between a valid pointer and null, because the objects pointed to exist
// only inside the running test and cannot be put in the table.
struct OpenCase {
  const char* label;
  std::uint32_t mode;
  bool priority;
  bool exclude;
  std::uint32_t reserved;
  HRESULT expected;
};

class PlatformStorageFileOpen : public StorageTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PlatformStorageFileOpen, RefusesWhatOle32Refuses) {
  MakeCompoundFile("a.stg", {{u"A", "a"}});
  ComPtr<IStorage> other;
  // This storage serves as the priority argument and also holds the file during the call. Its mode
  // is compatible with a second kReadShared open, so the rows that use that mode plainly are
  // refused for their arguments. DirectWriterShared would clash with it, yet INVALIDFLAG is
  // expected, so flags are judged before sharing.
  ASSERT_EQ(StgOpenStorage(Path("a.stg").c_str(), nullptr, kReadShared, nullptr, 0, other.put()), S_OK);
  const OpenCase& c = GetParam();
  int exclude = 0;
  IStorage* storage = reinterpret_cast<IStorage*>(0x1);
  EXPECT_EQ(StgOpenStorage(Path("a.stg").c_str(), c.priority ? other.get() : nullptr, c.mode,
                           c.exclude ? &exclude : nullptr, c.reserved, &storage),
            c.expected);
  EXPECT_EQ(storage, nullptr);
}

// DirectDenyingNone fails for want of STGM_TRANSACTED: the same flags with it are accepted in the
// sharing tests.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformStorageFileOpen,
    ::testing::Values(OpenCase{"Create", kReadShared | STGM_CREATE, false, false, 0, STG_E_INVALIDFLAG},
                      OpenCase{"DirectDenyingNone", STGM_READ | STGM_SHARE_DENY_NONE, false, false, 0,
                               STG_E_INVALIDFLAG},
                      OpenCase{"DirectWriterShared", STGM_READWRITE | STGM_SHARE_DENY_WRITE, false, false, 0,
                               STG_E_INVALIDFLAG},
                      OpenCase{"Priority", kReadShared, true, false, 0, STG_E_INVALIDPARAMETER},
                      OpenCase{"Exclude", kReadShared, false, true, 0, STG_E_INVALIDPARAMETER},
                      OpenCase{"Reserved", kReadShared, false, false, 1, STG_E_INVALIDPARAMETER}),
    [](const auto& info) { return std::string(info.param.label); });

class PlatformStorageFileDamaged : public StorageTest {
 protected:
  // With the cut at 4096 bytes, 300 lands in small blocks, 9000 in big ones, and the empty stream
  // has no blocks, so damage can hit each way of storing a stream.
  void SetUp() override {
    StorageTest::SetUp();
    MakeCompoundFile("good.stg", {{u"Small", Pattern(300, 1)}, {u"Big", Pattern(9000, 2)}, {u"Empty", ""}});
    good_ = Bytes("good.stg");
  }
  // Opens bytes as a compound file; a storage that opens must still answer for its streams.
  HRESULT Open(const std::string& bytes) {
    Put("damaged.stg", bytes);
    ComPtr<IStorage> storage;
    HRESULT hr = StgOpenStorage(Path("damaged.stg").c_str(), nullptr, kReadShared, nullptr, 0, storage.put());
    EXPECT_EQ(storage.get() != nullptr, hr == S_OK);
    // The results are dropped on purpose, since a damaged stream may well be unreadable. What
    // counts is that each lookup and read returns.
    if (storage)
      for (const char16_t* name : {u"Small", u"Big", u"Empty"}) (void)StreamText(storage.get(), name);
    return hr;
  }
  std::string good_;
};

TEST_F(PlatformStorageFileDamaged, TruncatedFilesFailWithACode) {
  // The sizes keep the header alone, the header with one sector, half of the file, and all but the
  // last 512 bytes. Any failure code will do, as which one fits depends on the part that is lost.
  for (std::size_t size : {std::size_t{512}, std::size_t{1024}, good_.size() / 2, good_.size() - 512}) {
    EXPECT_TRUE(FAILED(Open(good_.substr(0, size)))) << size;
  }
}

TEST_F(PlatformStorageFileDamaged, AStreamClaimingMoreThanTheFileHoldsFails) {
  // Every directory entry's size field set beyond the file.
  std::string bytes = good_;
  std::uint32_t firstSector = 0;
  // Offset 0x30 in the header holds the number of the first directory sector. Sector n starts at
  // 512 * (n + 1) because the header takes the first 512 bytes; sector 2, for example, starts at
  // 1536.
  std::memcpy(&firstSector, &good_[0x30], 4);
  const std::size_t directory = 512u * (1u + firstSector);
  // Entries are 128 bytes, so the sector holds four. The loop begins at the second because the
  // first is the root, whose size field describes the mini stream.
  for (std::size_t e = directory + 128; e + 128 <= directory + 512 && e + 128 <= bytes.size(); e += 128) {
    if (bytes[e + 0x42] != 2) continue;
    const std::uint32_t huge = 0x7FFFFFF0;
    // The value is far beyond the file but still positive as a signed 32-bit number. It also lifts
    // the small and empty streams over the 4096 cut, so their sizes no longer match how they were
    // stored.
    std::memcpy(&bytes[e + 0x78], &huge, 4);
  }
  EXPECT_TRUE(FAILED(Open(bytes)));
}

TEST_F(PlatformStorageFileDamaged, RandomDamageNeverCrashes) {
  // The standard fixes what mt19937 yields for a given seed, so the same positions and values come
  // up in each run and a failing round can be repeated.
  std::mt19937 random(20240611);
  int opened = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good_;
    // One to six bytes are overwritten per round.
    for (int flips = 1 + static_cast<int>(random() % 6); flips > 0; --flips) {
      // Mostly the header and the first sectors, where the structure is.
      const std::size_t limit = random() % 2 ? 2048 : bytes.size();
      // The first 2048 bytes are the header and three sectors. The limit stays inside the file,
      // because Big alone takes 9000 bytes.
      bytes[random() % limit] = static_cast<char>(random());
    }
    if (Open(bytes) == S_OK) ++opened;
  }
  // Without this, an open that refused everything would pass all 300 rounds and never reach the
  // reading of streams in Open.
  EXPECT_GT(opened, 0);  // damage to stream data alone still opens
}

}  // namespace
}  // namespace tessoma::testing
