// clsCamera::RefreshRegFilters, RefreshFilters and AddRegFilterClick: list controls of a
// graph-editing window filled with the registered filters and the graph's filters, and the
// registered filter chosen in such a list added to the graph.
#include "camera/PropertyReads.h"
#include "camera/clsCamera.h"
#include "graphtools/LateBound.h"

namespace tessoma {

namespace {

// Clear, then one entry per item whose ItemData is the item's position in the collection;
// the top entry is selected at the end. A failing step ends the fill quietly.
template <typename T>
void FillList(IUnknown* list, IMediaControl* graph, HRESULT (IMediaControl::*collection)(IUnknown**),
              bool insertAtTop) {
  try {
    CallMember(list, u"Clear", DISPATCH_METHOD);
    ComPtr<IUnknown> items = ReadObject<IUnknown>(RequireObject(graph), collection);
    // Item by item, so the entries before a failing item stay in the list.
    RaiseIfFailed(ForEachCollectionItem<T>(items.get(), [&](const ComPtr<T>& item) {
      const std::u16string name = ReadText(item.get(), &T::get_Name);
      if (insertAtTop)
        CallMember(list, u"AddItem", DISPATCH_METHOD, {Variant(name), Variant(std::int32_t{0})});
      else
        CallMember(list, u"AddItem", DISPATCH_METHOD, {Variant(name)});
      const Variant newIndex = CallMember(list, u"NewIndex", DISPATCH_PROPERTYGET);
      const std::int32_t count = CallMember(list, u"ListCount", DISPATCH_PROPERTYGET).AsInt32();
      PutMember(list, u"ItemData", {newIndex}, Variant(count - 1));
    }));
    if (CallMember(list, u"ListCount", DISPATCH_PROPERTYGET).AsInt32() != 0)
      PutMember(list, u"ListIndex", {}, Variant(std::int32_t{0}));
  } catch (const RaisedError&) {
  }
}

}  // namespace

void clsCamera::RefreshRegFilters(ComPtr<IUnknown> lstRegFilters) {
  FillList<IRegFilterInfo>(lstRegFilters.get(), objGraph.get(), &IMediaControl::get_RegFilterCollection, false);
}

void clsCamera::RefreshFilters(ComPtr<IUnknown> lstFilters) {
  FillList<IFilterInfo>(lstFilters.get(), objGraph.get(), &IMediaControl::get_FilterCollection, true);
}

void clsCamera::AddRegFilterClick(ComPtr<IUnknown> lstRegFilters) {
  try {
    IUnknown* list = lstRegFilters.get();
    // The selection is read even without a graph: both are looked at before deciding.
    const std::int32_t selected = CallMember(list, u"ListIndex", DISPATCH_PROPERTYGET).AsInt32();
    if (!objGraph || selected < 0) return;

    ComPtr<IUnknown> registered = ReadObject<IUnknown>(objGraph.get(), &IMediaControl::get_RegFilterCollection);
    const Variant index = CallMember(list, u"ListIndex", DISPATCH_PROPERTYGET);
    const std::int32_t position = CallMember(list, u"ItemData", DISPATCH_PROPERTYGET, {index}).AsInt32();
    HRESULT hr = S_OK;
    ComPtr<IAMCollection> collection = registered.As<IAMCollection>(&hr);
    RaiseIfFailed(hr);
    ComPtr<IUnknown> item;
    RaiseIfFailed(collection->Item(position, item.put()));
    ComPtr<IRegFilterInfo> chosen = item.As<IRegFilterInfo>(&hr);
    RaiseIfFailed(hr);

    // Creating the filter adds it to the graph.
    ComPtr<IFilterInfo> added = ReadObject<IFilterInfo>(chosen.get(), &IRegFilterInfo::Filter);
    std::int32_t isFileSource = 0;
    RaiseIfFailed(RequireObject(added)->get_IsFileSource(&isFileSource));
    if (isFileSource != 0 && ShowFileDlg(std::nullopt, VARIANT_FALSE)) {
      Bstr file(strLastFileName);
      RaiseIfFailed(added->put_Filename(file.get()));
    }
    std::u16string sinkFile;
    if (CheckForFileSinkAndGetFileName(ReadObject<IUnknown>(added.get(), &IFilterInfo::get_Filter), sinkFile) &&
        sinkFile.empty() && ShowFileDlg(std::nullopt, VARIANT_TRUE))
      (void)CheckForFileSinkAndSetFileName(ReadObject<IUnknown>(added.get(), &IFilterInfo::get_Filter),
                                           strLastFileName);
  } catch (const RaisedError&) {
  }
}

}  // namespace tessoma
