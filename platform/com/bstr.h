// BSTR (length-prefixed UTF-16) and task memory. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tessoma {

using BSTR = char16_t*;

// Copies up to the first NUL; null text gives a null BSTR.
BSTR SysAllocString(const char16_t* text);
// Copies exactly length characters, NULs included; null text gives that many zeros.
BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length);
// Byte-counted form: holds 8-bit text when the caller says so.
BSTR SysAllocStringByteLen(const char* bytes, std::uint32_t byteLength);
void SysFreeString(BSTR text);
std::uint32_t SysStringLen(BSTR text);
std::uint32_t SysStringByteLen(BSTR text);

void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* block);

// Owns one BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text) : s_(SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()))) {}
  // Takes over the string without copying it, so the caller must not free it.
  static Bstr Adopt(BSTR s) {
    Bstr b;
    b.s_ = s;
    return b;
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  Bstr& operator=(Bstr&& o) noexcept {
    // The old string moves to o and is freed with it.
    std::swap(s_, o.s_);
    return *this;
  }
  ~Bstr() { SysFreeString(s_); }

  BSTR get() const { return s_; }
  // Frees the held string first, since the callee will overwrite the pointer.
  BSTR* put() {
    SysFreeString(std::exchange(s_, nullptr));
    return &s_;
  }
  // The caller then owns the string and must free it with SysFreeString.
  [[nodiscard]] BSTR detach() { return std::exchange(s_, nullptr); }
  std::u16string str() const { return s_ ? std::u16string(s_, SysStringLen(s_)) : std::u16string(); }

 private:
  BSTR s_ = nullptr;
};

}  // namespace tessoma
