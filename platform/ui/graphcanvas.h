// A canvas that draws a graph: boxes with input pins on the left and output pins on the
// right, links as lines from an output pin to an input pin. The user drags boxes, drags
// from an output pin to an input pin to ask for a link, selects a box or a link, deletes
// the selection with the Delete key, and sees a link's text on hover. What the canvas
// shows is only what SetGraph gave it: a link asked for is drawn once the form's logic
// gives it back. UI thread only.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace tessoma {

class Form;

struct CanvasPin {
  std::u16string Id;       // unique among the box's pins
  std::u16string Caption;  // as drawn
};

struct CanvasBox {
  std::u16string Key;  // unique in the canvas
  std::u16string Caption;
  std::vector<CanvasPin> Inputs;
  std::vector<CanvasPin> Outputs;
  float Left = 0, Top = 0;  // pixels in the canvas
};

struct CanvasLink {
  std::u16string FromBox, FromPin;  // an output pin
  std::u16string ToBox, ToPin;      // an input pin
  friend bool operator==(const CanvasLink&, const CanvasLink&) = default;
};

struct GraphCanvasDesign {
  std::u16string Name;
  float Left = 0, Top = 0, Width = 0, Height = 0;  // twips
};

// Where a box's parts are drawn, in canvas pixels.
struct CanvasBoxGeometry {
  float Left = 0, Top = 0, Width = 0, Height = 0;
};

class GraphCanvas final : public Control {
 public:
  ~GraphCanvas() override;

  // Replaces what is drawn. Boxes keep the places given; the selection is kept while its
  // box or link is still there.
  void SetGraph(std::vector<CanvasBox> boxes, std::vector<CanvasLink> links);
  [[nodiscard]] std::vector<CanvasBox> Boxes() const;  // with their places as dragged
  [[nodiscard]] std::vector<CanvasLink> Links() const;
  void MoveBox(const std::u16string& key, float left, float top);
  // The size a box with these pins and caption is drawn at.
  [[nodiscard]] CanvasBoxGeometry Geometry(const std::u16string& key) const;

  [[nodiscard]] std::optional<std::u16string> SelectedBox() const;
  [[nodiscard]] std::optional<CanvasLink> SelectedLink() const;
  void SelectBox(const std::u16string& key);

  // Raised through RunEventHandler. Connect: an output pin was dragged onto an input pin.
  // Delete: the Delete key with a box or link selected. Select: the selection changed.
  // BoxDblClick: a double click on a box.
  void OnConnect(std::function<void(const CanvasLink&)> handler);
  void OnDelete(std::function<void()> handler);
  void OnSelect(std::function<void()> handler);
  void OnBoxDblClick(std::function<void(const std::u16string& key)> handler);
  // The text shown while the pointer rests on a link; empty shows nothing.
  void OnLinkHover(std::function<std::u16string(const CanvasLink&)> handler);

 private:
  friend struct GraphCanvasAccess;
  friend GraphCanvas& AddGraphCanvas(Form& form, const GraphCanvasDesign& design);
  explicit GraphCanvas(std::unique_ptr<ControlImpl> impl);
};

GraphCanvas& AddGraphCanvas(Form& form, const GraphCanvasDesign& design);

}  // namespace tessoma
