/*
 * Runs a form's window, its load and unload cycle and the controls on it. Form passes its calls to
 * FormImpl, whose loaded flag decides whether the Load and Unload handlers run. The window's close
 * event and Form::Unload both end in QueryUnload, where the handler can refuse. Callers give and
 * read outer sizes in twips, while the Qt widget's size is the client area alone, so the frame
 * constants are taken off on the way in and added on the way out.
 */
#include "platform/ui/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "platform/com/error.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/qt/internal.h"
#include "platform/ui/qt/widgets.h"

namespace tessoma {

namespace {
constexpr int kFrameWidth = 2 * kFormBorderPixels;
constexpr int kFrameHeight = 2 * kFormBorderPixels + kFormCaptionPixels;

int TwipsToPixels(float twips) { return ToWholePixels(twips / kTwipsPerPixel); }
}  // namespace

FormWidget::FormWidget(FormImpl& form) : QWidget(nullptr, Qt::Window), form_(form) {}

// An accepted event lets Qt hide the window; an ignored one leaves it open.
void FormWidget::closeEvent(QCloseEvent* event) { event->setAccepted(form_.QueryUnload()); }

FormImpl::FormImpl(const FormDesign& design) {
  // Qt aborts the process when a widget is created before the application object, so the check
  // must precede the FormWidget.
  if (!Application::Exists()) Raise(err::kInvalidCall, u"A form needs the application");
  widget = std::make_unique<FormWidget>(*this);
  widget->setObjectName(ToQString(design.Name));
  widget->setWindowTitle(ToQString(design.Caption));
  // The size applies in every start-up mode, the position only in Manual.
  SetOuterTwips(design.Left, design.Top, design.Width, design.Height,
                design.StartUpPosition == StartUpPositionConstants::Manual);
  if (design.StartUpPosition == StartUpPositionConstants::CenterScreen) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      // Half the outer size is taken from the screen's centre because move places the frame's
      // corner: centre (959, 539) and an outer size of 800 by 600 give (559, 239).
      widget->move(area.center() - QPoint((widget->width() + kFrameWidth) / 2, (widget->height() + kFrameHeight) / 2));
    }
  }
}

FormImpl::~FormImpl() {
  // The controls' widgets go with the form's window; their state goes first.
  controls.clear();
  widget.reset();
}

// Without place, left and top are neither checked nor used.
void FormImpl::SetOuterTwips(float left, float top, float width, float height, bool place) {
  if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0)
    Raise(kInvalidPropertyValue, u"Invalid property value");
  // An outer size smaller than the frame leaves a client area of 0, not a negative one.
  widget->resize(std::max(0, TwipsToPixels(width) - kFrameWidth), std::max(0, TwipsToPixels(height) - kFrameHeight));
  if (place) {
    if (!std::isfinite(left) || !std::isfinite(top)) Raise(kInvalidPropertyValue, u"Invalid property value");
    widget->move(TwipsToPixels(left), TwipsToPixels(top));
  }
}

// Qt owns the frame through its parent, the form's window, while controls owns the PictureBox. The
// returned reference stays good as the list grows, since the list moves pointers and not the
// controls themselves.
PictureBox& FormImpl::AddPictureBox(const PictureBoxDesign& design) {
  auto* frame = new PictureFrameWidget(widget.get());
  auto impl = std::make_unique<PictureBoxImpl>(*this, design, frame);
  std::unique_ptr<PictureBox> box(new PictureBox(std::move(impl)));
  PictureBox& result = *box;
  controls.push_back(std::move(box));
  return result;
}

CommandButton& FormImpl::AddCommandButton(const CommandButtonDesign& design) {
  auto* button = new QPushButton(widget.get());
  auto impl = std::make_unique<CommandButtonImpl>(*this, design, button);
  std::unique_ptr<CommandButton> control(new CommandButton(std::move(impl)));
  CommandButton& result = *control;
  controls.push_back(std::move(control));
  return result;
}

// The flag is set before the handler runs, so a handler that calls Load or Show does not start
// itself again.
void FormImpl::RaiseLoad() {
  if (loaded) return;
  loaded = true;
  RunEventHandler(onLoad);
}

// A form that is not loaded agrees at once without running the handler. Otherwise any nonzero
// cancel keeps the form loaded, and the flag is still true while the handler runs.
bool FormImpl::QueryUnload() {
  if (!loaded) return true;
  std::int16_t cancel = 0;
  if (onUnload) RunEventHandler([&] { onUnload(cancel); });
  if (cancel != 0) return false;
  loaded = false;
  return true;
}

Form::Form(const FormDesign& design) : impl_(std::make_unique<FormImpl>(design)) {}
Form::~Form() = default;

PictureBox& Form::AddPictureBox(const PictureBoxDesign& design) { return impl_->AddPictureBox(design); }
CommandButton& Form::AddCommandButton(const CommandButtonDesign& design) { return impl_->AddCommandButton(design); }

void Form::OnLoad(std::function<void()> handler) { impl_->onLoad = std::move(handler); }
void Form::OnUnload(std::function<void(std::int16_t& Cancel)> handler) { impl_->onUnload = std::move(handler); }

void Form::Load() { impl_->RaiseLoad(); }

void Form::Show() {
  impl_->RaiseLoad();
  // A Load handler may have unloaded the form again.
  if (impl_->loaded) impl_->widget->show();
}

void Form::Hide() { impl_->widget->hide(); }

void Form::Unload() {
  // close() reaches QueryUnload through closeEvent. Asking here as well would put the question
  // twice to a handler that refuses.
  if (impl_->widget->isVisible()) {
    impl_->widget->close();
  } else if (impl_->QueryUnload()) {
    impl_->widget->hide();
  }
}

bool Form::Loaded() const { return impl_->loaded; }
bool Form::Visible() const { return impl_->widget->isVisible(); }

std::u16string Form::Caption() const { return FromQString(impl_->widget->windowTitle()); }
void Form::SetCaption(std::u16string_view caption) { impl_->widget->setWindowTitle(ToQString(caption)); }

// pos() already refers to the frame's corner, so only Width and Height add the frame.
float Form::Left() const { return static_cast<float>(impl_->widget->pos().x()) * kTwipsPerPixel; }
float Form::Top() const { return static_cast<float>(impl_->widget->pos().y()) * kTwipsPerPixel; }
float Form::Width() const { return static_cast<float>(impl_->widget->width() + kFrameWidth) * kTwipsPerPixel; }
float Form::Height() const { return static_cast<float>(impl_->widget->height() + kFrameHeight) * kTwipsPerPixel; }

void Form::Move(float Left, float Top, float Width, float Height) { impl_->SetOuterTwips(Left, Top, Width, Height, true); }

std::int16_t Form::ScaleMode() const { return impl_->scaleMode; }
void Form::SetScaleMode(std::int16_t mode) {
  // Called only for its check: an unknown mode raises before it is stored. Controls already placed
  // keep the scale saved in their placement.
  TwipsPerUnit(mode);
  impl_->scaleMode = mode;
}

// Measures the client area, without the frame that Width includes.
float Form::ScaleWidth() const {
  return static_cast<float>(impl_->widget->width() * kTwipsPerPixel / TwipsPerUnit(impl_->scaleMode));
}
float Form::ScaleHeight() const {
  return static_cast<float>(impl_->widget->height() * kTwipsPerPixel / TwipsPerUnit(impl_->scaleMode));
}

HWND Form::hWnd() const { return static_cast<HWND>(impl_->widget->winId()); }

}  // namespace tessoma
