// The Qt side of the list box, text box and graph canvas: their widgets and state, shared
// with the test seams. UI thread only.
#pragma once
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/ui/graphcanvas.h"
#include "platform/ui/listbox.h"
#include "platform/ui/textbox.h"
#include "platform/ui/qt/widgets.h"

class QAction;

namespace tessoma {

class ListDispatch;

class ListBoxImpl final : public ControlImpl {
 public:
  ListBoxImpl(FormImpl& form, const ListBoxDesign& design, QListWidget* list);
  ~ListBoxImpl() override;
  QListWidget* List() const { return static_cast<QListWidget*>(outer.data()); }
  void CheckIndex(std::int32_t index) const;

  std::int32_t newIndex = -1;
  std::function<void()> click, dblClick, enter;
  ComPtr<ListDispatch> object;
};

// A list widget that reports the Return key.
class ListWidget final : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void()> returnPressed;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TextBoxImpl final : public ControlImpl {
 public:
  TextBoxImpl(FormImpl& form, const TextBoxDesign& design, QWidget* editor);
  QLineEdit* Line() const { return qobject_cast<QLineEdit*>(outer.data()); }
  QPlainTextEdit* Multi() const { return qobject_cast<QPlainTextEdit*>(outer.data()); }

  std::function<void()> change, enter;
};

class CanvasWidget;

class GraphCanvasImpl final : public ControlImpl {
 public:
  GraphCanvasImpl(FormImpl& form, const GraphCanvasDesign& design, QScrollArea* area, CanvasWidget* widget);
  CanvasWidget* Widget() const;
};

// The drawing and the mouse and key handling of a graph canvas.
class CanvasWidget final : public QWidget {
 public:
  explicit CanvasWidget(QWidget* parent);

  std::vector<CanvasBox> boxes;
  std::vector<CanvasLink> links;
  std::optional<std::u16string> selectedBox;
  std::optional<CanvasLink> selectedLink;
  std::function<void(const CanvasLink&)> connect;
  std::function<void()> deleted, selected;
  std::function<void(const std::u16string&)> boxDblClick;
  std::function<std::u16string(const CanvasLink&)> linkHover;

  const CanvasBox* FindBox(const std::u16string& key) const;
  QRectF BoxRect(const CanvasBox& box) const;
  // The centre of a pin's dot; nullopt when the box has no such pin.
  std::optional<QPointF> PinPoint(const std::u16string& key, const std::u16string& pin, bool output) const;
  std::optional<QPointF> LinkMiddle(const CanvasLink& link) const;
  std::u16string HoverText(QPointF at) const;
  // Sizes the canvas to hold every box, so the scroll area around it reaches them.
  void FitContent();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct PinHit {
    std::u16string box, pin;
    bool output = false;
  };
  std::optional<PinHit> PinAt(QPointF at) const;
  const CanvasBox* BoxAt(QPointF at) const;
  std::optional<std::size_t> LinkAt(QPointF at) const;
  QPainterPath LinkPath(const CanvasLink& link) const;
  void Select(std::optional<std::u16string> box, std::optional<CanvasLink> link);

  std::optional<PinHit> dragPin_;
  std::optional<std::u16string> dragBox_;
  QPointF dragFrom_, pointer_;
};

// The form's menu item of that name; raises 5 when there is none.
QAction* FindMenuAction(Form& form, std::u16string_view name);

struct ListBoxAccess {
  static ListBoxImpl& Impl(const ListBox& list);
};
struct TextBoxAccess {
  static TextBoxImpl& Impl(const TextBox& box);
};
struct GraphCanvasAccess {
  static GraphCanvasImpl& Impl(const GraphCanvas& canvas);
};




}  // namespace tessoma
