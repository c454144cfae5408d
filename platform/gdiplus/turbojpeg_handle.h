// Owning handles for TurboJPEG's C objects: one template, one traits struct per type.
// Same thread rules as the object held.
#pragma once
#include <turbojpeg.h>

#include <utility>

namespace tessoma::gdiplus {

template <typename Traits>
class UniqueHandle final {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  // Adopts a handle that is already ours.
  explicit UniqueHandle(Type h) : h_(h) {}
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    reset(std::exchange(o.h_, Traits::Invalid()));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  void reset(Type h = Traits::Invalid()) {
    if (h_ != Traits::Invalid()) Traits::Free(h_);
    h_ = h;
  }
  // Releases what is held and hands out the address for an out-parameter.
  Type* put() {
    reset();
    return &h_;
  }
  Type get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::Invalid(); }

 private:
  Type h_ = Traits::Invalid();
};

struct TjHandleTraits {
  using Type = tjhandle;
  static Type Invalid() { return nullptr; }
  static void Free(Type h) { tjDestroy(h); }
};
using TjHandle = UniqueHandle<TjHandleTraits>;

// Buffers TurboJPEG allocates go back through tjFree.
struct TjBufferTraits {
  using Type = unsigned char*;
  static Type Invalid() { return nullptr; }
  static void Free(Type p) { tjFree(p); }
};
using TjBuffer = UniqueHandle<TjBufferTraits>;

}  // namespace tessoma::gdiplus
