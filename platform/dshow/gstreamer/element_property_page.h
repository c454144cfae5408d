// ElementPropertyPage: the page of CLSID_ElementPropertyPage, a filter's element properties as
// rows; edits go to every filter it was given. Takes only filters of this service.
// User-interface thread.
#pragma once
#include <vector>

#include "platform/com/comptr.h"
#include "platform/ole/row_property_page.h"

namespace tessoma::dshow {

class Filter;

class ElementPropertyPage final : public ole::RowPropertyPage {
 public:
  static HRESULT CreateInstance(const IID& riid, void** ppv);

 protected:
  bool Attach(std::span<IUnknown* const> objects) override;
  void Detach() override;
  // The rows of the first filter.
  std::vector<PropertyPageRow> ReadRows() override;
  std::optional<std::u16string> Store(const PropertyPageRow& row, std::u16string_view value) override;

 private:
  ElementPropertyPage();
  ~ElementPropertyPage() override;

  std::vector<ComPtr<Filter>> filters_;
};

}  // namespace tessoma::dshow
