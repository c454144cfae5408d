// Pieces the Qt implementation of the UI service shares: its log category, text
// conversion, scale-mode factors, the one path every modal message box takes and the
// handlers tests install for the other modal windows.
// UI thread only.
#pragma once
#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/modal/text.h"
#include "platform/ui/testing.h"

class QWidget;

namespace tessoma {

Q_DECLARE_LOGGING_CATEGORY(lcUi)

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::u16string FromQString(const QString& text) { return text.toStdU16String(); }

// Twips in one unit of the scale mode; raises 380 for a mode this service does not know.
double TwipsPerUnit(std::int16_t mode);
// A value in pixels placed at a whole pixel, halves away from zero, kept to what X11 can
// address.
int ToWholePixels(double pixels);

// Shows a modal message box (or hands it to the test handler) and returns the answer, one
// of buttons. Non-interactive runs answer defaultAnswer without showing.
int ShowMessageBox(MessageBoxKind kind, std::u16string_view title, std::u16string_view text,
                   const std::vector<int>& buttons, int defaultAnswer, QWidget* parent = nullptr);

// Whether a modal window without a test handler may be shown to a user.
bool ModalsAreInteractive();
// The window a modal window opens over: the active one, else none.
QWidget* ModalParent();

// The file dialog handler installed by a test, or none.
std::shared_ptr<const FileDialogHandler> FileDialogHandlerForTesting();
// The property frame handler installed by a test, or none.
std::shared_ptr<const PropertyFrameHandler> PropertyFrameHandlerForTesting();

}  // namespace tessoma
