// GUID and its 38-character registry text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". Any thread.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/com/hresult.h"

namespace tessoma {

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::array<std::uint8_t, 8> Data4{};

  friend constexpr bool operator==(const GUID&, const GUID&) = default;

  // Parses the braced form at compile time; a malformed literal fails to compile.
  static consteval GUID Parse(std::string_view text) {
    GUID g;
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
      throw "malformed GUID literal";
    auto hex = [&](std::size_t pos, std::size_t digits) {
      std::uint32_t v = 0;
      for (std::size_t i = pos; i < pos + digits; ++i) {
        char c = text[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) throw "malformed GUID literal";
        v = v * 16 + static_cast<std::uint32_t>(d);
      }
      return v;
    };
    g.Data1 = hex(1, 8);
    g.Data2 = static_cast<std::uint16_t>(hex(10, 4));
    g.Data3 = static_cast<std::uint16_t>(hex(15, 4));
    g.Data4[0] = static_cast<std::uint8_t>(hex(20, 2));
    g.Data4[1] = static_cast<std::uint8_t>(hex(22, 2));
    for (std::size_t i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<std::uint8_t>(hex(25 + 2 * i, 2));
    return g;
  }
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;

inline constexpr GUID GUID_NULL{};

// Parses the braced 38-character form only; anything else gives CO_E_CLASSSTRING.
// A null text gives E_INVALIDARG, as a null pointer does on the original platform.
[[nodiscard]] HRESULT CLSIDFromString(const char16_t* text, GUID* out);
[[nodiscard]] inline HRESULT IIDFromString(const char16_t* text, GUID* out) { return CLSIDFromString(text, out); }

// A name-based identifier (RFC 4122 version 5: SHA-1 over the namespace and the UTF-8 name),
// the same for the same namespace and name on every machine.
GUID NameBasedGuid(const GUID& ns, std::string_view utf8Name);

// Upper-case braced text, 38 characters.
std::u16string StringFromGUID(const GUID& guid);
std::string StringFromGUIDUtf8(const GUID& guid);

}  // namespace tessoma

template <>
struct std::hash<tessoma::GUID> {
  std::size_t operator()(const tessoma::GUID& g) const noexcept {
    std::uint64_t a, b;
    std::memcpy(&a, &g, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
    return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};
