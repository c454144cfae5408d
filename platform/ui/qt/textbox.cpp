/*
 * Puts one text box class over two Qt editors, a QLineEdit or a QPlainTextEdit, picked when the
 * box is added. Methods ask Line() and Multi() which one is there. The editor's signals run the
 * stored handlers, so text changed by code raises change as typing does.
 */
#include "platform/ui/textbox.h"

#include <QScrollBar>

#include "platform/ui/msgbox.h"
#include "platform/ui/qt/controls.h"
#include "platform/ui/qt/internal.h"

namespace tessoma {

TextBoxImpl::TextBoxImpl(FormImpl& form, const TextBoxDesign& design, QWidget* editor)
    : ControlImpl(form, design.Name, editor, editor) {
  editor->setObjectName(ToQString(design.Name));
  if (QLineEdit* line = Line()) {
    // Set before the signals are connected, so the design's text raises no change.
    line->setText(ToQString(design.Text));
    line->setReadOnly(design.Locked);
    line->setPlaceholderText(ToQString(design.Placeholder));
    QObject::connect(line, &QLineEdit::textChanged, line, [this](const QString&) { RunEventHandler(change); });
    QObject::connect(line, &QLineEdit::returnPressed, line, [this] { RunEventHandler(enter); });
  } else if (QPlainTextEdit* multi = Multi()) {
    multi->setPlainText(ToQString(design.Text));
    multi->setReadOnly(design.Locked);
    multi->setPlaceholderText(ToQString(design.Placeholder));
    // A multi-line box has no enter connection: Return starts a new line there and raises change.
    QObject::connect(multi, &QPlainTextEdit::textChanged, multi, [this] { RunEventHandler(change); });
  }
  placement = {design.Left, design.Top, design.Width, design.Height, TwipsPerUnit(vbTwips)};
  Place();
}

// The cast is unchecked; it holds because AddTextBox builds the box on a TextBoxImpl.
TextBoxImpl& TextBoxAccess::Impl(const TextBox& box) { return static_cast<TextBoxImpl&>(ControlAccess::Impl(box)); }

TextBox::TextBox(std::unique_ptr<ControlImpl> impl) : Control(std::move(impl)) {}
TextBox::~TextBox() = default;

std::u16string TextBox::Text() const {
  auto& impl = TextBoxAccess::Impl(*this);
  if (QLineEdit* line = impl.Line()) return FromQString(line->text());
  if (QPlainTextEdit* multi = impl.Multi()) return FromQString(multi->toPlainText());
  return {};
}

void TextBox::SetText(std::u16string_view text) {
  auto& impl = TextBoxAccess::Impl(*this);
  if (QLineEdit* line = impl.Line()) {
    if (line->text() != ToQString(text)) line->setText(ToQString(text));
  } else if (QPlainTextEdit* multi = impl.Multi()) {
    // setPlainText signals a change even for equal text, so without this test a change handler
    // that writes the same text back would trigger itself again.
    if (multi->toPlainText() != ToQString(text)) multi->setPlainText(ToQString(text));
  }
}

void TextBox::AppendLine(std::u16string_view line) {
  auto& impl = TextBoxAccess::Impl(*this);
  if (QPlainTextEdit* multi = impl.Multi()) {
    multi->appendPlainText(ToQString(line));
    multi->verticalScrollBar()->setValue(multi->verticalScrollBar()->maximum());
  } else if (QLineEdit* one = impl.Line()) {
    // A single line has nowhere to append, so the new text replaces the old.
    one->setText(ToQString(line));
  }
}

void TextBox::OnChange(std::function<void()> handler) { TextBoxAccess::Impl(*this).change = std::move(handler); }
void TextBox::OnEnter(std::function<void()> handler) { TextBoxAccess::Impl(*this).enter = std::move(handler); }

TextBox& AddTextBox(Form& form, const TextBoxDesign& design) {
  FormImpl& owner = FormAccess::Impl(form);
  QWidget* editor = design.MultiLine ? static_cast<QWidget*>(new QPlainTextEdit(owner.widget.get()))
                                     : static_cast<QWidget*>(new QLineEdit(owner.widget.get()));
  std::unique_ptr<TextBox> control(new TextBox(std::make_unique<TextBoxImpl>(owner, design, editor)));
  // Taken before the move empties control. It stays valid as the list grows, since the list holds
  // pointers.
  TextBox& result = *control;
  owner.controls.push_back(std::move(control));
  return result;
}

}  // namespace tessoma
