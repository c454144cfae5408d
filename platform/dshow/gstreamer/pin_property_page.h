// PinPropertyPage: the page of CLSID_PinPropertyPage, a pin's pad as read-only rows: its
// name, direction, peer, and format (the agreed one, else its template's). Takes only pins
// of this service. User-interface thread.
#pragma once
#include <vector>

#include "platform/com/comptr.h"
#include "platform/ole/row_property_page.h"

namespace tessoma::dshow {

class Pin;

class PinPropertyPage final : public ole::RowPropertyPage {
 public:
  static HRESULT CreateInstance(const IID& riid, void** ppv);

 protected:
  bool Attach(std::span<IUnknown* const> objects) override;
  void Detach() override;
  // The rows of the first pin.
  std::vector<PropertyPageRow> ReadRows() override;
  std::optional<std::u16string> Store(const PropertyPageRow& row, std::u16string_view value) override;

 private:
  PinPropertyPage();
  ~PinPropertyPage() override;

  std::vector<ComPtr<Pin>> pins_;
};

}  // namespace tessoma::dshow
