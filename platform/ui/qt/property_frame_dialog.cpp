/*
 * Shows property pages as tabs, each a table of names and values, and applies the edits. The pages
 * own the data: Edited sends a new value to its page, and Fill then rebuilds the table from what
 * the page reports. tables_ and pages_ run in parallel, so one index serves both, and a table row
 * is the page's row number. OK and Apply both go through ApplyAll and so ApplyPropertyPages, which
 * also works without a dialog; Cancel applies nothing.
 */
#include "platform/ui/qt/property_frame_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "platform/com/bstr.h"
#include "platform/ui/qt/internal.h"

namespace tessoma {

namespace {

struct TaskMemFree {
  // Strings returned by a page come from the COM task allocator and must be released with
  // CoTaskMemFree, not delete.
  void operator()(char16_t* p) const { CoTaskMemFree(p); }
};
using TaskText = std::unique_ptr<char16_t, TaskMemFree>;

QString PageTitle(IPropertyPage* page) {
  char16_t* raw = nullptr;
  if (FAILED(page->GetTitle(&raw))) return QString();
  TaskText title(raw);
  return title ? QString::fromUtf16(title.get()) : QString();
}

enum Column { kName = 0, kValue = 1 };

}  // namespace

PropertyFrameDialog::PropertyFrameDialog(std::u16string title, std::vector<ComPtr<IPropertyPage>> pages,
                                         QWidget* parent)
    : QDialog(parent), title_(std::move(title)), pages_(std::move(pages)) {
  setObjectName(QStringLiteral("TessomaPropertyFrame"));
  setWindowTitle(ToQString(title_));
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("pages"));
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    auto* table = new QTableWidget(0, 2);
    table->setObjectName(QStringLiteral("rows"));
    table->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Must come before Fill, which finds the table by the page's index.
    tables_.push_back(table);
    tabs->addTab(table, PageTitle(pages_[i].get()));
    connect(table, &QTableWidget::itemChanged, this, [this, i](QTableWidgetItem* item) {
      // Only the value column is an edit. The index is captured by value because the loop variable
      // is gone when the signal fires.
      if (item->column() == kValue) Edited(i, item->row(), item->text());
    });
    Fill(i);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  apply_ = buttons->button(QDialogButtonBox::Apply);
  apply_->setText(QStringLiteral("应用(&A)"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, [this] { ApplyAll(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
  resize(520, 400);
  UpdateApply();
}

void PropertyFrameDialog::accept() {
  // A refused edit keeps the frame open, so the user can correct it.
  if (ApplyAll()) QDialog::accept();
}

void PropertyFrameDialog::Fill(std::size_t page) {
  QTableWidget* table = tables_[page];
  // Without this, setItem would emit itemChanged for the values being filled in, and Edited would
  // send them back to the page and queue yet another fill.
  const QSignalBlocker quiet(table);
  std::uint32_t count = 0;
  if (FAILED(pages_[page]->GetRowCount(&count))) count = 0;
  table->setRowCount(0);  // drops the editors of the rows as they were
  table->setRowCount(static_cast<int>(count));
  for (std::uint32_t i = 0; i < count; ++i) {
    PropertyPageRow row;
    // A row that cannot be read stays blank but keeps its place, so the numbers of the rows after
    // it still match the page's.
    if (FAILED(pages_[page]->GetRow(i, &row))) continue;
    const int r = static_cast<int>(i);
    QFont font = table->font();
    font.setBold(row.Changed);
    auto* name = new QTableWidgetItem(ToQString(row.Name));
    name->setFlags(Qt::ItemIsEnabled);
    name->setToolTip(ToQString(row.Description));
    name->setFont(font);
    auto* value = new QTableWidgetItem(ToQString(row.Value));
    value->setToolTip(ToQString(row.Value));
    value->setFont(font);
    if (!row.Editable) {
      value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      value->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    } else if (!row.Choices.empty()) {
      // Not editable as text, because the combo box placed over the cell does the editing.
      value->setFlags(Qt::ItemIsEnabled);
      auto* choices = new QComboBox;
      for (const std::u16string& choice : row.Choices) choices->addItem(ToQString(choice));
      // A value that is not among the choices gives index -1, and the box shows no selection.
      choices->setCurrentIndex(choices->findText(ToQString(row.Value)));
      choices->setFont(font);
      // Connected only after the current index is set, or filling would count as an edit; the
      // blocker above silences the table, not this box.
      connect(choices, &QComboBox::currentTextChanged, this,
              [this, page, r](const QString& text) { Edited(page, r, text); });
      table->setCellWidget(r, kValue, choices);
    } else {
      value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
    table->setItem(r, kName, name);
    table->setItem(r, kValue, value);
  }
  table->resizeColumnToContents(kName);
}

void PropertyFrameDialog::Edited(std::size_t page, int row, const QString& text) {
  // A refused value is only logged here. The refill queued below then shows the page's own value
  // again in place of the text typed.
  if (FAILED(pages_[page]->SetValue(static_cast<std::uint32_t>(row), FromQString(text).c_str())))
    qCInfo(lcUi).noquote() << "a property page refused" << text << "for row" << row;
  UpdateApply();
  // The editor that sent this is replaced by the refill, so that waits for the event loop.
  QMetaObject::invokeMethod(this, [this, page] { Fill(page); }, Qt::QueuedConnection);
}

bool PropertyFrameDialog::ApplyAll() {
  const bool taken = ApplyPropertyPages(pages_, title_, this);
  // Refilled whether or not the pages accepted, so that values and bold marks show the state the
  // pages are in after applying.
  for (std::size_t i = 0; i < pages_.size(); ++i) Fill(i);
  UpdateApply();
  return taken;
}

void PropertyFrameDialog::UpdateApply() {
  bool dirty = false;
  // Compared with S_OK because a page that is not dirty answers S_FALSE, which is also a success
  // code.
  for (const ComPtr<IPropertyPage>& page : pages_) dirty = dirty || page->IsPageDirty() == S_OK;
  apply_->setEnabled(dirty);
}

// Tries every dirty page even after one refuses, and gathers the reasons, one to a line, into a
// single warning. With no dirty page it returns true and shows nothing.
bool ApplyPropertyPages(const std::vector<ComPtr<IPropertyPage>>& pages, std::u16string_view title, QWidget* parent) {
  std::u16string refused;
  for (const ComPtr<IPropertyPage>& page : pages) {
    if (page->IsPageDirty() != S_OK) continue;
    char16_t* raw = nullptr;
    const HRESULT hr = page->Apply(&raw);
    // Taken over before the result is looked at, so text returned along with a success is freed
    // too.
    TaskText why(raw);
    if (SUCCEEDED(hr)) continue;
    if (!refused.empty()) refused += u'\n';
    // A page that gives no reason is named by its title instead.
    refused += why ? std::u16string(why.get()) : PageTitle(page.get()).toStdU16String() + u": apply failed";
  }
  if (refused.empty()) return true;
  ShowMessageBox(MessageBoxKind::Warning, title, u"以下属性未能设置:\n" + refused, {vbOK}, vbOK, parent);
  return false;
}

}  // namespace tessoma
