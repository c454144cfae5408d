// IStorage for the root storage of a compound file. The streams live in memory; the file is
// written whole by a commit (and, in direct mode, by the last release after a change), and is
// otherwise left alone. Caller's thread; the storage and its streams on one thread at a time.
#pragma once
#include <memory>
#include <vector>

#include "platform/storage.h"
#include "platform/storage/access_mode.h"
#include "platform/storage/compound_image.h"
#include "platform/storage/storage_file.h"

namespace tessoma::storage {

class StorageStream;

class RootStorage final : public ComObject<IStorage> {
 public:
  // content is what the file holds now.
  RootStorage(std::unique_ptr<StorageFile> file, const AccessMode& mode, CompoundStorage content);

  HRESULT CreateStream(const char16_t* pwcsName, std::uint32_t grfMode, std::uint32_t reserved1,
                       std::uint32_t reserved2, IStream** ppstm) override;
  HRESULT OpenStream(const char16_t* pwcsName, void* reserved1, std::uint32_t grfMode, std::uint32_t reserved2,
                     IStream** ppstm) override;
  HRESULT Commit(std::uint32_t grfCommitFlags) override;
  HRESULT Revert() override;

  // From the streams: one of them changed its bytes, or was released.
  void MarkChanged() { changed_ = true; }
  void StreamClosed(StorageStream* stream);

 protected:
  ~RootStorage() override;

 private:
  CompoundElement* Find(std::u16string_view name);
  bool IsOpen(std::u16string_view name) const;
  HRESULT NewStream(const std::u16string& name, std::shared_ptr<Bytes> bytes, const AccessMode& mode,
                    IStream** ppstm);
  // Writes the working copy into the file.
  HRESULT WriteFile();
  void RevertStreams();

  std::unique_ptr<StorageFile> file_;
  AccessMode mode_;
  CompoundStorage working_;
  // Transacted and writable: the content as last committed, for Revert.
  CompoundStorage committed_;
  std::vector<StorageStream*> streams_;  // open ones, borrowed
  bool changed_ = false;
};

}  // namespace tessoma::storage
