// Test seams of the list box, text box, menu, graph canvas and text input: driving them as
// the user does, with real input events, and answering InputBox without showing it. For
// tests only; UI thread only. Seams nest: each scope restores what was there before it.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/graphcanvas.h"
#include "platform/ui/listbox.h"
#include "platform/ui/textbox.h"

namespace tessoma {

struct InputBoxRecord {
  std::u16string Prompt, Title, Default;
  bool MultiLine = false;
  std::vector<std::u16string> Items;  // a ChooseBox's entries; empty for an InputBox
};
// nullopt cancels; for a ChooseBox the text of the entry chosen (one not listed cancels).
using InputBoxHandler = std::function<std::optional<std::u16string>(const InputBoxRecord&)>;

class ScopedInputBoxHandlerForTesting final {
 public:
  explicit ScopedInputBoxHandlerForTesting(InputBoxHandler handler);
  ~ScopedInputBoxHandlerForTesting();
  ScopedInputBoxHandlerForTesting(const ScopedInputBoxHandlerForTesting&) = delete;
  ScopedInputBoxHandlerForTesting& operator=(const ScopedInputBoxHandlerForTesting&) = delete;

 private:
  std::shared_ptr<const InputBoxHandler> previous_;
};

// Types the text into the box, replacing what it held, one key at a time.
void TypeForTesting(TextBox& box, std::u16string_view text);
// A key pressed while the control has focus: "Return", "Delete".
void PressKeyForTesting(Control& control, std::u16string_view key);
// A click and a double click on the entry at that position.
void ClickItemForTesting(ListBox& list, std::int32_t index);
void DoubleClickItemForTesting(ListBox& list, std::int32_t index);
// Triggers the menu item as a click does; raises 5 when the form has no item of that name.
void ClickMenuForTesting(Form& form, std::u16string_view name);

// Mouse drags on the canvas: from an output pin to an input pin, and a box by an offset.
void DragPinForTesting(GraphCanvas& canvas, const CanvasLink& link);
void DragBoxForTesting(GraphCanvas& canvas, const std::u16string& key, float dx, float dy);
void ClickBoxForTesting(GraphCanvas& canvas, const std::u16string& key);
void DoubleClickBoxForTesting(GraphCanvas& canvas, const std::u16string& key);
void ClickLinkForTesting(GraphCanvas& canvas, const CanvasLink& link);
// The text the canvas shows while the pointer rests on the link's middle.
[[nodiscard]] std::u16string HoverLinkForTesting(GraphCanvas& canvas, const CanvasLink& link);

}  // namespace tessoma
