// A command button with a caption and a click event. UI thread only.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/control.h"

namespace tessoma {

struct CommandButtonDesign {
  std::u16string Name;
  std::u16string Caption;
  float Left = 0, Top = 0, Width = 0, Height = 0;  // twips
};

class CommandButton final : public Control {
 public:
  ~CommandButton() override;

  std::u16string Caption() const;
  void SetCaption(std::u16string_view caption);

  // Raised on each click, through RunEventHandler: an error escaping it is reported.
  void OnClick(std::function<void()> handler);

 private:
  friend class FormImpl;
  explicit CommandButton(std::unique_ptr<ControlImpl> impl);
};

}  // namespace tessoma
