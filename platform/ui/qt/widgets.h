// The Qt side of forms and controls: the widgets and the state behind the public classes.
// UI thread only.
#pragma once
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/ui/form.h"

namespace tessoma {

class FormImpl;

// Where a control stands: the values as last given, with the twips per unit of the scale
// mode they were given in, so reading them back in that mode gives them unchanged.
struct Placement {
  float left = 0, top = 0, width = 0, height = 0;
  double twipsPerUnit = 1.0;
};

class ControlImpl {
 public:
  ControlImpl(FormImpl& form, std::u16string name, QWidget* outer, QWidget* client);
  virtual ~ControlImpl();

  float Read(float value) const;  // in the form's current scale mode
  void Move(float left, float top, float width, float height);
  void Place();                   // puts the widget at the placement's whole pixels
  // After the widget is placed; the window of a hidden form gets no resize events.
  virtual void Placed() {}

  FormImpl& form;
  std::u16string name;
  Placement placement;
  QPointer<QWidget> outer;   // the control's widget, owned by the form's widget tree
  QPointer<QWidget> client;  // its client area: hWnd, drawing, child windows
};

// The inner area of a picture box: a native window that draws the picture (unscaled at
// its top-left, or zoomed to fit) and the printed text over the box's background.
class PictureClientWidget final : public QWidget {
 public:
  explicit PictureClientWidget(QWidget* parent);
  void SetImage(QImage image);
  const QImage& Image() const { return image_; }
  void SetZoom(bool zoom);
  void SetText(QString text);
  const QString& Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  QString text_;
  bool zoom_ = false;
};

// The sunken border of a picture box, keeping its client inside it.
class PictureFrameWidget final : public QFrame {
 public:
  explicit PictureFrameWidget(QWidget* parent);
  PictureClientWidget* Client() const { return client_; }
  // Fits the client to the area inside the border.
  void LayoutClient();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PictureClientWidget* client_;
};

class PictureBoxImpl final : public ControlImpl {
 public:
  PictureBoxImpl(FormImpl& form, const PictureBoxDesign& design, PictureFrameWidget* frame);
  PictureClientWidget* Client() const { return static_cast<PictureClientWidget*>(client.data()); }
  void Placed() override;

  std::int16_t scaleMode;
  PictureSizeMode sizeMode = PictureSizeMode::Normal;
  ComPtr<IUnknown> picture;
};

class CommandButtonImpl final : public ControlImpl {
 public:
  CommandButtonImpl(FormImpl& form, const CommandButtonDesign& design, QPushButton* button);
  QPushButton* Button() const { return static_cast<QPushButton*>(outer.data()); }

  std::function<void()> click;
};

// The form's window: its close request becomes the form's Unload.
class FormWidget final : public QWidget {
 public:
  explicit FormWidget(FormImpl& form);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  FormImpl& form_;
};

class FormImpl {
 public:
  explicit FormImpl(const FormDesign& design);
  ~FormImpl();

  PictureBox& AddPictureBox(const PictureBoxDesign& design);
  CommandButton& AddCommandButton(const CommandButtonDesign& design);

  void RaiseLoad();
  // Raises Unload; true when the form may close.
  bool QueryUnload();
  void SetOuterTwips(float left, float top, float width, float height, bool place);

  std::unique_ptr<FormWidget> widget;
  std::vector<std::unique_ptr<Control>> controls;
  std::function<void()> onLoad;
  std::function<void(std::int16_t&)> onUnload;
  bool loaded = false;
  std::int16_t scaleMode = vbTwips;
};

struct ControlAccess {
  static ControlImpl& Impl(const Control& control) { return *control.impl_; }
  static QWidget* Outer(const Control& control) { return control.impl_->outer; }
  static QWidget* Client(const Control& control) { return control.impl_->client; }
};

struct FormAccess {
  static FormImpl& Impl(const Form& form) { return *form.impl_; }
  static QWidget* Widget(const Form& form) { return form.impl_->widget.get(); }
};

}  // namespace tessoma
