// IUnknown: slots 0, 1, 2 of every interface's table of functions. Any thread.
// Interfaces are abstract classes without virtual destructors, so their tables hold
// exactly their methods, in declaration order, after the three of IUnknown.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/com/guid.h"

namespace tessoma {

struct IUnknown {
  static constexpr IID kIID = GUID::Parse("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(const IID& riid, void** ppvObject) = 0;  // slot 0
  virtual std::uint32_t AddRef() = 0;                                      // slot 1
  virtual std::uint32_t Release() = 0;                                     // slot 2

 protected:
  ~IUnknown() = default;
};
inline constexpr IID IID_IUnknown = IUnknown::kIID;

// Each interface names its identifier: template <> constexpr IID kIidOf<IFoo> = ...;
template <typename T>
inline constexpr IID kIidOf = T::kIID;

// Reference count and QueryInterface for an object implementing the interfaces Is...
// The first interface is the object's identity (the IUnknown it answers).
template <typename... Is>
class ComObject : public Is... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) {
      *ppv = static_cast<FirstInterface*>(this);
    } else if (!(... || TryInterface<Is>(riid, ppv)) && !QueryExtra(riid, ppv)) {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Identity pointer of this object, without a new reference.
  IUnknown* Identity() { return static_cast<FirstInterface*>(this); }

 protected:
  virtual ~ComObject() = default;
  // Further interfaces (base interfaces of Is..., tear-offs); sets *ppv without AddRef.
  virtual bool QueryExtra(const IID& riid, void** ppv) { return false; }

 private:
  template <typename First, typename...>
  struct FirstOf { using type = First; };
  using FirstInterface = typename FirstOf<Is...>::type;

  template <typename I>
  bool TryInterface(const IID& riid, void** ppv) {
    if (riid != kIidOf<I>) return false;
    *ppv = static_cast<I*>(this);
    return true;
  }

  std::atomic<std::uint32_t> refs_{1};
};

}  // namespace tessoma
