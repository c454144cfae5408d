/*
 * Shows boxes with pins joined by curved links, and turns mouse and keyboard input into selection,
 * box moves and callbacks. BoxRect works out a box's size from its texts, and PinPoint and
 * LinkPath build on it, so painting, hit tests and hover use the same geometry. The order of boxes
 * is the stacking order: painting runs forwards, hit tests backwards. A press starts a pin or box
 * drag, moves update it and the release ends it. New links and deletions are only reported to the
 * handlers; the graph itself changes through SetGraph.
 */
#include "platform/ui/graphcanvas.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "platform/ui/msgbox.h"
#include "platform/ui/qt/controls.h"
#include "platform/ui/qt/internal.h"

namespace tessoma {

namespace {

constexpr qreal kHeader = 24;   // the caption's band
constexpr qreal kPinRow = 20;   // one pin per row
constexpr qreal kPinRadius = 5;
constexpr qreal kMinWidth = 150;
constexpr qreal kLinkGrab = 6;  // how near a click must come to a line to take it

QFont CaptionFont(const QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  return font;
}

}  // namespace

CanvasWidget::CanvasWidget(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  // Lets a click or the Tab key give the canvas focus, without which the Delete key would not
  // arrive here.
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(250, 250, 246));
  setPalette(p);
}

// The pointer refers into boxes, so it must not be kept across a change or reordering of that
// vector. With duplicate keys the first box wins.
const CanvasBox* CanvasWidget::FindBox(const std::u16string& key) const {
  auto it = std::find_if(boxes.begin(), boxes.end(), [&](const CanvasBox& b) { return b.Key == key; });
  return it == boxes.end() ? nullptr : &*it;
}

// The width is the largest of 150, the caption plus 24, and the widest row's two texts plus 40.
// Texts of 70 and 60 in one row need 170. The height counts at least one row: three inputs and one
// output give 24 + 3 * 20 + 6 = 90, no pins at all 50.
QRectF CanvasWidget::BoxRect(const CanvasBox& box) const {
  QFontMetricsF caption(CaptionFont(this)), text(font());
  qreal width = std::max(kMinWidth, caption.horizontalAdvance(ToQString(box.Caption)) + 24);
  qreal pins = 0;
  const std::size_t rows = std::max(box.Inputs.size(), box.Outputs.size());
  for (std::size_t i = 0; i < rows; ++i) {
    qreal in = i < box.Inputs.size() ? text.horizontalAdvance(ToQString(box.Inputs[i].Caption)) : 0;
    qreal out = i < box.Outputs.size() ? text.horizontalAdvance(ToQString(box.Outputs[i].Caption)) : 0;
    pins = std::max(pins, in + out + 40);
  }
  width = std::max(width, pins);
  return QRectF(box.Left, box.Top, width, kHeader + kPinRow * static_cast<qreal>(std::max<std::size_t>(rows, 1)) + 6);
}

// A pin lies on the box's edge, outputs right and inputs left, halfway down its row. For a box at
// Top 100 the second pin is at 100 + 24 + 20 * 1.5 = 154.
std::optional<QPointF> CanvasWidget::PinPoint(const std::u16string& key, const std::u16string& pin, bool output) const {
  const CanvasBox* box = FindBox(key);
  if (!box) return std::nullopt;
  const auto& pins = output ? box->Outputs : box->Inputs;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    if (pins[i].Id != pin) continue;
    const QRectF r = BoxRect(*box);
    return QPointF(output ? r.right() : r.left(), r.top() + kHeader + kPinRow * (static_cast<qreal>(i) + 0.5));
  }
  return std::nullopt;
}

// Empty when either end is missing, which callers use as the test for a link that cannot be drawn.
QPainterPath CanvasWidget::LinkPath(const CanvasLink& link) const {
  QPainterPath path;
  auto from = PinPoint(link.FromBox, link.FromPin, true);
  auto to = PinPoint(link.ToBox, link.ToPin, false);
  if (!from || !to) return path;
  // The curve leaves the output to the right and enters the input from the left. Ends 300 apart
  // bend by 150; ends 20 apart still bend by 40, so the curve keeps its shape when boxes are
  // close.
  const qreal bend = std::max<qreal>(40, std::abs(to->x() - from->x()) / 2);
  path.moveTo(*from);
  path.cubicTo(*from + QPointF(bend, 0), *to - QPointF(bend, 0), *to);
  return path;
}

std::optional<QPointF> CanvasWidget::LinkMiddle(const CanvasLink& link) const {
  QPainterPath path = LinkPath(link);
  if (path.isEmpty()) return std::nullopt;
  return path.pointAtPercent(0.5);
}

