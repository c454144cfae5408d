// When a storage's changes reach its file: transacted commits and reverts, direct mode's
// writes, and commits that fail.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/storage/gsf_handle.h"
#include "tests/platform/storage/storage_fixture.h"
#include "tests/support/ChildProcess.h"

namespace tessoma::testing {
namespace {

using storage::GErrorHandle;
using storage::GsfInfileHandle;
using storage::GsfInputHandle;
using storage::GsfOutfileHandle;
using storage::GsfOutputHandle;

// These tests open storages on files in the fixture's folder, change them, and then look at the
// disk from outside: as raw bytes, as an inode, or parsed with libgsf. That split shows whether a
// change is still held in the storage or has reached the file. The derived fixture further down
// starts each test with a 64 KiB stream added but not committed. Its tests make Commit fail, then
// check that both the old file and the pending stream are still there.
class PlatformStorageCommit : public StorageTest {
 protected:
  // STGM_DIRECT is zero, so passing it as extra leaves plain kWriteAlone, which means direct mode.
  // The check is an EXPECT because ASSERT cannot be used in a function that returns a value; after
  // a failure the caller gets whatever the open left in the pointer.
  ComPtr<IStorage> OpenForChange(const std::string& name, std::uint32_t extra = STGM_TRANSACTED) {
    ComPtr<IStorage> storage;
    EXPECT_EQ(StgOpenStorage(Path(name).c_str(), nullptr, kWriteAlone | extra, nullptr, 0, storage.put()), S_OK);
    return storage;
  }
  // A failed ASSERT here ends this helper but not the test that called it. The stream is released
  // on return, so callers commit or revert with no stream from this helper still open.
  static void AddStream(IStorage* storage, const char16_t* name, const std::string& bytes) {
    ComPtr<IStream> stream;
    ASSERT_EQ(storage->CreateStream(name, kNewStream, 0, 0, stream.put()), S_OK);
    WriteAll(stream.get(), bytes);
  }
  // st starts zeroed, so a stat that fails yields 0 rather than a leftover value.
  ino_t Inode(const std::string& name) const {
    struct stat st {};
    ::stat(File(name).c_str(), &st);
    return st.st_ino;
  }
};

TEST_F(PlatformStorageCommit, TransactedChangesReachTheFileOnlyOnCommitAndRevertForgetsThem) {
  MakeCompoundFile("doc.stg", {{u"Kept", "first"}});
  const std::string original = Bytes("doc.stg");
  ComPtr<IStorage> storage = OpenForChange("doc.stg");
  ASSERT_TRUE(storage);
  {
    // The scope releases the stream before the commit. The new text has 14 characters against the
    // 5 of "first" and is written from the start, so nothing of the old content can remain behind
    // it.
    ComPtr<IStream> kept;
    ASSERT_EQ(storage->OpenStream(u"Kept", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, kept.put()), S_OK);
    WriteAll(kept.get(), "FIRST, changed");
  }
  AddStream(storage.get(), u"Added", "new");
  // Compared as raw bytes, so a write that left the streams readable but touched the file would
  // still show.
  EXPECT_EQ(Bytes("doc.stg"), original);

  ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
  const std::string committed = Bytes("doc.stg");
  EXPECT_EQ(ReadWithGsf(committed),
            (std::map<std::string, std::string>{{"Kept", "FIRST, changed"}, {"Added", "new"}}));

  // Changes after the commit, then Revert: the file stays, the storage goes back to it, and
  // a stream still open is cut off.
  ComPtr<IStream> added;
  // This stream has to stay open across Revert, because the checks below are about what a stream
  // opened earlier answers afterwards.
  ASSERT_EQ(storage->OpenStream(u"Added", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, added.put()), S_OK);
  WriteAll(added.get(), "NEW, again");
  AddStream(storage.get(), u"Later", "later");
  ASSERT_EQ(storage->Revert(), S_OK);
  // The reference is the committed state and not the original one: Revert goes back to the last
  // commit, not to the state at opening.
  EXPECT_EQ(Bytes("doc.stg"), committed);
  char byte;
  // The old stream object stays cut off for reading and for writing, even though a stream of that
  // name exists again in the reverted storage.
  EXPECT_EQ(added->Read(&byte, 1, nullptr), STG_E_REVERTED);
  EXPECT_EQ(added->Write("x", 1, nullptr), STG_E_REVERTED);
  // It was opened STGM_SHARE_EXCLUSIVE, so it is let go before the same name is opened afresh.
  added.reset();
  EXPECT_EQ(StreamText(storage.get(), u"Added"), "new");
  EXPECT_EQ(StreamText(storage.get(), u"Later"), std::nullopt);

  // Released without a commit: discarded.
  AddStream(storage.get(), u"Dropped", "dropped");
  storage.reset();
  EXPECT_EQ(Bytes("doc.stg"), committed);
  // The folder listing also catches a temporary file that a commit, a revert or the discarding
  // release might leave.
  EXPECT_EQ(Listing(), std::vector<std::string>{"doc.stg"});
}

TEST_F(PlatformStorageCommit, DirectChangesAreWrittenOnCommitAndOnTheLastRelease) {
  ComPtr<IStorage> storage;
  ASSERT_EQ(StgCreateDocfile(Path("direct.stg").c_str(), kWriteAlone | STGM_CREATE, 0, storage.put()), S_OK);
  ComPtr<IStream> stream;
  ASSERT_EQ(storage->CreateStream(u"A", kNewStream, 0, 0, stream.put()), S_OK);
  WriteAll(stream.get(), "one");
  ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
  EXPECT_EQ(ReadWithGsf(Bytes("direct.stg")), (std::map<std::string, std::string>{{"A", "one"}}));

  // The stream stays open over the commit and keeps its position at 3, so "two" lands behind "one"
  // and the file ends with "onetwo". A commit that reset the position would give "two" instead.
  WriteAll(stream.get(), "two");
  stream.reset();
  // No second Commit is made, so the appended text has to reach the file without one, at the
  // latest with this release.
  storage.reset();
  EXPECT_EQ(ReadWithGsf(Bytes("direct.stg")), (std::map<std::string, std::string>{{"A", "onetwo"}}));

  // Opened and released without a change: the file is not rewritten.
  const ino_t before = Inode("direct.stg");
  storage = OpenForChange("direct.stg", STGM_DIRECT);
  EXPECT_EQ(StreamText(storage.get(), u"A"), "onetwo");
  storage.reset();
  // A rewrite that produced the same bytes would go unseen in a comparison of contents. The inode
  // number shows it when a new file is put in the old one's place.
  EXPECT_EQ(Inode("direct.stg"), before);
}

TEST_F(PlatformStorageCommit, ACommitThroughALinkReplacesTheFileAndKeepsItsPermissionsAndTheLink) {
  MakeCompoundFile("real.stg", {{u"A", "a"}});
  // Mode 0640 differs from the 0600 that mkstemp gives and from the 0644 usual for new files, so a
  // replacement that did not copy the old permissions would be noticed.
  fs::permissions(File("real.stg"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(File("real.stg"), File("link.stg"));
  ComPtr<IStorage> storage = OpenForChange("link.stg");
  AddStream(storage.get(), u"B", "b");
  ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
  // Renaming a new file onto the link's own path would turn the link into a regular file and leave
  // real.stg as it was; this check and the next one rule out both.
  EXPECT_TRUE(fs::is_symlink(File("link.stg")));
  EXPECT_EQ(ReadWithGsf(Bytes("real.stg")), (std::map<std::string, std::string>{{"A", "a"}, {"B", "b"}}));
  EXPECT_EQ(fs::status(File("real.stg")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(PlatformStorageCommit, ACommitKeepsNestedStoragesAndTheClassIdItDoesNotTouch) {
  // A file another program wrote with libgsf: a class id, a storage with a stream, a stream.
  const guint8 classId[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  {
    // Children are closed before their parent, innermost first, and the sink's bytes are taken
    // after the root is closed, because libgsf completes the compound file when the root closes.
    GsfOutputHandle sink = GsfOutputHandle::Adopt(gsf_output_memory_new());
    GsfOutfileHandle root = GsfOutfileHandle::Adopt(gsf_outfile_msole_new(sink.get()));
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root.get()), classId);
    GsfOutputHandle sub = GsfOutputHandle::Adopt(gsf_outfile_new_child(root.get(), "Sub", TRUE));
    GsfOutputHandle inner = GsfOutputHandle::Adopt(gsf_outfile_new_child(GSF_OUTFILE(sub.get()), "Inner", FALSE));
    ASSERT_TRUE(gsf_output_write(inner.get(), 5, reinterpret_cast<const guint8*>("inner")));
    ASSERT_TRUE(gsf_output_close(inner.get()));
    ASSERT_TRUE(gsf_output_close(sub.get()));
    GsfOutputHandle top = GsfOutputHandle::Adopt(gsf_outfile_new_child(root.get(), "Top", FALSE));
    ASSERT_TRUE(gsf_output_write(top.get(), 3, reinterpret_cast<const guint8*>("top")));
    ASSERT_TRUE(gsf_output_close(top.get()));
    ASSERT_TRUE(gsf_output_close(GSF_OUTPUT(root.get())));
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    // The string copies the bytes while the sink still owns them; its buffer goes away with the
    // handles at the end of this scope.
    Put("other.stg", std::string(reinterpret_cast<const char*>(bytes), gsf_output_size(sink.get())));
  }
  ComPtr<IStorage> storage = OpenForChange("other.stg");
  EXPECT_EQ(StreamText(storage.get(), u"Top"), "top");
  EXPECT_EQ(StreamText(storage.get(), u"Sub"), std::nullopt);  // a storage, not a stream
  AddStream(storage.get(), u"Mine", "mine");
  ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);

  const std::string file = Bytes("other.stg");
  // ReadWithGsf gives a nested storage just the marker "<storage>", so this proves that Sub
  // survived but not its content. Inner is looked up separately below.
  EXPECT_EQ(ReadWithGsf(file),
            (std::map<std::string, std::string>{{"Sub", "<storage>"}, {"Top", "top"}, {"Mine", "mine"}}));
  // FALSE tells libgsf not to free the buffer, so the input reads straight from file, which must
  // outlive it and must not change meanwhile.
  GsfInputHandle input = GsfInputHandle::Adopt(
      gsf_input_memory_new(reinterpret_cast<const guint8*>(file.data()), file.size(), FALSE));
  GErrorHandle error;
  GsfInfileHandle infile = GsfInfileHandle::Adopt(gsf_infile_msole_new(input.get(), error.put()));
  ASSERT_TRUE(infile);
  guint8 readId[16] = {};
  ASSERT_TRUE(gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile.get()), readId));
  EXPECT_EQ(std::memcmp(readId, classId, 16), 0);
  // The names are a path from the root downwards, and the null pointer ends the variable argument
  // list.
  GsfInputHandle inner = GsfInputHandle::Adopt(gsf_infile_child_by_vname(infile.get(), "Sub", "Inner", nullptr));
  ASSERT_TRUE(inner);
  ASSERT_EQ(gsf_input_size(inner.get()), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(gsf_input_read(inner.get(), 5, nullptr)), 5), "inner");
}

// What every failed commit must leave: the old file as it was, nothing else in its folder,
// and a storage that still holds its changes.
class PlatformStorageFailedCommit : public PlatformStorageCommit {
 protected:
  // The base SetUp runs first because it prepares the folder used here. The storage is opened
  // transacted, so Big exists in storage_ alone when the test body starts, and original_ is the
  // file without it.
  void SetUp() override {
    PlatformStorageCommit::SetUp();
    MakeCompoundFile("doc.stg", {{u"A", "old"}});
    original_ = Bytes("doc.stg");
    storage_ = OpenForChange("doc.stg");
    AddStream(storage_.get(), u"Big", Pattern(64 * 1024));
  }
  // Big is read through storage_ because the file never received it; finding its full pattern
  // shows that the failed commit did not use up or drop the pending change.
  void ExpectOldFileWhole() {
    EXPECT_EQ(Bytes("doc.stg"), original_);
    EXPECT_EQ(Listing(), std::vector<std::string>{"doc.stg"});
    EXPECT_EQ(StreamText(storage_.get(), u"Big"), Pattern(64 * 1024));
  }

