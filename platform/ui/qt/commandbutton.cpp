/*
 * Connects the public CommandButton to a Qt push button. The impl's constructor sets up and places
 * the widget and routes clicks through RunEventHandler; the public methods reach it through the
 * cast in Of, and the caption methods accept a null button, reading it as empty text and ignoring
 * writes.
 */
#include "platform/ui/commandbutton.h"

#include "platform/ui/msgbox.h"
#include "platform/ui/qt/internal.h"
#include "platform/ui/qt/widgets.h"

namespace tessoma {

CommandButtonImpl::CommandButtonImpl(FormImpl& form, const CommandButtonDesign& design, QPushButton* button)
    : ControlImpl(form, design.Name, button, button) {
  button->setObjectName(ToQString(design.Name));
  button->setText(ToQString(design.Caption));
  button->setAutoDefault(false);
  // The lambda reads click at each press, so OnClick can set or replace the handler later. With
  // the button as context, the connection ends when the button is destroyed.
  QObject::connect(button, &QPushButton::clicked, button, [this] { RunEventHandler(click); });
  placement = {design.Left, design.Top, design.Width, design.Height, TwipsPerUnit(vbTwips)};
  Place();
}

CommandButton::CommandButton(std::unique_ptr<ControlImpl> impl) : Control(std::move(impl)) {}
CommandButton::~CommandButton() = default;

namespace {
CommandButtonImpl& Of(const std::unique_ptr<ControlImpl>& impl) { return static_cast<CommandButtonImpl&>(*impl); }
}  // namespace

std::u16string CommandButton::Caption() const {
  QPushButton* button = Of(impl_).Button();
  return button ? FromQString(button->text()) : std::u16string();
}

void CommandButton::SetCaption(std::u16string_view caption) {
  if (QPushButton* button = Of(impl_).Button()) button->setText(ToQString(caption));
}

void CommandButton::OnClick(std::function<void()> handler) { Of(impl_).click = std::move(handler); }

}  // namespace tessoma
