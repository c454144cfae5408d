// Message boxes, the error boundary of event handlers, and the modal seams.
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <algorithm>
#include <memory>
#include <new>

#include "platform/com/error.h"
#include "platform/com/text.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/qt/internal.h"
#include "platform/ui/testing.h"

namespace tessoma {

namespace {

// Held by shared pointers so that a handler replaced while it runs lives to its end.
std::shared_ptr<const MessageBoxHandler> g_messageHandler;
std::shared_ptr<const FileDialogHandler> g_fileHandler;
std::shared_ptr<const PropertyFrameHandler> g_frameHandler;
// A count and not a flag, so ScopedShowModalsForTesting objects can be nested: modals stay shown
// until the last of them ends.
int g_showModals = 0;

QMessageBox::StandardButton ToQtButton(int answer) {
  switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

QMessageBox::Icon IconOf(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::Message: return QMessageBox::NoIcon;
    case MessageBoxKind::Error: return QMessageBox::Critical;
    case MessageBoxKind::Warning:
    case MessageBoxKind::Question: return QMessageBox::Warning;
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new kind is not handled.
  return QMessageBox::NoIcon;
}

void ReportEscapedError(std::int32_t number, const std::u16string& description, const std::u16string& source,
                        const char* file, unsigned line) {
  // Logged before the dialog is tried, so the error is on record even if the box fails or the run
  // is not interactive.
  qCWarning(lcUi).noquote() << "error escaped an event handler:" << number << ToQString(source)
                            << ToQString(description) << (file ? file : "") << line;
  // This runs inside the catch blocks of RunEventHandler. An exception leaving here would pass
  // through to Qt's signal code, so a failing dialog is only logged.
  try {
    ShowMessageBox(MessageBoxKind::Error, App.Title(), ErrorDialogText(number, description), {vbOK}, vbOK);
  } catch (...) {
    qCWarning(lcUi) << "the error dialog itself failed";
  }
}

}  // namespace

bool ModalsAreInteractive() {
  // A plain QCoreApplication cannot show widgets, so this test comes first and even a test's
  // request to show modals does not override it.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  // Takes precedence over both the environment variable and the platform name.
  if (g_showModals > 0) return true;
  const QByteArray flag = qgetenv("TESSOMA_UI_NONINTERACTIVE");
  // Unset, empty and 0 all leave the decision to the platform; any other value, such as 1, turns
  // modals off.
  if (!flag.isEmpty() && flag != "0") return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QWidget* ModalParent() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return QApplication::activeWindow();
}

int ShowMessageBox(MessageBoxKind kind, std::u16string_view title, std::u16string_view text,
                   const std::vector<int>& buttons, int defaultAnswer, QWidget* parent) {
  auto offered = [&](int answer) { return std::find(buttons.begin(), buttons.end(), answer) != buttons.end(); };
  MessageBoxRecord record{kind, std::u16string(title), std::u16string(text), LineBreaksAsShown(text), buttons,
                          defaultAnswer};
  if (const auto handler = g_messageHandler) {
    const int answer = (*handler)(record);
    // An answer that was not among the buttons is replaced by the default, so a caller need not
    // expect it.
    return offered(answer) ? answer : defaultAnswer;
  }
  // Comes after the handler, so tests receive the record in non-interactive runs as well.
  if (!ModalsAreInteractive()) {
    qCInfo(lcUi).noquote() << "message box answered without showing it:" << ToQString(record.ShownText);
    return defaultAnswer;
  }
  QMessageBox box(IconOf(kind), ToQString(record.Title), ToQString(record.ShownText), QMessageBox::NoButton,
                  parent ? parent : ModalParent());
  // Qt would otherwise detect markup in the text and render it; an error description containing
  // <b> must appear as written.
  box.setTextFormat(Qt::PlainText);
  for (int answer : buttons) box.addButton(ToQtButton(answer));
  box.setDefaultButton(ToQtButton(defaultAnswer));
  // Escape and the close button answer No where No is offered, else the default.
  const int dismissed = offered(vbNo) ? vbNo : offered(vbCancel) ? vbCancel : defaultAnswer;
  // Yes and No with Yes as default give No on Escape; OK and Cancel with OK as default give
  // Cancel; OK alone gives OK.
  box.setEscapeButton(box.button(ToQtButton(dismissed)));
  box.exec();
  // Turns the pressed button back into its answer by comparing pointers. If the box closed without
  // a clicked button, no answer matches and the dismissed one is returned.
  for (int answer : buttons)
    if (box.clickedButton() && box.clickedButton() == box.button(ToQtButton(answer))) return answer;
  return dismissed;
}

int MsgBox(std::u16string_view Prompt) {
  return ShowMessageBox(MessageBoxKind::Message, App.Title(), Prompt, {vbOK}, vbOK);
}

// The boundary between handlers and Qt, whose event loop does not support exceptions passing
// through it. Returns false only when an error was caught and reported; an empty handler counts as
// success.
bool RunEventHandler(const std::function<void()>& handler) {
  if (!handler) return true;
  try {
    handler();
    return true;
  } catch (const RaisedError& e) {
    ReportEscapedError(e.Number(), e.Description(), e.Source(), e.Where().file_name(), e.Where().line());
  } catch (const std::bad_alloc&) {
    // This catch must stand before the one for std::exception, its base class, or it would never
    // be reached.
    ReportEscapedError(7, StandardErrorDescription(7), DefaultErrorSource(), nullptr, 0);
  } catch (const std::exception& e) {
    ReportEscapedError(E_FAIL, FromUtf8(e.what()), DefaultErrorSource(), nullptr, 0);
  } catch (...) {
    ReportEscapedError(E_FAIL, StandardErrorDescription(E_FAIL), DefaultErrorSource(), nullptr, 0);
  }
  return false;
}

std::shared_ptr<const FileDialogHandler> FileDialogHandlerForTesting() { return g_fileHandler; }
std::shared_ptr<const PropertyFrameHandler> PropertyFrameHandlerForTesting() { return g_frameHandler; }

namespace {
template <typename H>
std::shared_ptr<const H> Install(std::shared_ptr<const H>& slot, H handler) {
  // Returns the handler that was in the slot so the scope object can put it back. An empty handler
  // stores a null pointer, not a pointer to an empty function, because users of the slot test only
  // the pointer.
  return std::exchange(slot, handler ? std::make_shared<const H>(std::move(handler)) : nullptr);
}
}  // namespace

ScopedMessageBoxHandlerForTesting::ScopedMessageBoxHandlerForTesting(MessageBoxHandler handler)
    : previous_(Install(g_messageHandler, std::move(handler))) {}
// Puts back what this scope found, so nested scopes must end in the reverse order of their
// creation.
ScopedMessageBoxHandlerForTesting::~ScopedMessageBoxHandlerForTesting() { g_messageHandler = std::move(previous_); }

ScopedFileDialogHandlerForTesting::ScopedFileDialogHandlerForTesting(FileDialogHandler handler)
    : previous_(Install(g_fileHandler, std::move(handler))) {}
ScopedFileDialogHandlerForTesting::~ScopedFileDialogHandlerForTesting() { g_fileHandler = std::move(previous_); }

ScopedPropertyFrameHandlerForTesting::ScopedPropertyFrameHandlerForTesting(PropertyFrameHandler handler)
    : previous_(Install(g_frameHandler, std::move(handler))) {}
ScopedPropertyFrameHandlerForTesting::~ScopedPropertyFrameHandlerForTesting() { g_frameHandler = std::move(previous_); }

ScopedShowModalsForTesting::ScopedShowModalsForTesting() { ++g_showModals; }
ScopedShowModalsForTesting::~ScopedShowModalsForTesting() { --g_showModals; }

}  // namespace tessoma
