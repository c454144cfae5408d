// A list control reached only by member name, like a list box of a hosting window: Clear,
// AddItem (text, optional insert position), NewIndex, ListCount, ItemData(index) and
// ListIndex. It keeps the order of every member call so tests can check what was done.
#pragma once
#include <string>
#include <vector>

#include "platform/com.h"

namespace tessoma {

class FakeListControl final : public ComObject<IDispatch> {
 public:
  std::vector<std::u16string> items;
  std::vector<std::int32_t> itemData;
  std::int32_t listIndex = -1;
  std::int32_t newIndex = -1;
  std::vector<std::string> calls;  // "Clear", "AddItem", "get NewIndex", "put ItemData", ...

  HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, char16_t** names, std::uint32_t count, std::uint32_t, DISPID* ids) override {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::u16string name = ToUpper(names[i]);
      ids[i] = -1;
      for (std::size_t m = 0; m < std::size(kMembers); ++m)
        if (name == ToUpper(kMembers[m])) ids[i] = static_cast<DISPID>(m + 1);
      if (ids[i] == -1) return DISP_E_UNKNOWNNAME;
    }
    return S_OK;
  }
  HRESULT Invoke(DISPID id, const IID&, std::uint32_t, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO*, std::uint32_t*) override {
    // Arguments come last one first.
    auto arg = [&](std::uint32_t k) { return Variant::FromRaw(params->rgvarg[params->cArgs - 1 - k]); };
    const bool put = flags & DISPATCH_PROPERTYPUT;
    auto answer = [&](const Variant& v) { return result ? v.ToRaw(result) : S_OK; };
    switch (id) {
      case 1:  // Clear
        calls.push_back("Clear");
        items.clear();
        itemData.clear();
        listIndex = -1;
        return S_OK;
      case 2: {  // AddItem text [, position]
        calls.push_back("AddItem");
        const std::u16string text = arg(0).AsString();
        std::size_t at = items.size();
        if (params->cArgs > 1) at = static_cast<std::size_t>(arg(1).AsInt32());
        if (at > items.size()) return DISP_E_BADINDEX;
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), text);
        itemData.insert(itemData.begin() + static_cast<std::ptrdiff_t>(at), 0);
        newIndex = static_cast<std::int32_t>(at);
        return S_OK;
      }
      case 3:
        calls.push_back("get NewIndex");
        return answer(Variant(newIndex));
      case 4:
        calls.push_back("get ListCount");
        return answer(Variant(static_cast<std::int32_t>(items.size())));
      case 5: {  // ItemData(index) [= value]
        const std::int32_t index = arg(0).AsInt32();
        if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return DISP_E_BADINDEX;
        if (put) {
          calls.push_back("put ItemData");
          itemData[static_cast<std::size_t>(index)] = arg(1).AsInt32();
          return S_OK;
        }
        calls.push_back("get ItemData");
        return answer(Variant(itemData[static_cast<std::size_t>(index)]));
      }
      case 6:
        if (put) {
          calls.push_back("put ListIndex");
          listIndex = arg(0).AsInt32();
          return S_OK;
        }
        calls.push_back("get ListIndex");
        return answer(Variant(listIndex));
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  // Selects the entry with this text; false when there is none.
  bool Select(std::u16string_view text) {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] == text) {
        listIndex = static_cast<std::int32_t>(i);
        return true;
      }
    return false;
  }

 private:
  static constexpr const char16_t* kMembers[] = {u"Clear", u"AddItem", u"NewIndex", u"ListCount", u"ItemData",
                                                 u"ListIndex"};
};

}  // namespace tessoma
