// The property frame's window: a tab per page, each a table of the page's rows with an editor
// for every editable row (a list for rows with choices), and OK / Cancel / Apply; OK applies
// and closes unless an edit is refused. UI thread only.
#pragma once
#include <QDialog>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/ole/property_page.h"

class QPushButton;
class QTableWidget;

namespace tessoma {

class PropertyFrameDialog final : public QDialog {
 public:
  // The pages are shared with the caller, who gave them their objects.
  PropertyFrameDialog(std::u16string title, std::vector<ComPtr<IPropertyPage>> pages, QWidget* parent);

  void accept() override;

 private:
  void Fill(std::size_t page);
  void Edited(std::size_t page, int row, const QString& text);
  bool ApplyAll();
  void UpdateApply();

  std::u16string title_;
  std::vector<ComPtr<IPropertyPage>> pages_;
  std::vector<QTableWidget*> tables_;  // one per page, owned by the tab widget
  QPushButton* apply_ = nullptr;
};

// Applies every page with waiting edits; refused ones are shown in a message box titled
// title, over parent. True when every edit was taken.
bool ApplyPropertyPages(const std::vector<ComPtr<IPropertyPage>>& pages, std::u16string_view title, QWidget* parent);

}  // namespace tessoma