// Searches from the front box back and accepts a point up to 5 + 4 = 9 pixels from the dot's
// centre, a little more than the dot itself.
std::optional<CanvasWidget::PinHit> CanvasWidget::PinAt(QPointF at) const {
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    for (bool output : {true, false})
      for (const CanvasPin& pin : output ? it->Outputs : it->Inputs) {
        auto p = PinPoint(it->Key, pin.Id, output);
        if (p && QLineF(*p, at).length() <= kPinRadius + 4) return PinHit{it->Key, pin.Id, output};
      }
  }
  return std::nullopt;
}

const CanvasBox* CanvasWidget::BoxAt(QPointF at) const {
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
    if (BoxRect(*it).contains(at)) return &*it;
  return nullptr;
}

// Compares the point with 51 samples along each curve instead of solving for the exact distance. A
// curve 500 pixels long is sampled every 10. Where links cross, the earlier one in the list is
// taken.
std::optional<std::size_t> CanvasWidget::LinkAt(QPointF at) const {
  for (std::size_t i = 0; i < links.size(); ++i) {
    QPainterPath path = LinkPath(links[i]);
    if (path.isEmpty()) continue;
    for (int step = 0; step <= 50; ++step)
      if (QLineF(path.pointAtPercent(step / 50.0), at).length() <= kLinkGrab) return i;
  }
  return std::nullopt;
}

// Returns an empty text when no link is near or no handler is set; the tooltip code takes that as
// nothing to show.
std::u16string CanvasWidget::HoverText(QPointF at) const {
  if (auto link = LinkAt(at); link && linkHover) {
    std::u16string text;
    RunEventHandler([&] { text = linkHover(links[*link]); });
    return text;
  }
  return {};
}

void CanvasWidget::FitContent() {
  // The scroll area shows the canvas at least as large as its view, larger when boxes stand
  // beyond it.
  QRectF bounds(0, 0, 1, 1);
  // The starting rectangle keeps an empty graph at a valid minimum of 41 by 41. A box whose right
  // edge is at 390 asks for a width of 430.
  for (const CanvasBox& box : boxes) bounds |= BoxRect(box);
  setMinimumSize(static_cast<int>(bounds.right()) + 40, static_cast<int>(bounds.bottom()) + 40);
  update();
}

// The new selection is stored before the handler runs, so the handler reads the new state.
// Choosing what is already chosen does not call it.
void CanvasWidget::Select(std::optional<std::u16string> box, std::optional<CanvasLink> link) {
  const bool changed = box != selectedBox || link != selectedLink;
  selectedBox = std::move(box);
  selectedLink = std::move(link);
  update();
  if (changed) RunEventHandler(selected);
}

void CanvasWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Links are painted first so that the boxes cover them.
  for (const CanvasLink& link : links) {
    const bool chosen = selectedLink && *selectedLink == link;
    painter.setPen(QPen(chosen ? QColor(220, 90, 20) : QColor(40, 70, 140), chosen ? 3.5 : 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(LinkPath(link));
  }
  if (dragPin_) {
    // The graph may be replaced during a drag; if the pin is gone, no line is drawn.
    if (auto from = PinPoint(dragPin_->box, dragPin_->pin, dragPin_->output)) {
      painter.setPen(QPen(QColor(120, 120, 120), 1.5, Qt::DashLine));
      painter.drawLine(*from, pointer_);
    }
  }
  const QFont captionFont = CaptionFont(this);
  for (const CanvasBox& box : boxes) {
    const QRectF r = BoxRect(box);
    const bool chosen = selectedBox && *selectedBox == box.Key;
    painter.setPen(QPen(chosen ? QColor(220, 90, 20) : QColor(90, 90, 90), chosen ? 2.5 : 1.2));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRoundedRect(r, 6, 6);
    painter.setBrush(QColor(222, 232, 246));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(r.left() + 1.5, r.top() + 1.5, r.width() - 3, kHeader - 2), 5, 5);
    painter.setPen(Qt::black);
    painter.setFont(captionFont);
    painter.drawText(QRectF(r.left() + 8, r.top(), r.width() - 16, kHeader), Qt::AlignVCenter | Qt::AlignLeft,
                     ToQString(box.Caption));
    painter.setFont(font());
    for (bool output : {false, true}) {
      const auto& pins = output ? box.Outputs : box.Inputs;
      for (std::size_t i = 0; i < pins.size(); ++i) {
        // Looks the box up again by its key, so the dereference relies on keys being unique within
        // the graph.
        const QPointF p = *PinPoint(box.Key, pins[i].Id, output);
        painter.setPen(QPen(QColor(60, 60, 60), 1));
        painter.setBrush(output ? QColor(90, 170, 90) : QColor(90, 130, 200));
        painter.drawEllipse(p, kPinRadius, kPinRadius);
        painter.setPen(Qt::black);
        // Both rectangles keep the text 10 pixels from the pin's edge, clear of the dot's radius
        // of 5.
        const QRectF textRect = output ? QRectF(r.left() + 8, p.y() - kPinRow / 2, r.width() - 18, kPinRow)
                                       : QRectF(r.left() + 10, p.y() - kPinRow / 2, r.width() - 18, kPinRow);
        painter.drawText(textRect, Qt::AlignVCenter | (output ? Qt::AlignRight : Qt::AlignLeft),
                         ToQString(pins[i].Caption));
      }
    }
  }
}

