#include "platform/dshow/gstreamer/element_property_page.h"

#include "platform/com/classtable.h"
#include "platform/com/text.h"
#include "platform/dshow/gstreamer/element_properties.h"
#include "platform/dshow/gstreamer/filter.h"

namespace tessoma::dshow {

ElementPropertyPage::ElementPropertyPage() : RowPropertyPage(u"Properties") {}
ElementPropertyPage::~ElementPropertyPage() = default;

HRESULT ElementPropertyPage::CreateInstance(const IID& riid, void** ppv) {
  return CreateAndQuery(new ElementPropertyPage(), riid, ppv);
}

bool ElementPropertyPage::Attach(std::span<IUnknown* const> objects) {
  for (IUnknown* object : objects) {
    ComPtr<Filter> filter = Filter::From(object);
    if (!filter) {
      filters_.clear();
      return false;
    }
    filters_.push_back(std::move(filter));
  }
  return true;
}

void ElementPropertyPage::Detach() { filters_.clear(); }

std::vector<PropertyPageRow> ElementPropertyPage::ReadRows() {
  if (filters_.empty()) return {};
  return ElementPropertyRows(filters_.front()->PropertyElement().get());
}

std::optional<std::u16string> ElementPropertyPage::Store(const PropertyPageRow& row, std::u16string_view value) {
  const std::string name = ToUtf8(row.Name);
  for (const ComPtr<Filter>& filter : filters_)
    if (std::optional<std::u16string> why = SetElementProperty(filter->PropertyElement().get(), name, value))
      return why;
  return std::nullopt;
}

}  // namespace tessoma::dshow
