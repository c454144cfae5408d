// The system device enumerator: categories, monikers, binds and property bags.
#include "platform/com/dispcall.h"
#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

class dshowDevices : public DshowTest {
 protected:
  // Adds the filter to the graph under the given name, finds it again by that name and reads its
  // pin names in order. The filter stays in the graph afterwards. The name must be
  // null-terminated, since only its data pointer is passed on; the callers use literals.
  static std::vector<std::u16string> PinNames(IBaseFilter* filter, IMediaControl* graph, std::u16string_view name) {
    EXPECT_EQ(ComPtr<IMediaControl>(graph).As<IGraphBuilder>()->AddFilter(filter, name.data()), S_OK);
    std::vector<std::u16string> names;
    for (auto& p : Pins(FilterNamed(graph, name).get()))
      names.push_back(ReadText([&](BSTR* b) { return p->get_Name(b); }));
    return names;
  }
};

TEST_F(dshowDevices, InjectedCamerasAreListedInOrderWithTheirNamesAndPins) {
  // Front names no pins and so shows the default one, Back has two whose order must hold, and Loud
  // checks that a pin name's letter case is kept.
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory,
                                  {{.name = u"Front"},
                                   {.name = u"Back", .outputPins = {u"Capture Out", u"Still"}},
                                   {.name = u"Loud", .outputPins = {u"CAPTURE"}}});
  auto monikers = Monikers(CLSID_VideoInputDeviceCategory);
  ASSERT_EQ(monikers.size(), 3u);
  EXPECT_EQ(FriendlyName(monikers[0].get()), u"Front");
  EXPECT_EQ(FriendlyName(monikers[1].get()), u"Back");
  EXPECT_EQ(FriendlyName(monikers[2].get()), u"Loud");
  char16_t *first = nullptr, *second = nullptr;
  ASSERT_EQ(monikers[0]->GetDisplayName(nullptr, nullptr, &first), S_OK);
  ASSERT_EQ(monikers[1]->GetDisplayName(nullptr, nullptr, &second), S_OK);
  // Display names tell devices apart, so two cameras must not share one.
  EXPECT_NE(std::u16string(first), std::u16string(second));
  // GetDisplayName allocates the text with the task allocator and leaves it to the caller to free.
  CoTaskMemFree(first);
  CoTaskMemFree(second);

  ComPtr<IMediaControl> graph = NewGraph();
  EXPECT_EQ(PinNames(Bind(monikers[0].get()).get(), graph.get(), u"Front"), std::vector<std::u16string>{u"Capture"});
  EXPECT_EQ(PinNames(Bind(monikers[1].get()).get(), graph.get(), u"Back"),
            (std::vector<std::u16string>{u"Capture Out", u"Still"}));
  EXPECT_EQ(PinNames(Bind(monikers[2].get()).get(), graph.get(), u"Loud"), std::vector<std::u16string>{u"CAPTURE"});
  // Each bind makes a filter of its own.
  EXPECT_FALSE(SameObject(Bind(monikers[0].get()).get(), Bind(monikers[0].get()).get()));
}

TEST_F(dshowDevices, FailingBindsFailOnlyThemselves) {
  // Each device refuses one kind of bind: the first has a property bag but no filter, the second a
  // filter but no bag. The half that works is checked as well, so one failure must not spoil the
  // other.
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory,
                                  {{.name = u"NoFilter", .bindsToFilter = false},
                                   {.name = u"NoBag", .bindsToPropertyBag = false}});
  auto monikers = Monikers(CLSID_VideoInputDeviceCategory);
  ASSERT_EQ(monikers.size(), 2u);
  ComPtr<IBaseFilter> filter;
  EXPECT_TRUE(FAILED(monikers[0]->BindToObject(nullptr, nullptr, IBaseFilter::kIID, filter.put_void())));
  EXPECT_FALSE(filter);
  EXPECT_EQ(FriendlyName(monikers[0].get()), u"NoFilter");

  ComPtr<IPropertyBag> bag;
  EXPECT_EQ(monikers[1]->BindToStorage(nullptr, nullptr, IPropertyBag::kIID, bag.put_void()), MK_E_NOSTORAGE);
  EXPECT_FALSE(bag);
  EXPECT_TRUE(Bind(monikers[1].get()));
}

