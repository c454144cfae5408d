/*
 * Checks an element name in one pass over its UTF-16 units and compares two names by handing them
 * to EqualsNoCase.
 */
#include "platform/storage/element_name.h"

#include "platform/com/text.h"

namespace tessoma::storage {

namespace {
constexpr std::size_t kMaxNameUnits = 31;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
}  // namespace

bool IsValidElementName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxNameUnits) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!') return false;
    if (IsHighSurrogate(c)) {
      // A pair is consumed whole: in the three units 'A', 0xD83D, 0xDE00 the high one at index 1
      // accepts index 2 and skips it.
      if (i + 1 == name.size() || !IsLowSurrogate(name[i + 1])) return false;
      ++i;
    } else if (IsLowSurrogate(c)) {
      return false;
    }
  }
  return true;
}

bool SameElementName(std::u16string_view a, std::u16string_view b) { return EqualsNoCase(a, b); }

}  // namespace tessoma::storage
