/*
 * Holds a page's edits apart from its objects until Apply. rows_ is the last reading of the
 * objects and edits_ the waiting texts by row name; GetRow lays an edit over its row, and SetValue
 * touches edits_ alone. The objects are reached only through the derived page's Attach, Detach,
 * ReadRows and Store, which SetObjects and Apply call.
 */
#include "platform/ole/row_property_page.h"

#include <algorithm>
#include <cstring>

#include "platform/com/bstr.h"

namespace tessoma::ole {

namespace {

// The text need not end in a NUL, since its length is known and one is added here. When the
// allocation fails, *out is null.
HRESULT PutTaskText(char16_t** out, std::u16string_view text) {
  *out = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.data(), text.size() * sizeof(char16_t));
  (*out)[text.size()] = u'\0';
  return S_OK;
}

}  // namespace

HRESULT RowPropertyPage::SetObjects(std::uint32_t cObjects, IUnknown** ppUnk) {
  if (cObjects != 0 && (!ppUnk || std::any_of(ppUnk, ppUnk + cObjects, [](IUnknown* o) { return o == nullptr; })))
    return E_POINTER;
  // Nothing is let go before the arguments have passed, so E_POINTER leaves the page intact.
  Detach();
  rows_.clear();
  edits_.clear();
  if (cObjects == 0) return S_OK;
  if (!Attach(std::span<IUnknown* const>(ppUnk, cObjects))) return E_NOINTERFACE;
  rows_ = ReadRows();
  return S_OK;
}

HRESULT RowPropertyPage::GetTitle(char16_t** ppszTitle) {
  if (!ppszTitle) return E_POINTER;
  return PutTaskText(ppszTitle, title_);
}

HRESULT RowPropertyPage::GetRowCount(std::uint32_t* pcRows) {
  if (!pcRows) return E_POINTER;
  *pcRows = static_cast<std::uint32_t>(rows_.size());
  return S_OK;
}

HRESULT RowPropertyPage::GetRow(std::uint32_t iRow, PropertyPageRow* pRow) {
  if (!pRow) return E_POINTER;
  if (iRow >= rows_.size()) return E_INVALIDARG;
  *pRow = rows_[iRow];
  if (auto edit = edits_.find(pRow->Name); edit != edits_.end()) {
    pRow->Value = edit->second;
    pRow->Changed = true;
  }
  return S_OK;
}

HRESULT RowPropertyPage::SetValue(std::uint32_t iRow, const char16_t* pszValue) {
  if (!pszValue) return E_POINTER;
  if (iRow >= rows_.size()) return E_INVALIDARG;
  const PropertyPageRow& row = rows_[iRow];
  if (!row.Editable) return E_ACCESSDENIED;
  const std::u16string value(pszValue);
  if (!row.Choices.empty() && std::find(row.Choices.begin(), row.Choices.end(), value) == row.Choices.end())
    return E_INVALIDARG;
  // Compared with the value last read, not with an earlier edit: for a row reading "5", setting
  // "7" and then "5" leaves no edit.
  if (value == row.Value)
    edits_.erase(row.Name);
  else
    edits_[row.Name] = value;
  return S_OK;
}

HRESULT RowPropertyPage::IsPageDirty() { return edits_.empty() ? S_FALSE : S_OK; }

HRESULT RowPropertyPage::Apply(char16_t** ppszRefused) {
  if (ppszRefused) *ppszRefused = nullptr;
  std::u16string refused;
  // The objects may have changed since the rows were read (a state that freezes a property),
  // so each edit is checked against the rows as they are now.
  for (const PropertyPageRow& row : ReadRows()) {
    auto edit = edits_.find(row.Name);
    if (edit == edits_.end()) continue;
    std::optional<std::u16string> why =
        row.Editable ? Store(row, edit->second) : std::optional<std::u16string>(u"cannot be changed now");
    if (!why) {
      edits_.erase(edit);
      continue;
    }
    if (!refused.empty()) refused += u'\n';
    refused += row.Name + u": " + *why;
  }
  rows_ = ReadRows();
  if (refused.empty()) return S_OK;
  // If the text cannot be allocated, *ppszRefused stays null and the result is still E_FAIL.
  if (ppszRefused) (void)PutTaskText(ppszRefused, refused);
  return E_FAIL;
}

}  // namespace tessoma::ole