TEST_F(dshowDevices, PropertyBagReadsKnownNamesOnly) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{.name = u"Cam"}});
  auto monikers = Monikers(CLSID_VideoInputDeviceCategory);
  ASSERT_EQ(monikers.size(), 1u);
  ComPtr<IPropertyBag> bag;
  ASSERT_EQ(monikers[0]->BindToStorage(nullptr, nullptr, IPropertyBag::kIID, bag.put_void()), S_OK);
  RawVariant clsid, unknown, typed;
  ASSERT_EQ(bag->Read(u"CLSID", clsid.get(), nullptr), S_OK);
  ASSERT_EQ(clsid->vt, VT_BSTR);
  GUID parsed;
  EXPECT_EQ(CLSIDFromString(clsid->bstrVal, &parsed), S_OK);
  // The device's filter is of the class its bag names.
  ComPtr<IBaseFilter> filter = Bind(monikers[0].get());
  ASSERT_TRUE(filter);
  // Zeroed first so that a GetClassID that wrote nothing would not match the class named in the
  // bag.
  CLSID reported{};
  EXPECT_EQ(filter->GetClassID(&reported), S_OK);
  EXPECT_EQ(StringFromGUID(reported), StringFromGUID(parsed));
  EXPECT_EQ(bag->Read(u"Colour", unknown.get(), nullptr), E_PROPERTY_NOT_FOUND);
  EXPECT_EQ(unknown->vt, VT_EMPTY);
  // The type set on entry is the type asked for. The friendly name is text and is not converted to
  // a number, so the read fails; an empty variant, as used for CLSID above, takes the type the
  // property has.
  typed->vt = VT_I4;
  EXPECT_EQ(bag->Read(u"FriendlyName", typed.get(), nullptr), DISP_E_TYPEMISMATCH);
}

TEST_F(dshowDevices, CategoriesWithoutEntriesGiveNoEnumerator) {
  // Injecting an empty list leaves the audio category without entries for this test, whatever the
  // machine has attached.
  ScopedDevicesForTesting none(CLSID_AudioInputDeviceCategory, {});
  constexpr CLSID kUnknown = GUID::Parse("{11111111-2222-3333-4444-555555555555}");
  // A known category with no devices, an unknown one and the null GUID must all behave alike.
  for (const CLSID& category : {CLSID_AudioInputDeviceCategory, kUnknown, GUID_NULL}) {
    ComPtr<ICreateDevEnum> devices;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, ICreateDevEnum::kIID,
                               devices.put_void()),
              S_OK);
    // Starts as a non-null junk value to show that the call itself writes null. S_FALSE passes a
    // SUCCEEDED check, so the null pointer is what tells callers there is nothing to walk.
    IEnumMoniker* walker = reinterpret_cast<IEnumMoniker*>(1);
    EXPECT_EQ(devices->CreateClassEnumerator(category, &walker, 0), S_FALSE);
    EXPECT_EQ(walker, nullptr);
  }
}

TEST_F(dshowDevices, InnermostScopeWinsAndTheOuterComesBack) {
  ScopedDevicesForTesting outer(CLSID_VideoInputDeviceCategory, {{.name = u"Outer"}});
  {
    // The inner list replaces the outer one and is not added to it: two monikers are expected, not
    // three. Its end brings the outer list back.
    ScopedDevicesForTesting inner(CLSID_VideoInputDeviceCategory, {{.name = u"Inner A"}, {.name = u"Inner B"}});
    auto monikers = Monikers(CLSID_VideoInputDeviceCategory);
    ASSERT_EQ(monikers.size(), 2u);
    EXPECT_EQ(FriendlyName(monikers[0].get()), u"Inner A");
  }
  auto monikers = Monikers(CLSID_VideoInputDeviceCategory);
  ASSERT_EQ(monikers.size(), 1u);
  EXPECT_EQ(FriendlyName(monikers[0].get()), u"Outer");
}

