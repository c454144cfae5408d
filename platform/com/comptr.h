// ComPtr: one counted reference to an interface. Same thread rules as the object it holds.
#pragma once
#include <cstddef>
#include <utility>

#include "platform/com/error.h"
#include "platform/com/unknown.h"

namespace tessoma {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference; use Attach() to adopt one that is already ours.
  explicit ComPtr(T* p) : p_(p) { if (p_) p_->AddRef(); }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.get())) {}
  ~ComPtr() { reset(); }

  ComPtr& operator=(const ComPtr& o) {
    ComPtr(o).swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& o) noexcept {
    ComPtr(std::move(o)).swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  static ComPtr Adopt(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  void attach(T* p) {
    reset();
    p_ = p;
  }
  [[nodiscard]] T* detach() { return std::exchange(p_, nullptr); }
  // Releases what is held and hands out the address for an out-parameter.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  void swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // QueryInterface for U; empty on failure, with the status in *hr when asked.
  template <typename U>
  ComPtr<U> As(HRESULT* hr = nullptr) const {
    ComPtr<U> r;
    HRESULT h = p_ ? p_->QueryInterface(kIidOf<U>, r.put_void()) : E_POINTER;
    if (hr) *hr = h;
    return r;
  }
  // QueryInterface for U; a failure is raised as its HRESULT (RaisedError), from the caller.
  template <typename U>
  [[nodiscard]] ComPtr<U> Query(SourceLocation where = SourceLocation::current()) const {
    HRESULT hr = S_OK;
    ComPtr<U> r = As<U>(&hr);
    RaiseIfFailed(hr, where);
    return r;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

// Creates a ComObject-derived object and adopts its first reference.
template <typename T, typename... Args>
ComPtr<T> MakeCom(Args&&... args) {
  return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

// True when both pointers are the same object (compares their IUnknown identities).
template <typename A, typename B>
bool SameObject(A* a, B* b) {
  if (!a || !b) return static_cast<void*>(a) == static_cast<void*>(b);
  ComPtr<IUnknown> ua, ub;
  a->QueryInterface(IID_IUnknown, ua.put_void());
  b->QueryInterface(IID_IUnknown, ub.put_void());
  return ua.get() == ub.get();
}

}  // namespace tessoma
