#include "platform/com/guid.h"

#include <QByteArray>
#include <QUuid>

#include <cstdio>
#include <cstring>

namespace tessoma {

namespace {
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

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
  std::size_t len = 0;
  while (len <= 38 && text[len] != 0) ++len;
  if (len != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' || text[19] != u'-' ||
      text[24] != u'-')
    return CO_E_CLASSSTRING;
  GUID g;
  std::uint32_t v = 0;
  if (!ReadHex(text, 1, 8, &g.Data1)) return CO_E_CLASSSTRING;
  if (!ReadHex(text, 10, 4, &v)) return CO_E_CLASSSTRING;
  g.Data2 = static_cast<std::uint16_t>(v);
  if (!ReadHex(text, 15, 4, &v)) return CO_E_CLASSSTRING;
  g.Data3 = static_cast<std::uint16_t>(v);
  static constexpr std::size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (std::size_t i = 0; i < 8; ++i) {
    if (!ReadHex(text, kBytePos[i], 2, &v)) return CO_E_CLASSSTRING;
    g.Data4[i] = static_cast<std::uint8_t>(v);
  }
  *out = g;
  return S_OK;
}

GUID NameBasedGuid(const GUID& ns, std::string_view utf8Name) {
  const QUuid space(ns.Data1, ns.Data2, ns.Data3, ns.Data4[0], ns.Data4[1], ns.Data4[2], ns.Data4[3], ns.Data4[4],
                    ns.Data4[5], ns.Data4[6], ns.Data4[7]);
  const QUuid id =
      QUuid::createUuidV5(space, QByteArray(utf8Name.data(), static_cast<qsizetype>(utf8Name.size())));
  GUID g;
  g.Data1 = id.data1;
  g.Data2 = id.data2;
  g.Data3 = id.data3;
  std::memcpy(g.Data4.data(), id.data4, 8);
  return g;
}

std::string StringFromGUIDUtf8(const GUID& g) {
  char buf[39];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

std::u16string StringFromGUID(const GUID& g) {
  std::string s = StringFromGUIDUtf8(g);
  return std::u16string(s.begin(), s.end());
}

}  // namespace tessoma
