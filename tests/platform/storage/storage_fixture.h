// A temporary folder per test and the helpers the storage tests share: files and streams as
// strings, and a compound file read back with libgsf's own reader.
#pragma once
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-memory.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/text.h"
#include "platform/storage.h"
#include "platform/storage/gsf_handle.h"
#include "tests/support/StreamBytes.h"

namespace tessoma::testing {

namespace fs = std::filesystem;

// Reads and writes with nobody else let in. The root storages made through StgCreateDocfile here
// use it together with STGM_CREATE | STGM_TRANSACTED.
inline constexpr std::uint32_t kWriteAlone = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// STGM_CREATE lets a stream of the same name be replaced instead of reported as existing. The
// access is write-only, so a test that must read back through the same pointer needs
// STGM_READWRITE.
inline constexpr std::uint32_t kNewStream = STGM_WRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;
inline constexpr std::uint32_t kReadStream = STGM_READ | STGM_SHARE_EXCLUSIVE;
inline constexpr std::uint32_t kReadShared = STGM_READ | STGM_SHARE_DENY_WRITE;

// Bytes that differ from position to position and from seed to seed.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
  std::string out(size, '\0');
  // A xorshift generator, one step per character, keeping the low byte. The same size and seed
  // give the same string, and a shorter pattern is a prefix of a longer one. The state must not
  // start at zero, where it would stay, so the seed must differ from the constant.
  std::uint32_t x = 2463534242u ^ seed;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return out;
}

inline void WriteAll(IStream* stream, const std::string& bytes) {
  std::uint32_t written = 0;
  // The count is passed as 32 bits, so the string has to stay below 4 GiB. EXPECT lets the test go
  // on after a failed write.
  EXPECT_EQ(stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written), S_OK);
  EXPECT_EQ(written, bytes.size());
}

// One stream's content, through OpenStream; nullopt when it cannot be opened.
inline std::optional<std::string> StreamText(IStorage* storage, const char16_t* name) {
  ComPtr<IStream> stream;
  // The mode is exclusive, so a stream that is still held open also gives nullopt. An empty stream
  // gives an empty string instead.
  if (storage->OpenStream(name, nullptr, kReadStream, 0, stream.put()) != S_OK) return std::nullopt;
  return ReadAll(stream.get());
}

// The root storage's elements as libgsf reads them: name to bytes, storages marked "<storage>".
inline std::optional<std::map<std::string, std::string>> ReadWithGsf(const std::string& file) {
  using namespace storage;
  // FALSE leaves the buffer with the caller: libgsf reads straight from file, which must outlive
  // the handles.
  GsfInputHandle input = GsfInputHandle::Adopt(
      gsf_input_memory_new(reinterpret_cast<const guint8*>(file.data()), file.size(), FALSE));
  GErrorHandle error;
  GsfInfileHandle infile = GsfInfileHandle::Adopt(gsf_infile_msole_new(input.get(), error.put()));
  if (!infile) return std::nullopt;
  std::map<std::string, std::string> elements;
  for (int i = 0; i < gsf_infile_num_children(infile.get()); ++i) {
    GsfInputHandle child = GsfInputHandle::Adopt(gsf_infile_child_by_index(infile.get(), i));
    std::string bytes(static_cast<std::size_t>(gsf_input_size(child.get())), '\0');
    // libgsf answers -1 for an element that cannot have children and 0 for an empty storage, so
    // the test is >= 0 and not > 0.
    if (gsf_infile_num_children(GSF_INFILE(child.get())) >= 0)
      bytes = "<storage>";
    else if (!bytes.empty())
      gsf_input_read(child.get(), bytes.size(), reinterpret_cast<guint8*>(bytes.data()));
    elements[gsf_infile_name_by_index(infile.get(), i)] = bytes;
  }
  return elements;
}

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessoma-storage-XXXXXX";
    // mkdtemp writes the final name over the X's in pattern itself. Throwing also ends a derived
    // SetUp that called this one, where an ASSERT would only return to it.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // Folders a test has locked get their owner rights back before the iterator steps into them;
    // otherwise remove_all could not empty them.
    for (const auto& e : fs::recursive_directory_iterator(root_, ec))
      if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  // The name must be relative, since joining an absolute one would drop root_.
  std::string File(const std::string& name) const { return (root_ / name).string(); }
  std::u16string Path(const std::string& name) const { return FromUtf8(File(name)); }

  std::string Bytes(const std::string& name) const {
    // A missing file reads as an empty string, the same as an empty file.
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& name, const std::string& bytes) const {
    // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file closed on return.
    std::ofstream(File(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // A compound file holding the streams, written through this platform.
  void MakeCompoundFile(const std::string& name, const std::vector<std::pair<std::u16string, std::string>>& streams) {
    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(Path(name).c_str(), kWriteAlone | STGM_CREATE | STGM_TRANSACTED, 0, storage.put()),
              S_OK);
    for (const auto& [streamName, bytes] : streams) {
      ComPtr<IStream> stream;
      ASSERT_EQ(storage->CreateStream(streamName.c_str(), kNewStream, 0, 0, stream.put()), S_OK);
      WriteAll(stream.get(), bytes);
    }
    // The storage is transacted, so the streams reach the file only here. A failed ASSERT leaves
    // this helper but not the calling test.
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
  }

  fs::path root_;
};

}  // namespace tessoma::testing
