/*
 * Prepares text for modal boxes: line breaks are reduced to LF, and an error number and its
 * description become one message.
 */
#include "platform/ui/modal/text.h"

#include <cstdio>

#include "platform/com/text.h"
#include "platform/ui/msgbox.h"

namespace tessoma {

std::u16string LineBreaksAsShown(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      out += u'\n';
      // Swallowing the LF of a pair keeps CR LF at one break; the bound check covers a CR that
      // ends the text.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::u16string ErrorDialogText(std::int32_t number, std::u16string_view description) {
  char num[40];
  if (number >= 0 && number <= 0xFFFF)
    std::snprintf(num, sizeof num, "%d", number);
  else
    std::snprintf(num, sizeof num, "%d (%08X)", number, static_cast<unsigned>(number));
  return u"运行时错误 '" + FromUtf8(num) + u"':\n\n" + std::u16string(description);
}

}  // namespace tessoma
