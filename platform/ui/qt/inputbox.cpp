/*
 * Asks the user for a text, for one of several items, or for yes, no or cancel. InputBox and
 * ChooseBox first offer the question to the handler in g_inputHandler, then answer cancel with a
 * log line if modals are not interactive, and only then run a Qt dialog. Cancel is nullopt, which
 * keeps it apart from an accepted empty text. ScopedInputBoxHandlerForTesting sets the handler for
 * its own lifetime.
 */
#include "platform/ui/inputbox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/ui/qt/controls.h"
#include "platform/ui/qt/internal.h"
#include "platform/ui/testing_controls.h"

namespace tessoma {

namespace {
// Callers hold their own shared pointer during the call, so a handler replaced while it runs stays
// alive until it returns.
std::shared_ptr<const InputBoxHandler> g_inputHandler;
}  // namespace

std::optional<std::u16string> InputBox(std::u16string_view Prompt, std::u16string_view Title,
                                       std::u16string_view Default, bool MultiLine) {
  InputBoxRecord record{std::u16string(Prompt), std::u16string(Title), std::u16string(Default), MultiLine, {}};
  if (const auto handler = g_inputHandler) return (*handler)(record);
  // Nobody could close the dialog here, and exec would wait without end.
  if (!ModalsAreInteractive()) {
    qCInfo(lcUi).noquote() << "input box answered cancel without showing it:" << ToQString(Prompt);
    return std::nullopt;
  }
  QDialog dialog(ModalParent());
  dialog.setWindowTitle(ToQString(Title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(ToQString(Prompt), &dialog);
  // Otherwise QLabel would guess the format and could render a prompt containing tags as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  layout->addWidget(label);
  QLineEdit* line = nullptr;
  QPlainTextEdit* multi = nullptr;
  if (MultiLine) {
    multi = new QPlainTextEdit(ToQString(Default), &dialog);
    multi->setMinimumSize(640, 240);
    layout->addWidget(multi);
  } else {
    line = new QLineEdit(ToQString(Default), &dialog);
    line->setMinimumWidth(480);
    layout->addWidget(line);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // MultiLine decided which one of the two editors exists; the other pointer is null.
  return FromQString(multi ? multi->toPlainText() : line->text());
}

std::optional<std::int32_t> ChooseBox(std::u16string_view Prompt, std::u16string_view Title,
                                      const std::vector<std::u16string>& Items) {
  // Must come before Items.front(), which is undefined on an empty list.
  if (Items.empty()) return std::nullopt;
  InputBoxRecord record{std::u16string(Prompt), std::u16string(Title), Items.front(), false, Items};
  std::optional<std::u16string> chosen;
  if (const auto handler = g_inputHandler) {
    // A handler answers with the item's text, which is looked up below, while the dialog returns
    // its row directly. For the items A, B, B the answer B gives 1, but picking the last row gives
    // 2. A text that is not in the list counts as cancel.
    chosen = (*handler)(record);
  } else if (!ModalsAreInteractive()) {
    qCInfo(lcUi).noquote() << "choice answered cancel without showing it:" << ToQString(Prompt);
    return std::nullopt;
  } else {
    QDialog dialog(ModalParent());
    dialog.setWindowTitle(ToQString(Title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(ToQString(Prompt), &dialog);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* list = new QListWidget(&dialog);
    for (const std::u16string& item : Items) list->addItem(ToQString(item));
    list->setCurrentRow(0);
    list->setMinimumSize(420, 260);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
    return list->currentRow();
  }
  if (!chosen) return std::nullopt;
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (Items[i] == *chosen) return static_cast<std::int32_t>(i);
  return std::nullopt;
}

int MsgBoxYesNoCancel(std::u16string_view Prompt) {
  return ShowMessageBox(MessageBoxKind::Question, App.Title(), Prompt, {vbYes, vbNo, vbCancel}, vbYes);
}

// Keeps the handler it replaces and puts it back on destruction, so nested scopes must end in
// reverse order. An empty handler installs null, which brings back the normal path for that scope.
ScopedInputBoxHandlerForTesting::ScopedInputBoxHandlerForTesting(InputBoxHandler handler)
    : previous_(std::exchange(g_inputHandler,
                              handler ? std::make_shared<const InputBoxHandler>(std::move(handler)) : nullptr)) {}
ScopedInputBoxHandlerForTesting::~ScopedInputBoxHandlerForTesting() { g_inputHandler = std::move(previous_); }

}  // namespace tessoma
