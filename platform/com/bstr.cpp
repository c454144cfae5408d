/*
 * Allocates and frees counted UTF-16 strings and task memory on top of malloc and free. The string
 * allocators all end in the byte-counted one, and freeing and measuring step back from the pointer
 * to the count before it. A BSTR passed in must therefore come from these allocators.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace tessoma {

// Layout as on the original platform: a 32-bit byte count, then the characters and a
// terminating NUL; the BSTR points at the first character.
BSTR SysAllocStringByteLen(const char* bytes, std::uint32_t byteLength) {
  if (byteLength > 0x7FFFFFF0u) return nullptr;
  auto* block = static_cast<char*>(std::malloc(sizeof(std::uint32_t) + byteLength + sizeof(char16_t) + 1));
  if (!block) return nullptr;
  std::memcpy(block, &byteLength, sizeof byteLength);
  char* data = block + sizeof(std::uint32_t);
  if (bytes) std::memcpy(data, bytes, byteLength);
  else std::memset(data, 0, byteLength);
  // Three zero bytes, so an odd count still gets a whole aligned NUL: after 5 bytes, bytes 6 and 7
  // form it.
  std::memset(data + byteLength, 0, sizeof(char16_t) + 1);
  return reinterpret_cast<BSTR>(data);
}

BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length) {
  // Keeps the doubling below from wrapping around 32 bits.
  if (length > 0x3FFFFFF0u) return nullptr;
  return SysAllocStringByteLen(reinterpret_cast<const char*>(text), length * sizeof(char16_t));
}

BSTR SysAllocString(const char16_t* text) {
  if (!text) return nullptr;
  std::uint32_t n = 0;
  while (text[n]) ++n;
  return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<char*>(text) - sizeof(std::uint32_t));
}

std::uint32_t SysStringByteLen(BSTR text) {
  if (!text) return 0;
  std::uint32_t n;
  std::memcpy(&n, reinterpret_cast<char*>(text) - sizeof n, sizeof n);
  return n;
}

std::uint32_t SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(char16_t); }

// A request for zero bytes still gets a block, so null means failure.
void* CoTaskMemAlloc(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void CoTaskMemFree(void* block) { std::free(block); }

}  // namespace tessoma
