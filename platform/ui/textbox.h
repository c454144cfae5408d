// A text box: one line (or several) of editable text, or locked text a user can copy.
// UI thread only.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/control.h"

namespace tessoma {

class Form;

struct TextBoxDesign {
  std::u16string Name;
  std::u16string Text;
  float Left = 0, Top = 0, Width = 0, Height = 0;  // twips
  bool MultiLine = false;
  bool Locked = false;        // shown and selectable, not editable
  std::u16string Placeholder;  // grey text while empty
};

class TextBox final : public Control {
 public:
  ~TextBox() override;

  std::u16string Text() const;
  // Raises Change when the text differs.
  void SetText(std::u16string_view text);
  // Appends a line (multi-line boxes) and scrolls to it.
  void AppendLine(std::u16string_view line);

  // Raised through RunEventHandler: Change on every change of the text (typed or set),
  // Enter on the Return key of a one-line box.
  void OnChange(std::function<void()> handler);
  void OnEnter(std::function<void()> handler);

 private:
  friend struct TextBoxAccess;
  friend TextBox& AddTextBox(Form& form, const TextBoxDesign& design);
  explicit TextBox(std::unique_ptr<ControlImpl> impl);
};

TextBox& AddTextBox(Form& form, const TextBoxDesign& design);

}  // namespace tessoma
