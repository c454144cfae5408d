/*
 * Converts GUIDs to and from their braced text and derives repeatable ones from names. Parsing
 * checks length and punctuation first, then reads each hex field at its fixed position. The layout
 * is the one GUID::Parse uses at compile time, so the two must change together.
 */
#include "platform/com/guid.h"

#include <glib.h>

#include <cstdio>
#include <cstring>

namespace tessoma {

namespace {
// Returns 0 to 15, or -1 for any other character, which ReadHex treats as failure.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Shifts in one digit at a time: "1A" gives 1, then 1 * 16 + 10 = 26. At most eight digits fit the
// 32-bit result. The caller must have checked the length, and *out is written only on success.
bool ReadHex(const char16_t* text, std::size_t pos, std::size_t digits, std::uint32_t* out) {
  std::uint32_t v = 0;
  for (std::size_t i = pos; i < pos + digits; ++i) {
    int d = HexDigit(text[i]);
    if (d < 0) return false;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  *out = v;
  return true;
}
}  // namespace

HRESULT CLSIDFromString(const char16_t* text, GUID* out) {
  if (text == nullptr || out == nullptr) return E_INVALIDARG;
  // Counting stops at 39, so text that is too long is refused without being read to its end.
  std::size_t len = 0;
  while (len <= 38 && text[len] != 0) ++len;
  if (len != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' || text[19] != u'-' ||
      text[24] != u'-')
    return CO_E_CLASSSTRING;
  // Fields go into a local, so *out keeps its old value when a later digit is bad.
  GUID g;
  std::uint32_t v = 0;
  if (!ReadHex(text, 1, 8, &g.Data1)) return CO_E_CLASSSTRING;
  if (!ReadHex(text, 10, 4, &v)) return CO_E_CLASSSTRING;
  g.Data2 = static_cast<std::uint16_t>(v);
  if (!ReadHex(text, 15, 4, &v)) return CO_E_CLASSSTRING;
  g.Data3 = static_cast<std::uint16_t>(v);
  // Start of each byte's two digits; the step from 22 to 25 skips the dash at 24.
  static constexpr std::size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (std::size_t i = 0; i < 8; ++i) {
    if (!ReadHex(text, kBytePos[i], 2, &v)) return CO_E_CLASSSTRING;
    g.Data4[i] = static_cast<std::uint8_t>(v);
  }
  *out = g;
  return S_OK;
}

GUID NameBasedGuid(const GUID& ns, std::string_view utf8Name) {
  // RFC 4122 version 5: SHA-1 over the namespace's bytes in network order, then the name.
  std::uint8_t space[16] = {
      static_cast<std::uint8_t>(ns.Data1 >> 24), static_cast<std::uint8_t>(ns.Data1 >> 16),
      static_cast<std::uint8_t>(ns.Data1 >> 8),  static_cast<std::uint8_t>(ns.Data1),
      static_cast<std::uint8_t>(ns.Data2 >> 8),  static_cast<std::uint8_t>(ns.Data2),
      static_cast<std::uint8_t>(ns.Data3 >> 8),  static_cast<std::uint8_t>(ns.Data3)};
  // Data4 is already a plain byte sequence, so it needs no reordering.
  std::memcpy(space + 8, ns.Data4.data(), 8);
  GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
  g_checksum_update(sha1, space, sizeof space);
  g_checksum_update(sha1, reinterpret_cast<const guchar*>(utf8Name.data()), static_cast<gssize>(utf8Name.size()));
  std::uint8_t digest[20];
  gsize length = sizeof digest;
  g_checksum_get_digest(sha1, digest, &length);
  g_checksum_free(sha1);
  // Keeps the low four bits and sets the high four to 5: 0xAB becomes 0x5B.
  digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x50);  // version 5
  digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);  // RFC 4122 variant
  GUID g;
  // Shifts rebuild the fields from network order whatever the host's byte order. Only the first 16
  // of the 20 digest bytes are used.
  g.Data1 = (std::uint32_t{digest[0]} << 24) | (std::uint32_t{digest[1]} << 16) | (std::uint32_t{digest[2]} << 8) |
            digest[3];
  g.Data2 = static_cast<std::uint16_t>((digest[4] << 8) | digest[5]);
  g.Data3 = static_cast<std::uint16_t>((digest[6] << 8) | digest[7]);
  std::memcpy(g.Data4.data(), digest + 8, 8);
  return g;
}

std::string StringFromGUIDUtf8(const GUID& g) {
  // 38 characters and the terminator.
  char buf[39];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

std::u16string StringFromGUID(const GUID& g) {
  std::string s = StringFromGUIDUtf8(g);
  // The text is pure ASCII, so widening each char gives correct UTF-16.
  return std::u16string(s.begin(), s.end());
}

}  // namespace tessoma
