/*
 * Holds where each control stands and puts it on the Qt widget. Move stores the numbers together
 * with the form's scale at that moment, and Place turns them into whole pixels for the outer
 * widget. Left, Top, Width and Height answer from the stored placement instead of the widget, so
 * pixel rounding does not show in what callers read back.
 */
#include "platform/ui/control.h"

#include <algorithm>
#include <cmath>

#include "platform/com/error.h"
#include "platform/ui/qt/internal.h"
#include "platform/ui/qt/widgets.h"

namespace tessoma {

double TwipsPerUnit(std::int16_t mode) {
  switch (mode) {
    case vbTwips: return 1.0;
    case vbPoints: return 20.0;
    case vbPixels: return kTwipsPerPixel;
    case vbInches: return 1440.0;
    case vbMillimeters: return 1440.0 / 25.4;
    case vbCentimeters: return 1440.0 / 2.54;
    default: Raise(kInvalidPropertyValue, u"Invalid property value");
  }
}

// Clamping comes before rounding, so a huge value cannot overflow the integer: 40000.0 becomes
// 32767.
int ToWholePixels(double pixels) {
  // X11 addresses windows with 16-bit coordinates.
  return static_cast<int>(std::lround(std::clamp(pixels, -32768.0, 32767.0)));
}

ControlImpl::ControlImpl(FormImpl& form, std::u16string name, QWidget* outer, QWidget* client)
    : form(form), name(std::move(name)), outer(outer), client(client) {}

ControlImpl::~ControlImpl() = default;

// Converts from the scale stored with the placement to the form's present one: 72 stored in points
// reads as 72 * 20 / 1 = 1440 once the form uses twips. Equal scales return the value untouched.
float ControlImpl::Read(float value) const {
  const double current = TwipsPerUnit(form.scaleMode);
  if (current == placement.twipsPerUnit) return value;
  return static_cast<float>(value * placement.twipsPerUnit / current);
}

void ControlImpl::Move(float left, float top, float width, float height) {
  // NaN would slip past the comparisons with zero, hence the isfinite tests. Negative left and top
  // are allowed.
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(width) || !std::isfinite(height) ||
      width < 0 || height < 0)
    Raise(kInvalidPropertyValue, u"Invalid property value");
  placement = {left, top, width, height, TwipsPerUnit(form.scaleMode)};
  Place();
}

void ControlImpl::Place() {
  if (!outer) return;
  const double scale = placement.twipsPerUnit / kTwipsPerPixel;
  outer->setGeometry(ToWholePixels(placement.left * scale), ToWholePixels(placement.top * scale),
                     ToWholePixels(placement.width * scale), ToWholePixels(placement.height * scale));
  Placed();
}

Control::Control(std::unique_ptr<ControlImpl> impl) : impl_(std::move(impl)) {}
Control::~Control() = default;

const std::u16string& Control::Name() const { return impl_->name; }
float Control::Left() const { return impl_->Read(impl_->placement.left); }
float Control::Top() const { return impl_->Read(impl_->placement.top); }
float Control::Width() const { return impl_->Read(impl_->placement.width); }
float Control::Height() const { return impl_->Read(impl_->placement.height); }

void Control::Move(float Left, float Top, float Width, float Height) { impl_->Move(Left, Top, Width, Height); }

bool Control::Visible() const { return impl_->outer && !impl_->outer->isHidden(); }
void Control::SetVisible(bool visible) {
  if (impl_->outer) impl_->outer->setVisible(visible);
}

// winId creates the native window if the widget has none yet.
HWND Control::hWnd() const {
  if (!impl_->client) return 0;
  return static_cast<HWND>(impl_->client->winId());
}

}  // namespace tessoma
