/*
 * Clicks a real button widget and copies what a widget paints into a PictureImage. The grabs of a
 * control and of a form differ in how they find the widget and share one conversion.
 */
#include "platform/ui/testing.h"

#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include "platform/ui/qt/widgets.h"

namespace tessoma {

namespace {
PictureImage ToPictureImage(const QImage& grabbed) {
  // RGB32 holds a pixel in one 32-bit word, so the loop below can copy a row as uint32_t values
  // whatever format the grab came in.
  const QImage image = grabbed.convertToFormat(QImage::Format_RGB32);
  PictureImage out;
  out.width = image.width();
  out.height = image.height();
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    std::copy_n(row, out.width, out.pixels.data() + static_cast<std::size_t>(y) * out.width);
  }
  return out;
}
}  // namespace

void ClickForTesting(CommandButton& button) {
  if (auto* b = qobject_cast<QPushButton*>(ControlAccess::Outer(button))) b->click();
}

PictureImage GrabForTesting(const Control& control) {
  QWidget* widget = ControlAccess::Outer(control);
  return widget ? ToPictureImage(widget->grab().toImage()) : PictureImage{};
}

PictureImage GrabForTesting(const Form& form) { return ToPictureImage(FormAccess::Widget(form)->grab().toImage()); }

}  // namespace tessoma
