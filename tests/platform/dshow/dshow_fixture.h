// Shared helpers of the filter-graph tests: a fresh graph, devices through the device
// enumerator, and lookups by name through the automation collections.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dshow.h"
#include "platform/dshow/testing.h"

namespace tessoma::testing {

// Turns the COM calls of the filter-graph tests into plain strings, vectors and smart pointers. A
// camera goes from category to monikers, from moniker to filter and friendly name, then into the
// graph, and is read back through the filter collection. Calls are checked with EXPECT, so a
// failure is recorded but the helper carries on and may answer null or an empty list. Classes are
// registered once per suite, before the first CoCreateInstance. A null BSTR reads as empty text
// here.
inline std::u16string Text(BSTR s) { return s ? std::u16string(s, SysStringLen(s)) : std::u16string(); }

// The getter is a lambda around one get_ method, so the same check and conversion serve interfaces
// that share no base for it.
template <typename Getter>
std::u16string ReadText(Getter get) {
  Bstr b;
  EXPECT_EQ(get(b.put()), S_OK);
  return b.str();
}

class DshowTest : public ::testing::Test {
 protected:
  // Suites deriving from this class inherit the registration; without it the class identifiers
  // used below would not be creatable.
  static void SetUpTestSuite() { RegisterDShowClasses(); }

  static ComPtr<IMediaControl> NewGraph() {
    ComPtr<IMediaControl> graph;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID, graph.put_void()),
              S_OK);
    return graph;
  }

  // The monikers of a category, in the enumerator's order (none: S_FALSE and no enumerator).
  static std::vector<ComPtr<IMoniker>> Monikers(const CLSID& category) {
    ComPtr<ICreateDevEnum> devices;
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, ICreateDevEnum::kIID,
                               devices.put_void()),
              S_OK);
    ComPtr<IEnumMoniker> walker;
    HRESULT hr = devices->CreateClassEnumerator(category, walker.put(), 0);
    std::vector<ComPtr<IMoniker>> found;
    // A real failure is reported by the next check, yet the caller still gets an empty list.
    if (hr != S_OK) {
      EXPECT_EQ(hr, S_FALSE);
      EXPECT_FALSE(walker);
      return found;
    }
    // One pointer serves all rounds: push_back copies it, so the vector has its own reference
    // before put() is handed out again.
    ComPtr<IMoniker> m;
    while (walker->Next(1, m.put(), nullptr) == S_OK) found.push_back(m);
    return found;
  }

  static ComPtr<IBaseFilter> Bind(IMoniker* moniker) {
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IBaseFilter::kIID, filter.put_void()), S_OK);
    return filter;
  }

  static std::u16string FriendlyName(IMoniker* moniker) {
    ComPtr<IPropertyBag> bag;
    EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IPropertyBag::kIID, bag.put_void()), S_OK);
    RawVariant name;
    EXPECT_EQ(bag->Read(u"FriendlyName", name.get(), nullptr), S_OK);
    EXPECT_EQ(name->vt, VT_BSTR);
    // bstrVal is a union member and means something only when vt says VT_BSTR.
    return name->vt == VT_BSTR ? Text(name->bstrVal) : std::u16string();
  }

  // Adds the index-th video input device under its friendly name; answers its entry.
  static ComPtr<IFilterInfo> AddCamera(IMediaControl* graph, std::size_t index = 0) {
    auto monikers = Monikers(CLSID_VideoInputDeviceCategory);
    EXPECT_LT(index, monikers.size());
    // EXPECT_LT does not leave the function, so this return keeps an empty or short list from
    // being indexed.
    if (index >= monikers.size()) return nullptr;
    ComPtr<IBaseFilter> filter = Bind(monikers[index].get());
    std::u16string name = FriendlyName(monikers[index].get());
    EXPECT_TRUE(SUCCEEDED(ComPtr<IMediaControl>(graph).As<IGraphBuilder>()->AddFilter(filter.get(), name.c_str())));
    return FilterNamed(graph, name);
  }

  static std::vector<ComPtr<IFilterInfo>> Filters(IMediaControl* graph) {
    ComPtr<IUnknown> collection;
    EXPECT_EQ(graph->get_FilterCollection(collection.put()), S_OK);
    return CollectionItems<IFilterInfo>(collection.get());
  }

  static std::vector<std::u16string> FilterNames(IMediaControl* graph) {
    std::vector<std::u16string> names;
    for (auto& f : Filters(graph)) names.push_back(ReadText([&](BSTR* b) { return f->get_Name(b); }));
    return names;
  }

  // Compares exactly, case included, and answers the first match. A miss is a test failure and
  // null, so check the result before using it.
  static ComPtr<IFilterInfo> FilterNamed(IMediaControl* graph, std::u16string_view name) {
    for (auto& f : Filters(graph))
      if (ReadText([&](BSTR* b) { return f->get_Name(b); }) == name) return f;
    ADD_FAILURE() << "no filter named " << ToUtf8(name);
    return nullptr;
  }

  static std::vector<ComPtr<IPinInfo>> Pins(IFilterInfo* filter) {
    ComPtr<IUnknown> collection;
    EXPECT_EQ(filter->get_Pins(collection.put()), S_OK);
    return CollectionItems<IPinInfo>(collection.get());
  }

  static ComPtr<IPinInfo> PinNamed(IFilterInfo* filter, std::u16string_view name) {
    for (auto& p : Pins(filter))
      if (ReadText([&](BSTR* b) { return p->get_Name(b); }) == name) return p;
    ADD_FAILURE() << "no pin named " << ToUtf8(name);
    return nullptr;
  }

  // A filter made from a registered element factory, added to the graph under its long name.
  static ComPtr<IFilterInfo> AddFactory(IMediaControl* graph, std::u16string_view factoryName) {
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(CoCreateInstance(FilterClassIdForFactory(factoryName), nullptr, CLSCTX_INPROC_SERVER,
                               IBaseFilter::kIID, filter.put_void()),
              S_OK);
    if (!filter) return nullptr;
    auto builder = ComPtr<IMediaControl>(graph).As<IGraphBuilder>();
    EXPECT_TRUE(SUCCEEDED(builder->AddFilter(filter.get(), nullptr)));
    // The filter may have been given a suffix, so it is taken by position: the newest one is last
    // in the collection.
    auto filters = Filters(graph);
    return filters.empty() ? nullptr : filters.back();
  }

  // Polls GetState until the graph has settled in the target state (S_OK, not on its way);
  // the bound only keeps a broken graph from hanging the suite.
  static HRESULT WaitForState(IMediaControl* graph, OAFilterState target, std::int32_t msPerPoll = 16) {
    OAFilterState state = -1;
    // With the default 16 ms a poll, 500 polls wait about 8 seconds at most.
    for (int poll = 0; poll < 500; ++poll) {
      HRESULT hr = graph->GetState(msPerPoll, &state);
      if (FAILED(hr)) return hr;
      // Both parts are needed: a graph still changing answers another success code, and S_OK alone
      // may belong to a different settled state.
      if (hr == S_OK && state == target) return hr;
    }
    return E_ABORT;
  }
};

}  // namespace tessoma::testing
