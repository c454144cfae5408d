/*
 * Implements the picture box as a sunken frame around a client widget that paints an image with
 * printed text over it. PictureBox methods change PictureBoxImpl and pass the visible part on to
 * the client, which stores it and schedules a repaint. The picture object, scale mode and size
 * mode live in the impl, while the converted image and the text live in the client. Methods that
 * use the client check for null, since the widget can be gone before the control.
 */
#include "platform/ui/picturebox.h"

#include <QPainter>
#include <QResizeEvent>

#include "platform/ui/qt/internal.h"
#include "platform/ui/qt/widgets.h"

namespace tessoma {

namespace {

QImage ToQImage(const PictureImage& image) {
  // Gives a null image unless there is exactly one pixel per position, 6 for an image of 3 by 2,
  // so the row copies below stay within the source. The product is computed in size_t to avoid int
  // overflow.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    return {};
  QImage out(image.width, image.height, QImage::Format_ARGB32);
  for (int y = 0; y < image.height; ++y) {
    // Copied by row through scanLine, which gives the row's real address in the QImage. With a
    // width of 3, row 1 starts at source pixel 3.
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    std::copy_n(image.pixels.data() + static_cast<std::size_t>(y) * image.width, image.width, row);
  }
  return out;
}

QImage ImageOf(IUnknown* picture) {
  PictureImage image;
  // No picture, or one whose image cannot be had, gives a null image, which the client does not
  // draw.
  if (picture && GetPictureImage(picture, &image)) return ToQImage(image);
  return {};
}

}  // namespace

PictureClientWidget::PictureClientWidget(QWidget* parent) : QWidget(parent) {
  // A native window of its own: hWnd, and the parent of the video window.
  setAttribute(Qt::WA_NativeWindow);
  // Lets Qt paint the background before paintEvent, which can then return early when there is
  // nothing to draw and still leave a cleared area.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
}

void PictureClientWidget::SetImage(QImage image) {
  image_ = std::move(image);
  update();
}

void PictureClientWidget::SetZoom(bool zoom) {
  zoom_ = zoom;
  update();
}

void PictureClientWidget::SetText(QString text) {
  text_ = std::move(text);
  update();
}

void PictureClientWidget::paintEvent(QPaintEvent*) {
  if (image_.isNull() && text_.isEmpty()) return;
  QPainter painter(this);
  if (!image_.isNull()) {
    if (!zoom_) {
      painter.drawImage(0, 0, image_);  // unscaled, clipped by the widget
    } else {
      // Fits the image inside the widget, enlarging small ones too, and centres it. An image of
      // 200 by 100 in a widget of 100 by 100 becomes 100 by 50, placed at (0, 25).
      const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
      const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(target, image_);
    }
  }
  // Drawn after the image so that the text lies on top of it.
  if (!text_.isEmpty()) {
    constexpr int kMargin = 8;
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     text_);
  }
}

PictureFrameWidget::PictureFrameWidget(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  client_ = new PictureClientWidget(this);
}

void PictureFrameWidget::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  LayoutClient();
}

void PictureFrameWidget::LayoutClient() {
  const int b = kPictureBoxBorderPixels;
  // The client gets what the border leaves. A frame narrower than its two borders gives 0 and not
  // a negative size.
  client_->setGeometry(b, b, std::max(0, width() - 2 * b), std::max(0, height() - 2 * b));
}

PictureBoxImpl::PictureBoxImpl(FormImpl& form, const PictureBoxDesign& design, PictureFrameWidget* frame)
    : ControlImpl(form, design.Name, frame, frame->Client()), scaleMode(vbTwips) {
  TwipsPerUnit(design.ScaleMode);  // raises for a mode it does not know
  scaleMode = design.ScaleMode;
  frame->setObjectName(ToQString(design.Name));
  // Position and size are in twips whatever the design's ScaleMode is; that mode affects only
  // ScaleWidth and ScaleHeight.
  placement = {design.Left, design.Top, design.Width, design.Height, TwipsPerUnit(vbTwips)};
  Place();
}

void PictureBoxImpl::Placed() {
  // Lays the client out at once, because Qt holds back resize events while a widget is hidden and
  // ScaleWidth and ScaleHeight read the client's size.
  if (auto* frame = static_cast<PictureFrameWidget*>(outer.data())) frame->LayoutClient();
}

PictureBox::PictureBox(std::unique_ptr<ControlImpl> impl) : Control(std::move(impl)) {}
PictureBox::~PictureBox() = default;

namespace {
PictureBoxImpl& Of(const std::unique_ptr<ControlImpl>& impl) { return static_cast<PictureBoxImpl&>(*impl); }
}  // namespace

std::int16_t PictureBox::ScaleMode() const { return Of(impl_).scaleMode; }

void PictureBox::SetScaleMode(std::int16_t mode) {
  // Called for its check alone: an unknown mode raises before the assignment, so the old mode
  // stays.
  TwipsPerUnit(mode);
  Of(impl_).scaleMode = mode;
}

float PictureBox::ScaleWidth() const {
  const QWidget* client = impl_->client;
  // Pixels become twips and then units of the scale mode. If a pixel were 15 twips and a unit
  // 1440, 192 pixels would give 2880 / 1440 = 2.
  return client ? static_cast<float>(client->width() * kTwipsPerPixel / TwipsPerUnit(Of(impl_).scaleMode)) : 0.0f;
}

float PictureBox::ScaleHeight() const {
  const QWidget* client = impl_->client;
  return client ? static_cast<float>(client->height() * kTwipsPerPixel / TwipsPerUnit(Of(impl_).scaleMode)) : 0.0f;
}

void PictureBox::SetPicture(ComPtr<IUnknown> picture) {
  PictureBoxImpl& box = Of(impl_);
  // The image must be read before the next line moves the picture away.
  QImage image = ImageOf(picture.get());
  box.picture = std::move(picture);
  if (PictureClientWidget* client = box.Client()) client->SetImage(std::move(image));
}

ComPtr<IUnknown> PictureBox::Picture() const { return Of(impl_).picture; }

void PictureBox::ClearPicture() { SetPicture(nullptr); }

PictureSizeMode PictureBox::SizeMode() const { return Of(impl_).sizeMode; }

void PictureBox::SetSizeMode(PictureSizeMode mode) {
  PictureBoxImpl& box = Of(impl_);
  box.sizeMode = mode;
  // Zoom is the one mode that scales; any other draws the image at its own size from the top left
  // corner.
  if (PictureClientWidget* client = box.Client()) client->SetZoom(mode == PictureSizeMode::Zoom);
}

void PictureBox::Print(std::u16string_view text) {
  PictureClientWidget* client = Of(impl_).Client();
  if (!client) return;
  QString all = client->Text();
  // Each print starts a new line, except the first: printing a and then b leaves a, a line break
  // and b. The text stays until Cls.
  if (!all.isEmpty()) all += QLatin1Char('\n');
  all += ToQString(LineBreaksAsShown(text));
  client->SetText(std::move(all));
}

void PictureBox::Cls() {
  if (PictureClientWidget* client = Of(impl_).Client()) client->SetText(QString());
}

std::u16string PictureBox::PrintedText() const {
  PictureClientWidget* client = Of(impl_).Client();
  return client ? FromQString(client->Text()) : std::u16string();
}

void PictureBox::SetImageForTesting(PictureImage image) {
  PictureBoxImpl& box = Of(impl_);
  // Dropped so that Picture does not return an object unrelated to the image now shown.
  box.picture = nullptr;
  if (PictureClientWidget* client = box.Client()) client->SetImage(ToQImage(image));
}

}  // namespace tessoma
