/*
 * Serves reads, writes, seeks and resizes straight from a byte buffer shared with the storage, at
 * a position this object keeps for itself. Changes land in the buffer at once and are reported
 * through MarkChanged, so Commit has nothing left to move. Revert cuts both links, and the owner
 * check at the head of the stream calls then keeps them off the released buffer.
 */
#include "platform/storage/storage_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/storage.h"
#include "platform/storage/root_storage.h"

namespace tessoma::storage {

namespace {
// The largest stream a compound file of 512-byte blocks may hold.
constexpr std::uint64_t kMaxStreamSize = 0x80000000u;
}  // namespace

StorageStream::StorageStream(RootStorage* owner, std::u16string name, std::shared_ptr<Bytes> bytes, bool canRead,
                             bool canWrite)
    : owner_(owner), name_(std::move(name)), bytes_(std::move(bytes)), canRead_(canRead), canWrite_(canWrite) {}

StorageStream::~StorageStream() {
  // After Revert there is no owner to tell, and the storage may already be gone.
  if (owner_) owner_->StreamClosed(this);
}

void StorageStream::Revert() {
  owner_ = nullptr;
  bytes_.reset();
}

HRESULT StorageStream::Read(void* pv, std::uint32_t cb, std::uint32_t* pcbRead) {
  if (pcbRead) *pcbRead = 0;
  if (!owner_) return STG_E_REVERTED;
  if (!pv && cb) return E_POINTER;
  if (!canRead_) return STG_E_ACCESSDENIED;
  const Bytes& data = *bytes_;
  // Seek may leave position_ beyond the end, where the subtraction would wrap; such a read yields
  // 0 bytes. With 10 bytes, position 8 and cb 5, n is 2 and the result S_FALSE.
  const std::size_t n = position_ < data.size() ? std::min<std::uint64_t>(cb, data.size() - position_) : 0;
  if (n) std::memcpy(pv, data.data() + position_, n);
  position_ += n;
  if (pcbRead) *pcbRead = static_cast<std::uint32_t>(n);
  return n == cb ? S_OK : S_FALSE;
}

HRESULT StorageStream::Write(const void* pv, std::uint32_t cb, std::uint32_t* pcbWritten) {
  if (pcbWritten) *pcbWritten = 0;
  if (!owner_) return STG_E_REVERTED;
  if (!pv && cb) return E_POINTER;
  if (!canWrite_) return STG_E_ACCESSDENIED;
  // position_ never exceeds the largest signed 64-bit value, so adding a 32-bit cb cannot wrap. A
  // write ending exactly at the limit passes.
  if (position_ + cb > kMaxStreamSize) return STG_E_MEDIUMFULL;
  Bytes& data = *bytes_;
  try {
    // Growing comes before the copy, so a failed allocation returns with position_ unmoved and no
    // change reported.
    if (position_ + cb > data.size()) data.resize(static_cast<std::size_t>(position_ + cb));
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  if (cb) std::memcpy(data.data() + position_, pv, cb);
  position_ += cb;
  owner_->MarkChanged();
  if (pcbWritten) *pcbWritten = cb;
  return S_OK;
}

HRESULT StorageStream::Seek(std::int64_t dlibMove, std::uint32_t dwOrigin, std::uint64_t* plibNewPosition) {
  if (!owner_) return STG_E_REVERTED;
  // An unknown origin becomes -1, which the check below refuses along with overflow and negative
  // targets. From the end of 10 bytes, -3 gives 7, while -11 fails and leaves position_ alone.
  std::int64_t base = dwOrigin == STREAM_SEEK_SET   ? 0
                      : dwOrigin == STREAM_SEEK_CUR ? static_cast<std::int64_t>(position_)
                      : dwOrigin == STREAM_SEEK_END ? static_cast<std::int64_t>(bytes_->size())
                                                    : -1;
  std::int64_t target = 0;
  if (base < 0 || __builtin_add_overflow(base, dlibMove, &target) || target < 0) return E_INVALIDARG;
  position_ = static_cast<std::uint64_t>(target);
  if (plibNewPosition) *plibNewPosition = position_;
  return S_OK;
}

HRESULT StorageStream::SetSize(std::uint64_t libNewSize) {
  if (!owner_) return STG_E_REVERTED;
  if (!canWrite_) return STG_E_ACCESSDENIED;
  if (libNewSize > kMaxStreamSize) return STG_E_MEDIUMFULL;
  try {
    // position_ stays put even when the stream shrinks below it; the next Read then returns no
    // bytes.
    bytes_->resize(static_cast<std::size_t>(libNewSize));
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  owner_->MarkChanged();
  return S_OK;
}

HRESULT StorageStream::Commit(std::uint32_t) { return owner_ ? S_OK : STG_E_REVERTED; }

bool StorageStream::QueryExtra(const IID& riid, void** ppv) {
  if (riid != ISequentialStream::kIID) return false;
  *ppv = static_cast<ISequentialStream*>(this);
  return true;
}

}  // namespace tessoma::storage
