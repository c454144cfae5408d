// Message boxes and the event-handler boundary for programs without windows: the text goes
// to standard error and the box answers OK, as a windowed run without a user does.
#include <cstdio>
#include <new>

#include "platform/com/error.h"
#include "platform/com/text.h"
#include "platform/ui/modal/text.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/types.h"

namespace tessoma {

namespace {
void WriteToStandardError(std::u16string_view text) {
  std::fprintf(stderr, "%s\n", ToUtf8(LineBreaksAsShown(text)).c_str());
}
}  // namespace

int MsgBox(std::u16string_view Prompt) {
  WriteToStandardError(Prompt);
  return vbOK;
}

bool RunEventHandler(const std::function<void()>& handler) {
  if (!handler) return true;
  try {
    handler();
    return true;
  } catch (const RaisedError& e) {
    WriteToStandardError(ErrorDialogText(e.Number(), e.Description()));
  } catch (const std::bad_alloc&) {
    WriteToStandardError(ErrorDialogText(7, StandardErrorDescription(7)));
  } catch (const std::exception& e) {
    WriteToStandardError(ErrorDialogText(E_FAIL, FromUtf8(e.what())));
  } catch (...) {
    WriteToStandardError(ErrorDialogText(E_FAIL, StandardErrorDescription(E_FAIL)));
  }
  return false;
}

}  // namespace tessoma
