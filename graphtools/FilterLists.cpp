#include "graphtools/FilterLists.h"

#include "graphtools/FileSinks.h"
#include "graphtools/LateBound.h"
#include "graphtools/PropertyReads.h"
#include "graphtools/ShowFileDialog.h"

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

void RefreshRegFilters(IUnknown* lstRegFilters, IMediaControl* graph) {
  FillList<IRegFilterInfo>(lstRegFilters, graph, &IMediaControl::get_RegFilterCollection, false);
}

void RefreshFilters(IUnknown* lstFilters, IMediaControl* graph) {
  FillList<IFilterInfo>(lstFilters, graph, &IMediaControl::get_FilterCollection, true);
}

void AddRegFilterClick(IUnknown* lstRegFilters, IMediaControl* graph, std::u16string& lastFileName,
                       udtCallRecord& call) {
  try {
    IUnknown* list = lstRegFilters;
    // The selection is read even without a graph: both are looked at before deciding.
    const std::int32_t selected = CallMember(list, u"ListIndex", DISPATCH_PROPERTYGET).AsInt32();
    if (!graph || selected < 0) return;

    ComPtr<IUnknown> registered = ReadObject<IUnknown>(graph, &IMediaControl::get_RegFilterCollection);
    const Variant index = CallMember(list, u"ListIndex", DISPATCH_PROPERTYGET);
    const std::int32_t position = CallMember(list, u"ItemData", DISPATCH_PROPERTYGET, {index}).AsInt32();
    ComPtr<IAMCollection> collection = registered.Query<IAMCollection>();
    ComPtr<IUnknown> item;
    RaiseIfFailed(collection->Item(position, item.put()));
    ComPtr<IRegFilterInfo> chosen = item.Query<IRegFilterInfo>();

    // Creating the filter adds it to the graph.
    ComPtr<IFilterInfo> added = ReadObject<IFilterInfo>(chosen.get(), &IRegFilterInfo::Filter);
    std::int32_t isFileSource = 0;
    RaiseIfFailed(RequireObject(added)->get_IsFileSource(&isFileSource));
    if (isFileSource != 0 && ShowFileDlg(std::nullopt, VARIANT_FALSE, lastFileName)) {
      Bstr file(lastFileName);
      RaiseIfFailed(added->put_Filename(file.get()));
    }
    std::u16string sinkFile;
    if (CheckForFileSinkAndGetFileName(ReadObject<IUnknown>(added.get(), &IFilterInfo::get_Filter), sinkFile, call) &&
        sinkFile.empty() && ShowFileDlg(std::nullopt, VARIANT_TRUE, lastFileName))
      (void)CheckForFileSinkAndSetFileName(ReadObject<IUnknown>(added.get(), &IFilterInfo::get_Filter),
                                           lastFileName, call);
  } catch (const RaisedError&) {
  }
}

}  // namespace tessoma