// The order of the tests matters. Pins come before boxes because a dot lies half inside its box,
// and links come last because boxes are drawn over them.
void CanvasWidget::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPointF at = event->position();
  pointer_ = at;
  if (event->button() != Qt::LeftButton) return;
  if (auto pin = PinAt(at)) {
    dragPin_ = pin;
    return;
  }
  if (const CanvasBox* box = BoxAt(at)) {
    dragBox_ = box->Key;
    dragFrom_ = at;
    // The box taken comes to the front.
    auto it = std::find_if(boxes.begin(), boxes.end(), [&](const CanvasBox& b) { return b.Key == box->Key; });
    // Moves the box to the end and keeps the others in order: A B C D with B taken becomes A C D
    // B. The pointer box may now refer to another element, so the selection takes its key from
    // boxes.back().
    std::rotate(it, it + 1, boxes.end());
    Select(boxes.back().Key, std::nullopt);
    return;
  }
  if (auto link = LinkAt(at)) {
    Select(std::nullopt, links[*link]);
    return;
  }
  Select(std::nullopt, std::nullopt);
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (dragBox_) {
    for (CanvasBox& box : boxes)
      if (box.Key == *dragBox_) {
        // Adds the distance since the last event and stops at the top and left edges: a box at
        // Left 5 dragged 20 to the left ends at 0.
        box.Left = static_cast<float>(std::max<qreal>(0, box.Left + at.x() - dragFrom_.x()));
        box.Top = static_cast<float>(std::max<qreal>(0, box.Top + at.y() - dragFrom_.y()));
      }
    // Without this step the next event would add the same distance again.
    dragFrom_ = at;
    FitContent();
  }
  pointer_ = at;
  if (dragPin_ || dragBox_) update();
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (dragPin_) {
    // The drag is copied and cleared before the handler runs, so a repaint or a new graph made by
    // the handler finds no drag in progress.
    PinHit from = *dragPin_;
    dragPin_.reset();
    update();
    auto to = PinAt(at);
    // Either end may be where the drag began; the link always runs output to input.
    if (to && to->output != from.output && to->box != from.box) {
      // Dragging from an input of B to an output of A makes out the pin on A and in the pin on B,
      // the same link as the drag the other way.
      const PinHit& out = from.output ? from : *to;
      const PinHit& in = from.output ? *to : from;
      CanvasLink link{out.box, out.pin, in.box, in.pin};
      RunEventHandler([&] {
        if (connect) connect(link);
      });
    }
  }
  dragBox_.reset();
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (const CanvasBox* box = BoxAt(event->position())) {
    // The key is copied because the handler may replace the graph, which would leave box pointing
    // at freed memory.
    const std::u16string key = box->Key;
    RunEventHandler([&] {
      if (boxDblClick) boxDblClick(key);
    });
  }
}

void CanvasWidget::keyPressEvent(QKeyEvent* event) {
  // With nothing selected the key goes on to the base class, as other keys do.
  if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && (selectedBox || selectedLink)) {
    RunEventHandler(deleted);
    return;
  }
  QWidget::keyPressEvent(event);
}

bool CanvasWidget::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::u16string text = HoverText(help->pos());
    if (text.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), ToQString(text), this);
    return true;
  }
  return QWidget::event(event);
}

