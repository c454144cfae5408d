/*
 * Drives list boxes, text boxes, menus and the graph canvas through their Qt widgets. Mouse and
 * key input is built as Qt events and delivered with sendEvent, so the widget has handled one
 * event before the next is sent. Canvas calls first turn a box, pin or link into a point on the
 * widget, raising when it is not there, and then click, drag or ask for the hover text at that
 * point.
 */
#include "platform/ui/testing_controls.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/com/error.h"
#include "platform/ui/qt/controls.h"
#include "platform/ui/qt/internal.h"

namespace tessoma {

namespace {

// at is in the widget's own coordinates. held is the button state after the event: left for a
// press or a move, none for a release.
void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void Drag(QWidget* widget, QPointF from, QPointF to) {
  SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
  constexpr int kSteps = 8;
  // Starts at 1 because the press already stands at from; the last step lands on to before the
  // release. Dragging x from 0 to 80 moves through 10, 20 and so on to 80.
  for (int i = 1; i <= kSteps; ++i)
    SendMouse(widget, QEvent::MouseMove, from + (to - from) * (static_cast<qreal>(i) / kSteps), Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

CanvasWidget* CanvasOf(GraphCanvas& canvas) { return GraphCanvasAccess::Impl(canvas).Widget(); }

QPointF PinOrRaise(CanvasWidget* w, const std::u16string& box, const std::u16string& pin, bool output) {
  auto p = w->PinPoint(box, pin, output);
  if (!p) Raise(err::kInvalidCall, u"No such pin on the canvas");
  return *p;
}

QPointF BoxTitle(CanvasWidget* w, const std::u16string& key) {
  const CanvasBox* box = w->FindBox(key);
  if (!box) Raise(err::kInvalidCall, u"No such box on the canvas");
  const QRectF r = w->BoxRect(*box);
  // Halfway across and 10 units below the top edge: a box spanning x 100 to 200 with its top at 40
  // gives (150, 50).
  return QPointF(r.center().x(), r.top() + 10);
}

QPointF LinkMiddleOrRaise(CanvasWidget* w, const CanvasLink& link) {
  auto p = w->LinkMiddle(link);
  if (!p) Raise(err::kInvalidCall, u"No such link on the canvas");
  return *p;
}

}  // namespace

void TypeForTesting(TextBox& box, std::u16string_view text) {
  auto& impl = TextBoxAccess::Impl(box);
  QWidget* widget = impl.outer;
  // Emptied directly, not by keys, so change is raised for the empty text first: typing ab over x
  // in a single-line box raises it for the empty text, then a, then ab.
  if (QLineEdit* line = impl.Line()) line->clear();
  if (QPlainTextEdit* multi = impl.Multi()) multi->clear();
  for (char16_t c : text) {
    const QString one = QString(QChar(c));
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, one);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, one);
    QApplication::sendEvent(widget, &release);
  }
}

void PressKeyForTesting(Control& control, std::u16string_view key) {
  // The client takes the keys: a canvas's own widget, not the scroll area around it.
  QWidget* widget = ControlAccess::Client(control) ? ControlAccess::Client(control) : ControlAccess::Outer(control);
  const QKeySequence sequence(ToQString(key));
  if (!widget || sequence.isEmpty()) Raise(err::kInvalidCall, u"No such key");
  // Just the first key of the sequence counts, and without its modifiers.
  const int code = sequence[0].key();
  widget->setFocus();
  QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

void ClickItemForTesting(ListBox& list, std::int32_t index) {
  QListWidget* widget = ListBoxAccess::Impl(list).List();
  QListWidgetItem* item = widget->item(index);
  if (!item) Raise(err::kInvalidCall, u"No such entry");
  const QPointF at = widget->visualItemRect(item).center();
  // visualItemRect measures in the viewport's coordinates, and the viewport is what receives a
  // list's mouse input.
  QWidget* viewport = widget->viewport();
  SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void DoubleClickItemForTesting(ListBox& list, std::int32_t index) {
  ClickItemForTesting(list, index);
  QListWidget* widget = ListBoxAccess::Impl(list).List();
  // Measured again because the click's handlers may have moved the entry; the click has already
  // raised for an index without one.
  const QPointF at = widget->visualItemRect(widget->item(index)).center();
  QWidget* viewport = widget->viewport();
  SendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void ClickMenuForTesting(Form& form, std::u16string_view name) {
  QAction* action = FindMenuAction(form, name);
  if (action->isEnabled()) action->trigger();
}

void DragPinForTesting(GraphCanvas& canvas, const CanvasLink& link) {
  CanvasWidget* w = CanvasOf(canvas);
  // Both ends are found before Drag presses, so a missing pin raises with no button left down.
  Drag(w, PinOrRaise(w, link.FromBox, link.FromPin, true), PinOrRaise(w, link.ToBox, link.ToPin, false));
}

void DragBoxForTesting(GraphCanvas& canvas, const std::u16string& key, float dx, float dy) {
  CanvasWidget* w = CanvasOf(canvas);
  const QPointF from = BoxTitle(w, key);
  Drag(w, from, from + QPointF(dx, dy));
}

void ClickBoxForTesting(GraphCanvas& canvas, const std::u16string& key) {
  CanvasWidget* w = CanvasOf(canvas);
  const QPointF at = BoxTitle(w, key);
  SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void DoubleClickBoxForTesting(GraphCanvas& canvas, const std::u16string& key) {
  ClickBoxForTesting(canvas, key);
  CanvasWidget* w = CanvasOf(canvas);
  const QPointF at = BoxTitle(w, key);
  SendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void ClickLinkForTesting(GraphCanvas& canvas, const CanvasLink& link) {
  CanvasWidget* w = CanvasOf(canvas);
  const QPointF at = LinkMiddleOrRaise(w, link);
  SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

std::u16string HoverLinkForTesting(GraphCanvas& canvas, const CanvasLink& link) {
  CanvasWidget* w = CanvasOf(canvas);
  // Asks the widget directly; no mouse event is sent.
  return w->HoverText(LinkMiddleOrRaise(w, link));
}

}  // namespace tessoma
