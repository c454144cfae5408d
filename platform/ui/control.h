// What every control on a form shares: its name, its place in the form and its window.
// UI thread only.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/types.h"

namespace tessoma {

class ControlImpl;
struct ControlAccess;

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::u16string& Name() const;

  // The outer bounds in the form's scale mode, as last set: fractions are kept as given.
  float Left() const;
  float Top() const;
  float Width() const;
  float Height() const;

  // Places the control, values in the form's scale mode. They are kept as given; only the
  // window is placed at whole pixels, each value rounded to the nearest (halves away from
  // zero). A negative or non-finite width or height raises 380.
  void Move(float Left, float Top, float Width, float Height);

  bool Visible() const;
  void SetVisible(bool visible);

  // The native window of the control's client area, created on first use. Never 0 while
  // the application exists.
  [[nodiscard]] HWND hWnd() const;

 protected:
  explicit Control(std::unique_ptr<ControlImpl> impl);
  std::unique_ptr<ControlImpl> impl_;

 private:
  friend struct ControlAccess;
};

}  // namespace tessoma
