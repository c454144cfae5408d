// RowPropertyPage: what every page of rows shares (edits kept until Apply, the checks on
// them, results in task memory). A page says how it takes its objects, how it reads its rows
// from them and how it stores one edit. User-interface thread.
#pragma once
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ole/property_page.h"

namespace tessoma::ole {

class RowPropertyPage : public ComObject<IPropertyPage> {
 public:
  HRESULT SetObjects(std::uint32_t cObjects, IUnknown** ppUnk) final;
  HRESULT GetTitle(char16_t** ppszTitle) final;
  HRESULT GetRowCount(std::uint32_t* pcRows) final;
  HRESULT GetRow(std::uint32_t iRow, PropertyPageRow* pRow) final;
  HRESULT SetValue(std::uint32_t iRow, const char16_t* pszValue) final;
  HRESULT IsPageDirty() final;
  HRESULT Apply(char16_t** ppszRefused) final;

 protected:
  explicit RowPropertyPage(std::u16string title) : title_(std::move(title)) {}
  ~RowPropertyPage() override = default;

  // Takes the objects (none null); false when one is not of the page's kind, and then the
  // page holds none of them.
  [[nodiscard]] virtual bool Attach(std::span<IUnknown* const> objects) = 0;
  virtual void Detach() = 0;
  // The rows as the objects have them now, Changed false. Names are unique on a page.
  virtual std::vector<PropertyPageRow> ReadRows() = 0;
  // Sets one edit of an editable row on the objects; why not, when they refuse it.
  virtual std::optional<std::u16string> Store(const PropertyPageRow& row, std::u16string_view value) = 0;

 private:
  std::u16string title_;
  std::vector<PropertyPageRow> rows_;
  std::map<std::u16string, std::u16string> edits_;  // by row name
};

}  // namespace tessoma::ole
