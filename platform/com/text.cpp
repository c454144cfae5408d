#include "platform/com/text.h"

#include <QString>

#include "platform/os/utf.h"

namespace tessoma {

std::string ToUtf8(std::u16string_view text) { return os_detail::Utf16ToUtf8(text); }
std::u16string FromUtf8(std::string_view text) { return os_detail::Utf8ToUtf16(text); }

namespace {
QString View(std::u16string_view t) { return QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size())); }
std::u16string Own(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}
}  // namespace

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return View(a).compare(View(b), Qt::CaseInsensitive) == 0;
}

std::u16string ToLower(std::u16string_view text) { return Own(View(text).toLower()); }
std::u16string FoldCase(std::u16string_view text) { return Own(View(text).toCaseFolded()); }
std::u16string ToUpper(std::u16string_view text) { return Own(View(text).toUpper()); }

std::u16string TrimSpaces(std::u16string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return std::u16string(text.substr(b, e - b));
}

}  // namespace tessoma