// The scroll area is the outer widget, which is positioned, and the canvas is the client, whose
// handle hWnd returns.
GraphCanvasImpl::GraphCanvasImpl(FormImpl& form, const GraphCanvasDesign& design, QScrollArea* area,
                                 CanvasWidget* widget)
    : ControlImpl(form, design.Name, area, widget) {
  area->setObjectName(ToQString(design.Name));
  area->setWidgetResizable(true);
  area->setWidget(widget);
  // Design values are twips whatever the form's scale is. Move would read them in the form's
  // current scale mode, so the placement is filled in directly.
  placement = {design.Left, design.Top, design.Width, design.Height, TwipsPerUnit(vbTwips)};
  Place();
}

CanvasWidget* GraphCanvasImpl::Widget() const { return static_cast<CanvasWidget*>(client.data()); }

GraphCanvasImpl& GraphCanvasAccess::Impl(const GraphCanvas& canvas) {
  return static_cast<GraphCanvasImpl&>(ControlAccess::Impl(canvas));
}

GraphCanvas::GraphCanvas(std::unique_ptr<ControlImpl> impl) : Control(std::move(impl)) {}
GraphCanvas::~GraphCanvas() = default;

namespace {
CanvasWidget& W(const GraphCanvas& canvas) { return *GraphCanvasAccess::Impl(canvas).Widget(); }
}  // namespace

// A selection survives if its box or link is in the new graph and is otherwise dropped, without a
// call to the selected handler. The new vectors must be in place before these tests.
void GraphCanvas::SetGraph(std::vector<CanvasBox> boxes, std::vector<CanvasLink> links) {
  CanvasWidget& w = W(*this);
  w.boxes = std::move(boxes);
  w.links = std::move(links);
  if (w.selectedBox && !w.FindBox(*w.selectedBox)) w.selectedBox.reset();
  if (w.selectedLink && std::find(w.links.begin(), w.links.end(), *w.selectedLink) == w.links.end())
    w.selectedLink.reset();
  w.FitContent();
}

// Includes positions changed by dragging, in stacking order with the front box last.
std::vector<CanvasBox> GraphCanvas::Boxes() const { return W(*this).boxes; }
std::vector<CanvasLink> GraphCanvas::Links() const { return W(*this).links; }

// Takes the position as given, without the stop at 0 that dragging has. An unknown key moves
// nothing.
void GraphCanvas::MoveBox(const std::u16string& key, float left, float top) {
  CanvasWidget& w = W(*this);
  for (CanvasBox& box : w.boxes)
    if (box.Key == key) {
      box.Left = left;
      box.Top = top;
    }
  w.FitContent();
}

CanvasBoxGeometry GraphCanvas::Geometry(const std::u16string& key) const {
  const CanvasWidget& w = W(*this);
  const CanvasBox* box = w.FindBox(key);
  if (!box) return {};
  const QRectF r = w.BoxRect(*box);
  return {static_cast<float>(r.left()), static_cast<float>(r.top()), static_cast<float>(r.width()),
          static_cast<float>(r.height())};
}

std::optional<std::u16string> GraphCanvas::SelectedBox() const { return W(*this).selectedBox; }
std::optional<CanvasLink> GraphCanvas::SelectedLink() const { return W(*this).selectedLink; }

// An unknown key clears the selection. Unlike a click, this does not call the selected handler.
void GraphCanvas::SelectBox(const std::u16string& key) {
  CanvasWidget& w = W(*this);
  w.selectedBox = w.FindBox(key) ? std::optional(key) : std::nullopt;
  w.selectedLink.reset();
  w.update();
}

void GraphCanvas::OnConnect(std::function<void(const CanvasLink&)> handler) { W(*this).connect = std::move(handler); }
void GraphCanvas::OnDelete(std::function<void()> handler) { W(*this).deleted = std::move(handler); }
void GraphCanvas::OnSelect(std::function<void()> handler) { W(*this).selected = std::move(handler); }
void GraphCanvas::OnBoxDblClick(std::function<void(const std::u16string&)> handler) {
  W(*this).boxDblClick = std::move(handler);
}
void GraphCanvas::OnLinkHover(std::function<std::u16string(const CanvasLink&)> handler) {
  W(*this).linkHover = std::move(handler);
}

// Qt owns both widgets through the form's window; the form's controls list owns the GraphCanvas
// that refers to them.
GraphCanvas& AddGraphCanvas(Form& form, const GraphCanvasDesign& design) {
  FormImpl& owner = FormAccess::Impl(form);
  auto* area = new QScrollArea(owner.widget.get());
  auto* widget = new CanvasWidget(area);
  std::unique_ptr<GraphCanvas> control(new GraphCanvas(std::make_unique<GraphCanvasImpl>(owner, design, area, widget)));
  GraphCanvas& result = *control;
  owner.controls.push_back(std::move(control));
  return result;
}

}  // namespace tessoma