  std::string original_;
  ComPtr<IStorage> storage_;
};

TEST_F(PlatformStorageFailedCommit, ADiskThatTakesNoMoreFailsTheCommit) {
  // A file size limit holds for root too; the write past it fails with EFBIG.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. With the signal ignored, the write returns an error that
  // Commit can turn into a code.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  // Only the soft limit is lowered, since an unprivileged process could not raise a hard limit
  // again. At 16 KiB it is well below the 64 KiB of Big, so the new file cannot be completed.
  struct rlimit small = saved;
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked after the limit and the signal handler are restored, so that
  // neither affects the checks or the output of the test run.
  const HRESULT hr = storage_->Commit(STGC_DEFAULT);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(hr, STG_E_MEDIUMFULL);
  ExpectOldFileWhole();
  // Once there is room again, the same changes commit.
  ASSERT_EQ(storage_->Commit(STGC_DEFAULT), S_OK);
  EXPECT_EQ(ReadWithGsf(Bytes("doc.stg"))->at("Big"), Pattern(64 * 1024));
}

TEST_F(PlatformStorageFailedCommit, AFolderMadeReadOnlyFailsTheCommit) {
  // Permission bits do not hold root back, hence the unprivileged run. Read and execute on the
  // folder still let its files be found and read, but no entry can be created or renamed in it.
  RunUnprivileged({root_}, [&] {
    fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(storage_->Commit(STGC_DEFAULT), STG_E_ACCESSDENIED);
    fs::permissions(root_, fs::perms::owner_all);
    ExpectOldFileWhole();
  });
}

TEST_F(PlatformStorageCommit, ACommitAfterTheFolderWasRemovedFails) {
  fs::create_directory(root_ / "sub");
  ComPtr<IStorage> storage;
  ASSERT_EQ(StgCreateDocfile(Path("sub/doc.stg").c_str(), kWriteAlone | STGM_TRANSACTED, 0, storage.put()), S_OK);
  AddStream(storage.get(), u"A", "a");
  // The folder disappears while the storage is open, so the commit has nowhere to put its file.
  fs::remove_all(root_ / "sub");
  EXPECT_EQ(storage->Commit(STGC_DEFAULT), STG_E_PATHNOTFOUND);
  EXPECT_EQ(StreamText(storage.get(), u"A"), "a");
  // Commit must report the missing folder and not create it again.
  EXPECT_FALSE(fs::exists(root_ / "sub"));
}

}  // namespace
}  // namespace tessoma::testing
