// A fake object that counts AddRef and Release, for tests of reference counting.
#pragma once
#include "platform/com.h"

namespace tessoma::testing {

// The protected destructor keeps callers from deleting through the interface; they have to use
// Release.
struct ICounted : IUnknown {
  static constexpr IID kIID = GUID::Parse("{6A3E0B51-2C7D-4B8E-9F10-3D4C5B6A7F01}");
  virtual std::int32_t Value() = 0;

 protected:
  ~ICounted() = default;
};

// Deletes itself at the last Release, so it must be created with new.
class CountingObject final : public ICounted {
 public:
  explicit CountingObject(int* destroyed = nullptr) : destroyed_(destroyed) {}
  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == ICounted::kIID) {
      *ppv = static_cast<ICounted*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { ++addRefs; return ++refs; }
  std::uint32_t Release() override {
    ++releases;
    // The new count is kept in a local because the member is gone after the delete, and the return
    // value is still needed.
    std::uint32_t left = --refs;
    if (left == 0) {
      // This counter lives outside the object, so a test can read it after the destruction.
      if (destroyed_) ++*destroyed_;
      delete this;
    }
    return left;
  }
  std::int32_t Value() override { return 42; }

  // Starts at 1: whoever creates the object owns that first reference.
  std::uint32_t refs = 1;
  int addRefs = 0;
  int releases = 0;

 private:
  int* destroyed_;
};

}  // namespace tessoma::testing
