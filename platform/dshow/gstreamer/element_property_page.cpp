/*
 * Shows the first attached filter's element properties as rows and writes an edited value to every
 * attached filter, with filters_ holding the references between Attach and Detach.
 */
#include "platform/dshow/gstreamer/element_property_page.h"

#include "platform/com/classtable.h"
#include "platform/com/text.h"
#include "platform/dshow/gstreamer/element_properties.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/page_objects.h"

namespace tessoma::dshow {

ElementPropertyPage::ElementPropertyPage() : RowPropertyPage(u"Properties") {}
// Defined here because the header only declares Filter, and destroying filters_ needs the whole
// type.
ElementPropertyPage::~ElementPropertyPage() = default;

HRESULT ElementPropertyPage::CreateInstance(const IID& riid, void** ppv) {
  return CreateAndQuery(new ElementPropertyPage(), riid, ppv);
}

bool ElementPropertyPage::Attach(std::span<IUnknown* const> objects) {
  return TakePageObjects(objects, &filters_);
}

void ElementPropertyPage::Detach() { filters_.clear(); }

std::vector<PropertyPageRow> ElementPropertyPage::ReadRows() {
  if (filters_.empty()) return {};
  return ElementPropertyRows(filters_.front()->PropertyElement().get());
}

std::optional<std::u16string> ElementPropertyPage::Store(const PropertyPageRow& row, std::u16string_view value) {
  const std::string name = ToUtf8(row.Name);
  // The first refusal ends the loop and its reason goes back. The temporary handle from
  // PropertyElement keeps the element alive through the call.
  for (const ComPtr<Filter>& filter : filters_)
    if (std::optional<std::u16string> why = SetElementProperty(filter->PropertyElement().get(), name, value))
      return why;
  return std::nullopt;
}

}  // namespace tessoma::dshow
