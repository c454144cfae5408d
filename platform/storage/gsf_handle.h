// Owning references to libgsf's objects and GLib's errors: one template, one traits struct per
// C type. Adopt() takes a reference that is already ours; nothing else unrefs them.
// Same thread rules as the object held.
#pragma once
#include <gsf/gsf.h>

#include <cstddef>
#include <utility>

namespace tessoma::storage {

template <typename T, typename Traits>
class GsfHandle final {
 public:
  GsfHandle() = default;
  GsfHandle(std::nullptr_t) {}
  GsfHandle(GsfHandle&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GsfHandle& operator=(GsfHandle&& o) noexcept {
    GsfHandle(std::move(o)).swap(*this);
    return *this;
  }
  GsfHandle(const GsfHandle&) = delete;
  GsfHandle& operator=(const GsfHandle&) = delete;
  ~GsfHandle() { reset(); }

  // The reference is already ours (a "transfer full" result).
  [[nodiscard]] static GsfHandle Adopt(T* p) {
    GsfHandle h;
    h.p_ = p;
    return h;
  }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) Traits::Unref(p);
  }
  // Frees what is held and hands out the address for a "transfer full" out-parameter.
  T** put() {
    reset();
    return &p_;
  }
  void swap(GsfHandle& o) noexcept { std::swap(p_, o.p_); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// Every libgsf object is a GObject.
template <typename T>
struct GObjectTraits {
  static void Unref(T* p) { g_object_unref(p); }
};

struct GErrorTraits {
  static void Unref(GError* p) { g_error_free(p); }
};

using GsfInputHandle = GsfHandle<GsfInput, GObjectTraits<GsfInput>>;
using GsfInfileHandle = GsfHandle<GsfInfile, GObjectTraits<GsfInfile>>;
using GsfOutputHandle = GsfHandle<GsfOutput, GObjectTraits<GsfOutput>>;
using GsfOutfileHandle = GsfHandle<GsfOutfile, GObjectTraits<GsfOutfile>>;
using GErrorHandle = GsfHandle<GError, GErrorTraits>;

}  // namespace tessoma::storage
