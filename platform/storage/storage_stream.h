// IStream over one stream of a root storage. The bytes are the storage's working copy, so what
// is written here is what the storage commits. Once the storage is released or reverted the
// stream answers STG_E_REVERTED. Caller's thread, the storage's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/stream.h"
#include "platform/storage/compound_image.h"

namespace tessoma::storage {

class RootStorage;

class StorageStream final : public ComObject<IStream> {
 public:
  // owner is borrowed until it calls Revert().
  StorageStream(RootStorage* owner, std::u16string name, std::shared_ptr<Bytes> bytes, bool canRead, bool canWrite);

  HRESULT Read(void* pv, std::uint32_t cb, std::uint32_t* pcbRead) override;
  HRESULT Write(const void* pv, std::uint32_t cb, std::uint32_t* pcbWritten) override;
  HRESULT Seek(std::int64_t dlibMove, std::uint32_t dwOrigin, std::uint64_t* plibNewPosition) override;
  HRESULT SetSize(std::uint64_t libNewSize) override;
  HRESULT Commit(std::uint32_t grfCommitFlags) override;

  const std::u16string& Name() const { return name_; }
  // The storage goes or forgets its changes: the stream lets go of both.
  void Revert();

 protected:
  ~StorageStream() override;
  bool QueryExtra(const IID& riid, void** ppv) override;

 private:
  RootStorage* owner_;
  std::u16string name_;
  std::shared_ptr<Bytes> bytes_;
  std::uint64_t position_ = 0;
  bool canRead_;
  bool canWrite_;
};

}  // namespace tessoma::storage
