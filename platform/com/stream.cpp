/*
 * Keeps a byte stream in a growing vector with one position that reads, writes and seeks share.
 * The position may lie past the end: reads there return nothing, and a write fills the gap with
 * zeros.
 */
#include "platform/com/stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tessoma {

namespace {
class MemoryStream final : public ComObject<IStream> {
 public:
  HRESULT Read(void* pv, std::uint32_t cb, std::uint32_t* pcbRead) override {
    if (!pv && cb) return E_POINTER;
    // The position is compared first because the unsigned subtraction would wrap when it lies past
    // the end.
    std::size_t n = pos_ < data_.size() ? std::min<std::size_t>(cb, data_.size() - pos_) : 0;
    if (n) std::memcpy(pv, data_.data() + pos_, n);
    pos_ += n;
    if (pcbRead) *pcbRead = static_cast<std::uint32_t>(n);
    // With 10 bytes left, asking for 16 copies 10 and returns S_FALSE; asking for 0 is S_OK.
    return n == cb ? S_OK : S_FALSE;
  }
  HRESULT Write(const void* pv, std::uint32_t cb, std::uint32_t* pcbWritten) override {
    if (!pv && cb) return E_POINTER;
    if (pos_ + cb > data_.size()) data_.resize(pos_ + cb);
    if (cb) std::memcpy(data_.data() + pos_, pv, cb);
    pos_ += cb;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }
  HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPos) override {
    std::int64_t base = origin == STREAM_SEEK_SET ? 0
                        : origin == STREAM_SEEK_CUR ? static_cast<std::int64_t>(pos_)
                        : origin == STREAM_SEEK_END ? static_cast<std::int64_t>(data_.size())
                                                    : -1;
    // A base of -1 marks an unknown origin. A refused seek leaves the position alone.
    if (base < 0 || base + move < 0) return E_INVALIDARG;
    pos_ = static_cast<std::size_t>(base + move);
    if (newPos) *newPos = pos_;
    return S_OK;
  }
  HRESULT SetSize(std::uint64_t size) override {
    // The position stays where it was, even when the data now ends before it.
    data_.resize(static_cast<std::size_t>(size));
    return S_OK;
  }
  HRESULT Commit(std::uint32_t) override { return S_OK; }

 protected:
  bool QueryExtra(const IID& riid, void** ppv) override {
    // ComObject matches only IStream itself, so its base interface is answered here;
    // QueryInterface adds the reference.
    if (riid != ISequentialStream::kIID) return false;
    *ppv = static_cast<ISequentialStream*>(this);
    return true;
  }

 private:
  std::vector<std::uint8_t> data_;
  std::size_t pos_ = 0;
};
}  // namespace

HRESULT CreateStreamOnMemory(IStream** ppStream) {
  if (!ppStream) return E_POINTER;
  *ppStream = new MemoryStream();
  // The object starts with a count of one, which now belongs to the caller.
  return S_OK;
}

}  // namespace tessoma
