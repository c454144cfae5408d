// The one UTF-16 <-> UTF-8 codec, without allocating beyond the result. A byte that is not
// part of valid UTF-8 becomes a lone surrogate U+DC80..U+DCFF and goes back to the same byte
// (as PEP 383 does), so a file name's bytes survive the round trip. Header-only and free of
// any library, so the COM core and the libraries the project builds beside the program
// (DirectCOM.dll) use it without linking platform/os. Internal to platform/. Any thread.
#pragma once
#include <string>
#include <string_view>

namespace tessoma::os_detail {

inline constexpr char32_t kEscapedByteFirst = 0xDC80;
inline constexpr char32_t kEscapedByteLast = 0xDCFF;

// A lone surrogate U+DC80..U+DCFF becomes the byte it stands for; any other becomes U+FFFD.
inline std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= kEscapedByteFirst && c <= kEscapedByteLast) {
      out.push_back(static_cast<char>(c - 0xDC00));
      continue;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

// The file system's bytes for a path held as UTF-16: the bytes Utf16ToUtf8 gives, or false
// where that would not be the name asked for (a lone surrogate other than an escaped byte,
// which would become U+FFFD, or a NUL, which would cut the name short).
inline bool Utf16ToFileName(std::u16string_view text, std::string* bytes) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == 0) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      return false;
    }
    if (c >= 0xDC00 && c <= 0xDFFF && (c < kEscapedByteFirst || c > kEscapedByteLast)) return false;
  }
  *bytes = Utf16ToUtf8(text);
  return true;
}

// Decodes one code point at text[i] and advances i; a byte that does not begin a valid
// sequence gives its lone surrogate (U+DC80..U+DCFF) and consumes that byte only.
inline char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  std::size_t len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  if (len == 0 || b0 > 0xF4 || i + len > text.size()) {
    return 0xDC00 + byte(i++);
  }
  char32_t c = b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      return 0xDC00 + byte(i++);
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed.
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) {
    return 0xDC00 + byte(i++);
  }
  i += len;
  return c;
}

inline std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out.push_back(static_cast<char16_t>(text[i++]));
      continue;
    }
    char32_t c = NextCodePoint(text, i);
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace tessoma::os_detail
