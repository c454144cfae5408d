// What the UI service's tests share: one application per process, modal windows that fail
// the test unless the test expects them, and a driver for the real modal windows.
#pragma once
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/qt/widgets.h"
#include "platform/ui/testing.h"

namespace tessoma::ui_test {

// Message boxes seen by a test; answered with `answer` (vbOK unless told).
class RecordedBoxes {
 public:
  explicit RecordedBoxes(int answer = vbOK)
      : scope_([this, answer](const MessageBoxRecord& r) {
          records.push_back(r);
          return answer;
        }) {}
  std::vector<MessageBoxRecord> records;

 private:
  ScopedMessageBoxHandlerForTesting scope_;
};

// Polls the top-level widgets until `act` takes one (returns true) while a modal window
// runs; from the time-out on, any window open while the driver lives is closed and the test
// fails.
class ModalDriver {
 public:
  using Act = std::function<bool(QWidget*)>;
  explicit ModalDriver(Act act, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  ~ModalDriver();
  bool acted() const { return acted_; }

 private:
  Act act_;
  QTimer poll_;
  QTimer watchdog_;
  bool acted_ = false;
  bool expired_ = false;
  ScopedMessageBoxHandlerForTesting noHandler_{nullptr};
  ScopedShowModalsForTesting show_;
};

// Spins the event loop until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));

inline QRect GeometryOf(const Control& control) { return ControlAccess::Outer(control)->geometry(); }

inline QColor PixelAt(const PictureImage& image, int x, int y) {
  return QColor::fromRgb(image.pixels.at(static_cast<std::size_t>(y) * image.width + x));
}

bool IsXcb();

}  // namespace tessoma::ui_test
