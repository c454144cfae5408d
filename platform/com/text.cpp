#include "platform/com/text.h"

#include <locale.h>
#include <wctype.h>

#include "platform/os/utf.h"

namespace tessoma {

std::string ToUtf8(std::u16string_view text) { return os_detail::Utf16ToUtf8(text); }
std::u16string FromUtf8(std::string_view text) { return os_detail::Utf8ToUtf16(text); }

namespace {

// The C library's Unicode case tables: those of its UTF-8 locale, whatever the process's
// own locale is. Made once and kept to the end of the process.
locale_t UnicodeCtype() {
  static const locale_t ctype = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return ctype;
}

// The code point at i (a lone surrogate stands for itself); i moves past it.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char16_t unit = text[i++];
  if (unit >= 0xD800 && unit <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(text[i++]) - 0xDC00);
  return unit;
}

void Append(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Simple (one to one) case mappings; surrogates and what the tables do not know stay.
char32_t Lower(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  const locale_t ctype = UnicodeCtype();
  return ctype && (c < 0xD800 || c > 0xDFFF) ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), ctype)) : c;
}
char32_t Upper(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
  const locale_t ctype = UnicodeCtype();
  return ctype && (c < 0xD800 || c > 0xDFFF) ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), ctype)) : c;
}

// Simple case folding as the tables allow: through the upper case, so letters with two lower
// forms (final sigma, long s) fold together.
char32_t Fold(char32_t c) { return c < 0x80 ? Lower(c) : Lower(Upper(c)); }

template <typename Map>
std::u16string MapCase(std::u16string_view text, Map map) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) Append(out, map(NextCodePoint(text, i)));
  return out;
}

}  // namespace

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (Fold(NextCodePoint(a, i)) != Fold(NextCodePoint(b, j))) return false;
  return i == a.size() && j == b.size();
}

std::u16string ToLower(std::u16string_view text) { return MapCase(text, Lower); }
std::u16string FoldCase(std::u16string_view text) { return MapCase(text, Fold); }
std::u16string ToUpper(std::u16string_view text) { return MapCase(text, Upper); }

std::u16string TrimSpaces(std::u16string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return std::u16string(text.substr(b, e - b));
}

}  // namespace tessoma
