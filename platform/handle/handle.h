// Handle: the one owner of a C resource, with one small traits struct per C type. It knows no
// library: the traits live beside the library they wrap (platform/gst/handle.h, ...).
// Construction says whose reference it is: Adopt() takes one that is already ours, Ref() takes
// a new one (only for counted kinds; for GstObject that is gst_object_ref_sink, so floating
// results of factories are sunk the same way everywhere). Same thread rules as what is held.
//
// A traits struct gives:
//   using Type = ...;              the C value held (a pointer, a descriptor, ...)
//   static Type Invalid();         the value that holds nothing
//   static void Close(Type);       gives the resource back
//   static Type Ref(Type);         optional: takes another reference (makes the handle copyable)
#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>

namespace tessoma {

template <typename Traits>
concept CountedHandleTraits = requires(typename Traits::Type v) {
  { Traits::Ref(v) } -> std::same_as<typename Traits::Type>;
};

template <typename Traits>
class Handle final {
 public:
  using Type = typename Traits::Type;

  Handle() = default;
  Handle(std::nullptr_t)
    requires std::is_pointer_v<Type>
  {}
  Handle(const Handle& o)
    requires CountedHandleTraits<Traits>
      : v_(o ? Traits::Ref(o.v_) : Traits::Invalid()) {}
  Handle(Handle&& o) noexcept : v_(std::exchange(o.v_, Traits::Invalid())) {}
  ~Handle() { reset(); }

  Handle& operator=(const Handle& o)
    requires CountedHandleTraits<Traits>
  {
    Handle(o).swap(*this);
    return *this;
  }
  Handle& operator=(Handle&& o) noexcept {
    Handle(std::move(o)).swap(*this);
    return *this;
  }
  Handle& operator=(std::nullptr_t)
    requires std::is_pointer_v<Type>
  {
    reset();
    return *this;
  }

  // The reference is already ours (a "transfer full" result, a descriptor open returned).
  [[nodiscard]] static Handle Adopt(Type v) {
    Handle h;
    h.v_ = v;
    return h;
  }
  // Takes a reference of our own on a borrowed or floating object.
  [[nodiscard]] static Handle Ref(Type v)
    requires CountedHandleTraits<Traits>
  {
    Handle h;
    if (v != Traits::Invalid()) h.v_ = Traits::Ref(v);
    return h;
  }

  void reset() {
    Type v = std::exchange(v_, Traits::Invalid());
    if (v != Traits::Invalid()) Traits::Close(v);
  }
  // Hands the resource over; the caller closes it.
  [[nodiscard]] Type release() { return std::exchange(v_, Traits::Invalid()); }
  // Closes what is held and hands out the address for a "transfer full" out-parameter.
  Type* put() {
    reset();
    return &v_;
  }
  void swap(Handle& o) noexcept { std::swap(v_, o.v_); }

  Type get() const { return v_; }
  Type operator->() const
    requires std::is_pointer_v<Type>
  {
    return v_;
  }
  explicit operator bool() const { return v_ != Traits::Invalid(); }
  friend bool operator==(const Handle& a, const Handle& b) { return a.v_ == b.v_; }

 private:
  Type v_ = Traits::Invalid();
};

// The traits of a C object held by pointer: null holds nothing.
template <typename T>
struct PointerTraits {
  using Type = T*;
  static constexpr Type Invalid() { return nullptr; }
};

}  // namespace tessoma
