// UTF-16 text helpers; conversion to UTF-8 happens here, inside the platform. Any thread.
#pragma once
#include <string>
#include <string_view>

namespace tessoma {

// The platform's one codec (platform/os/utf.h): bytes that are not UTF-8 travel as lone
// surrogates U+DC80..U+DCFF and come back as the same bytes.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Case-insensitive comparison as the platform's name comparisons do: each code point simply
// case folded (one to one, by the C library's Unicode tables).
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
std::u16string ToLower(std::u16string_view text);
// The text as EqualsNoCase compares it: equal folds for names equal but for case.
std::u16string FoldCase(std::u16string_view text);
std::u16string ToUpper(std::u16string_view text);
// Removes leading and trailing spaces (U+0020 only).
std::u16string TrimSpaces(std::u16string_view text);

}  // namespace tessoma
