// Sharing: opens of one file that exclude each other, within a process and across processes.
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/storage/storage_fixture.h"

namespace tessoma::testing {
namespace {

// Each test keeps one open of a compound file alive and tries a second against it, checking which
// code the second gets. A table of mode pairs covers opening twice in one process. The remaining
// tests cover replacing a held file, holding on to it across commits, and an open from a forked
// child. The first storage has to live until the second attempt is done, since its release is what
// frees the file. These two modes carry no share bits, so table rows can add their own.
constexpr std::uint32_t kTransactedRead = STGM_READ | STGM_TRANSACTED;
constexpr std::uint32_t kTransactedWrite = STGM_READWRITE | STGM_TRANSACTED;

// The modes are in order of opening, and expected is the second open's result; the first must
// always succeed. The label becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct ShareCase {
  const char* label;
  std::uint32_t first;
  std::uint32_t second;
  HRESULT expected;
};

class PlatformStorageShare : public StorageTest, public ::testing::WithParamInterface<ShareCase> {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    MakeCompoundFile("doc.stg", {{u"A", "a"}});
  }
  HRESULT Open(std::uint32_t mode, ComPtr<IStorage>* storage) {
    return StgOpenStorage(Path("doc.stg").c_str(), nullptr, mode, nullptr, 0, storage->put());
  }
};

TEST_P(PlatformStorageShare, ASecondOpenIsRefusedWhileTheFirstForbidsIt) {
  const ShareCase& c = GetParam();
  ComPtr<IStorage> first, second;
  ASSERT_EQ(Open(c.first, &first), S_OK);
  EXPECT_EQ(Open(c.second, &second), c.expected);
  EXPECT_EQ(second.get() != nullptr, c.expected == S_OK);
  // With both released, the second mode must open by itself. This also proves that the mode is
  // valid, so a refusal above came from the first open and not from the flags.
  second.reset();
  first.reset();
  EXPECT_EQ(Open(c.second, &second), S_OK);  // nothing is left behind by either
}

// Denials count in both directions. In ReaderThenReaderAlone the first open denies nothing, yet
// the second is refused because it wants to shut out reading that is already going on. In the last
// row the first denies reading only, and the second asks for writing only, so they can coexist.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformStorageShare,
    ::testing::Values(
        ShareCase{"ReadersKeepingWritersOut", kReadShared, kReadShared, S_OK},
        ShareCase{"ReadersDenyingNone", kTransactedRead | STGM_SHARE_DENY_NONE, kTransactedRead, S_OK},
        ShareCase{"WriterAloneThenReader", kWriteAlone | STGM_TRANSACTED, kReadShared, STG_E_SHAREVIOLATION},
        ShareCase{"ReaderThenWriterAlone", kReadShared, kWriteAlone | STGM_TRANSACTED, STG_E_SHAREVIOLATION},
        ShareCase{"ReaderThenWriterDenyingNone", kReadShared, kTransactedWrite | STGM_SHARE_DENY_NONE,
                  STG_E_SHAREVIOLATION},
        ShareCase{"WriterThenReaderKeepingWritersOut", kTransactedWrite | STGM_SHARE_DENY_NONE, kReadShared,
                  STG_E_SHAREVIOLATION},
        ShareCase{"ReaderThenReaderAlone", kTransactedRead, kTransactedRead | STGM_SHARE_EXCLUSIVE,
                  STG_E_SHAREVIOLATION},
        ShareCase{"ReaderDenyingReadsThenReader", kTransactedRead | STGM_SHARE_DENY_READ, kReadShared,
                  STG_E_SHAREVIOLATION},
        ShareCase{"ReaderDenyingReadsThenWriter", kTransactedRead | STGM_SHARE_DENY_READ,
                  STGM_WRITE | STGM_TRANSACTED, S_OK}),
    [](const auto& info) { return std::string(info.param.label); });

class PlatformStorageShareFile : public StorageTest {};

TEST_F(PlatformStorageShareFile, ReplacingAFileAnotherOpenForbidsWritingIsRefusedAndLeavesIt) {
  MakeCompoundFile("doc.stg", {{u"A", "a"}});
  const std::string before = Bytes("doc.stg");
  // Both modes forbid others to write, one while reading and one while writing. The holder is
  // released at the end of each round, so the next mode starts with a free file.
  for (std::uint32_t held : {kReadShared, kWriteAlone | STGM_TRANSACTED}) {
    ComPtr<IStorage> first, second;
    ASSERT_EQ(StgOpenStorage(Path("doc.stg").c_str(), nullptr, held, nullptr, 0, first.put()), S_OK);
    EXPECT_EQ(StgCreateDocfile(Path("doc.stg").c_str(), kWriteAlone | STGM_CREATE, 0, second.put()),
              STG_E_SHAREVIOLATION);
    EXPECT_EQ(Bytes("doc.stg"), before);
  }
}

TEST_F(PlatformStorageShareFile, TheLocksFollowTheFileThroughCreationAndCommits) {
  ComPtr<IStorage> holder;
  ASSERT_EQ(StgCreateDocfile(Path("doc.stg").c_str(), kWriteAlone | STGM_TRANSACTED, 0, holder.put()), S_OK);
  // The lambda's own storage is released on return, so a probe that succeeds does not hold the
  // file against later steps.
  auto otherOpen = [&] {
    ComPtr<IStorage> other;
    return StgOpenStorage(Path("doc.stg").c_str(), nullptr, kReadShared, nullptr, 0, other.put());
  };
  EXPECT_EQ(otherOpen(), STG_E_SHAREVIOLATION);
  // Two rounds, because the second commit replaces a file that was itself put there by a commit. A
  // lock still tied to the replaced file would let the probe open the new one.
  for (int commit = 0; commit < 2; ++commit) {
    ASSERT_EQ(holder->Commit(STGC_DEFAULT), S_OK);  // each commit puts a new file in the old one's place
    EXPECT_EQ(otherOpen(), STG_E_SHAREVIOLATION);
  }
  holder.reset();
  EXPECT_EQ(otherOpen(), S_OK);
}

TEST_F(PlatformStorageShareFile, AnotherProcessIsRefusedAsWell) {
  MakeCompoundFile("doc.stg", {{u"A", "a"}});
  ComPtr<IStorage> holder;
  ASSERT_EQ(StgOpenStorage(Path("doc.stg").c_str(), nullptr, kWriteAlone | STGM_TRANSACTED, nullptr, 0, holder.put()),
            S_OK);
  const std::u16string path = Path("doc.stg");
  // The child reports through its exit status, because a failed expectation there would not reach
  // the parent's results. It leaves with _exit, which skips destructors and exit handlers, so its
  // inherited copy of holder is not released there.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    IStorage* storage = nullptr;
    const HRESULT hr = StgOpenStorage(path.c_str(), nullptr, kReadShared, nullptr, 0, &storage);
    ::_exit(hr == STG_E_SHAREVIOLATION ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit status, so this comes before the status is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tessoma::testing
