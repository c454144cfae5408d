#include "ui_test_support.h"

#include <QDialog>
#include <QElapsedTimer>

#include "platform/ui/qt/internal.h"

namespace tessoma::ui_test {

namespace {

// Every test runs with the application and with handlers that fail the test on a modal
// window it did not ask for, so no test waits on a window nobody answers.
class UiEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    ApplicationForTesting();
    boxes_ = std::make_unique<ScopedMessageBoxHandlerForTesting>([](const MessageBoxRecord& r) {
      ADD_FAILURE() << "unexpected message box: " << ToQString(r.ShownText).toStdString();
      return r.DefaultButton;
    });
    dialogs_ = std::make_unique<ScopedFileDialogHandlerForTesting>([](const FileDialogRecord&) {
      ADD_FAILURE() << "unexpected file dialog";
      return FileDialogChoice::Cancelled();
    });
    frames_ = std::make_unique<ScopedPropertyFrameHandlerForTesting>([](const PropertyFrameRecord& r) {
      ADD_FAILURE() << "unexpected property frame: " << ToQString(r.Title).toStdString();
      return PropertyFrameClose::Cancel;
    });
  }
  void TearDown() override {
    frames_.reset();
    dialogs_.reset();
    boxes_.reset();
  }

 private:
  std::unique_ptr<ScopedMessageBoxHandlerForTesting> boxes_;
  std::unique_ptr<ScopedFileDialogHandlerForTesting> dialogs_;
  std::unique_ptr<ScopedPropertyFrameHandlerForTesting> frames_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace

ModalDriver::ModalDriver(Act act, std::chrono::milliseconds timeout) : act_(std::move(act)) {
  // The poll runs for the driver's whole life, not only until it acted: a window that comes
  // after the time is up (a slow machine, or a second one the act did not expect) is closed
  // too, so no modal loop of the test waits for an answer that will not come.
  poll_.setInterval(20);
  QObject::connect(&poll_, &QTimer::timeout, [this] {
    if (!acted_) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && act_(w)) {
          acted_ = true;
          break;
        }
      }
    }
    if (!expired_) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
        ADD_FAILURE() << "a modal window stayed open: " << dialog->metaObject()->className();
        dialog->reject();
      }
    }
  });
  watchdog_.setSingleShot(true);
  watchdog_.setInterval(timeout);
  QObject::connect(&watchdog_, &QTimer::timeout, [this] { expired_ = true; });
  poll_.start();
  watchdog_.start();
}

ModalDriver::~ModalDriver() = default;

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

bool IsXcb() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace tessoma::ui_test