TEST_F(dshowDevices, CreateClassEnumeratorIsTheFirstMethodAfterIUnknown) {
  // Callers reach it by slot through DispCallFunc, as the raw call helper does.
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{.name = u"Cam"}});
  ComPtr<ICreateDevEnum> enumerator;
  ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, ICreateDevEnum::kIID,
                             enumerator.put_void()),
            S_OK);
  CLSID category = CLSID_VideoInputDeviceCategory;
  IEnumMoniker* walker = nullptr;
  RawVariant a0, a1, a2, result;
  a0->vt = VT_I8;
  // Pointers travel as 64-bit integers. The class id is a reference parameter, so its address is
  // passed, and the second argument is the address of the variable that receives the enumerator;
  // both must outlive the call.
  a0->llVal = reinterpret_cast<std::intptr_t>(&category);
  a1->vt = VT_I8;
  a1->llVal = reinterpret_cast<std::intptr_t>(&walker);
  a2->vt = VT_I4;
  a2->lVal = 0;
  const VARTYPE types[] = {VT_I8, VT_I8, VT_I4};
  VARIANT* const args[] = {a0.get(), a1.get(), a2.get()};
  // The offset is in bytes into the vtable. Slots 0 to 2 hold QueryInterface, AddRef and Release,
  // so slot 3 starts at 24 with 8-byte pointers. The S_OK expected here says only that the call
  // was made; the method's own HRESULT arrives in result.
  ASSERT_EQ(DispCallFunc(enumerator.get(), 3 * sizeof(void*), CC_STDCALL, VT_I4, 3, types, args, result.get()), S_OK);
  EXPECT_EQ(result->lVal, S_OK);
  ASSERT_NE(walker, nullptr);
  // The enumerator comes back with a reference that belongs to the caller, so it is adopted and
  // not counted again.
  ComPtr<IEnumMoniker> owned = ComPtr<IEnumMoniker>::Adopt(walker);
  ComPtr<IMoniker> moniker;
  EXPECT_EQ(owned->Next(1, moniker.put(), nullptr), S_OK);
  EXPECT_EQ(FriendlyName(moniker.get()), u"Cam");
}

TEST_F(dshowDevices, FactoryCategoriesListElementsByLongName) {
  auto legacy = Monikers(CLSID_LegacyAmFilterCategory);
  // No devices are injected here, so the exact list is not fixed; the test asks for a lower bound
  // and for one known name.
  ASSERT_GT(legacy.size(), 50u);
  std::vector<std::string> names;
  for (auto& m : legacy) names.push_back(ToUtf8(FriendlyName(m.get())));
  // The order is by UTF-8 bytes, in which upper-case ASCII letters come before lower-case ones.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "Video Renderer"), names.end());

  auto compressors = Monikers(CLSID_VideoCompressorCategory);
  ASSERT_FALSE(compressors.empty());
  std::vector<std::u16string> compressorNames;
  for (auto& m : compressors) compressorNames.push_back(FriendlyName(m.get()));
  EXPECT_NE(std::find(compressorNames.begin(), compressorNames.end(), u"JPEG image encoder"), compressorNames.end());
  // A compressor binds to a filter that takes video in and gives its output.
  ComPtr<IMediaControl> graph = NewGraph();
  // The filter goes in under a name chosen here, not its long name. Two pins are expected, one for
  // input and one for output.
  EXPECT_EQ(PinNames(Bind(compressors[0].get()).get(), graph.get(), u"Compressor").size(), 2u);
}

}  // namespace
}  // namespace tessoma::testing
