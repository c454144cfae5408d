// The file dialogs for programs without windows: nobody can choose, so each one answers as
// a dialog the user cancelled.
#include <cstdio>

#include "platform/com/text.h"
#include "platform/ui/commdlg.h"

namespace tessoma {

namespace {
thread_local std::uint32_t g_lastError = 0;

BOOL Cancelled(const OPENFILENAMEW* record) {
  g_lastError = 0;
  if (!record) {
    g_lastError = CDERR_STRUCTSIZE;
    return 0;
  }
  std::fprintf(stderr, "%s\n",
               ("file dialog \"" + ToUtf8(record->lpstrTitle ? record->lpstrTitle : u"") +
                "\" answered with a cancel: this program shows no windows")
                   .c_str());
  return 0;
}
}  // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* record) { return Cancelled(record); }
BOOL GetSaveFileNameW(OPENFILENAMEW* record) { return Cancelled(record); }
std::uint32_t CommDlgExtendedError() { return g_lastError; }

}  // namespace tessoma
