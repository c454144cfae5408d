// clsCamera::SubCategoriesOf over the registry view of the real filter registration, with
// injected devices where a test needs known entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/com/text.h"
#include "platform/dshow/testing.h"
#include "platform/registry.h"
#include "platform/registry/testing.h"
#include "support/DShowRegistered.h"
#include "support/clsCameraTestAccess.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {

// GoogleTest looks for PrintTo in the namespace of the printed type, so this stands outside the
// unnamed one. std::dec puts the stream back, so that numbers printed after the handle stay
// decimal.
void PrintTo(const RegistryRead& r, std::ostream* os) {
  *os << ToUtf8(r.method) << '(' << std::hex << r.hDefKey << std::dec << ", " << ToUtf8(r.subKeyName) << ", "
      << ToUtf8(r.valueName) << ')';
}

namespace {

// Names the same category as CLSID_VideoInputDeviceCategory, under which the tests inject their
// devices; if the two differed, the injected entries would not be listed.
constexpr char16_t kVideoInput[] = u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}";
constexpr char16_t kLegacyFilters[] = u"{083863F1-70DE-11d0-BD40-00A0C911CE86}";
constexpr char16_t kIBaseFilter[] = u"{56A86895-0AD4-11CE-B03A-0020AF0BA770}";

class SubCategoriesOfTest : public DShowRegistered, public ::testing::Test {
 protected:
  // The friendly names, with "<none>" where an entry holds no value.
  static std::vector<std::u16string> Texts(const Variant& array) {
    std::vector<std::u16string> out;
    // The placeholder keeps one text per element, so a position here is also the position in the
    // array of class identifiers.
    for (const Variant& v : array.AsArray()) out.push_back(v.IsEmpty() ? u"<none>" : v.AsString());
    return out;
  }

  // Tells devices apart by their output pin: it creates the filter from the class identifier and
  // looks the pin up by name. False can mean that no filter was made or that the pin is missing,
  // so it says something only beside a true result for the same identifier.
  bool CreatesFilterWithPin(const Variant& clsid, const char16_t* pin) {
    ComPtr<IBaseFilter> filter = camera.CreateInstanceUnk(clsid.AsString(), kIBaseFilter).As<IBaseFilter>();
    ComPtr<IPin> found;
    return filter && filter->FindPin(pin, found.put()) == S_OK;
  }

  // The subkey names as the provider lists them, for the expected paths of the reads.
  static std::vector<std::u16string> SubkeyNames(const std::u16string& keyPath) {
    // Asks the provider directly and not the camera, so the expected paths do not depend on the
    // method under test.
    ComPtr<IStdRegProv> provider;
    EXPECT_EQ(CoGetObject(kStdRegProvMoniker, IStdRegProv::kIID, provider.put_void()), S_OK);
    Variant names;
    EXPECT_EQ(provider->EnumKey(HKEY_CLASSES_ROOT, keyPath.c_str(), &names, nullptr), S_OK);
    std::vector<std::u16string> out;
    for (const Variant& v : names.AsArray()) out.push_back(v.AsString());
    return out;
  }

  clsCamera camera;
};

TEST_F(SubCategoriesOfTest, ThreeEntriesGiveBoundsZeroToTwoWithClassIdentifiersAligned) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory,
                                  {{.name = u"Front", .outputPins = {u"Front Out"}},
                                   {.name = u"Back", .outputPins = {u"Back Out"}},
                                   {.name = u"Side", .outputPins = {u"Side Out"}}});
  Variant clsids;
  Variant names = camera.SubCategoriesOf(kVideoInput, &clsids);
  ASSERT_EQ(names.UBound(), 2);
  EXPECT_EQ(Texts(names), (std::vector<std::u16string>{u"Front", u"Back", u"Side"}));
  ASSERT_EQ(clsids.UBound(), 2);
  // Entry i of the identifiers makes the filter of device i, and only that one.
  const char16_t* pins[] = {u"Front Out", u"Back Out", u"Side Out"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(CreatesFilterWithPin(clsids.AsArray()[i], pins[i])) << i;
    // The wrong pin is the next one round: for i = 2, (2 + 1) % 3 is 0, and the filter of Side is
    // checked for "Front Out".
    EXPECT_FALSE(CreatesFilterWithPin(clsids.AsArray()[i], pins[(i + 1) % 3])) << i;
  }
}

// "Mute" offers no property bag, so it has no name to read. Its element stays empty instead of
// being dropped: "Last" keeps index 2, and identifier 1 still makes the filter of "Mute".
TEST_F(SubCategoriesOfTest, EntryWithoutFriendlyNameLeavesAGapAtItsPosition) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory,
                                  {{u"First"},
                                   {.name = u"Mute", .outputPins = {u"Mute Out"}, .bindsToPropertyBag = false},
                                   {u"Last"}});
  Variant clsids;
  Variant names = camera.SubCategoriesOf(kVideoInput, &clsids);
  EXPECT_EQ(Texts(names), (std::vector<std::u16string>{u"First", u"<none>", u"Last"}));
  ASSERT_EQ(clsids.UBound(), 2);
  EXPECT_TRUE(CreatesFilterWithPin(clsids.AsArray()[1], u"Mute Out"));
}

// The last text would lead to the filled legacy category if ".." were resolved, as the path ends
// in \Instance\..\Instance. The empty result shows that it is not.
TEST_F(SubCategoriesOfTest, CategoryWithoutEntriesGivesAnEmptyArrayAndLeavesClassIdentifiersAlone) {
  ScopedDevicesForTesting none(CLSID_VideoInputDeviceCategory, {});
  // Nothing registered; not registered; and texts that reach the path unparsed, matching no key.
  for (const char16_t* category : {kVideoInput, u"{00000000-1111-2222-3333-444444444444}",
                                   u"860BB310-5D01-11d0-BD3B-00A0C911CE86", u"", u"{bad}",
                                   uR"({083863F1-70DE-11d0-BD40-00A0C911CE86}\Instance\..)"}) {
    SCOPED_TRACE(ToUtf8(category));
    // Filled beforehand, so that the check below can tell an untouched argument from one that was
    // cleared or overwritten.
    Variant clsids(u"as it was");
    Variant names = camera.SubCategoriesOf(category, &clsids);
    ASSERT_TRUE(names.IsArray());
    EXPECT_EQ(names.UBound(), -1);
    EXPECT_EQ(clsids.AsString(), u"as it was");
  }
}

TEST_F(SubCategoriesOfTest, CategoryTextGoesIntoThePathUnchangedAndTheLookupIgnoresCase) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{u"Front"}, {u"Back"}});
  ScopedRegistryReadLogForTesting log;
  // The lower-case category finds both devices, while the first logged read still holds the
  // lower-case letters: case is ignored in the lookup, not folded in the text.
  Variant names = camera.SubCategoriesOf(u"{860bb310-5d01-11d0-bd3b-00a0c911ce86}");
  EXPECT_EQ(Texts(names), (std::vector<std::u16string>{u"Front", u"Back"}));
  ASSERT_FALSE(log.Reads().empty());
  EXPECT_EQ(log.Reads()[0], (RegistryRead{u"EnumKey", HKEY_CLASSES_ROOT,
                                          uR"(CLSID\{860bb310-5d01-11d0-bd3b-00a0c911ce86}\Instance)", {}}));
}

TEST_F(SubCategoriesOfTest, ReadsClassIdentifiersOnlyWhenAskedEachBeforeItsName) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{u"Front"}, {u"Back"}});
  const std::u16string instance = u"CLSID\\" + std::u16string(kVideoInput) + u"\\Instance";
  // Listed before the log is opened, which keeps this enumeration out of the reads compared below.
  const std::vector<std::u16string> keys = SubkeyNames(instance);
  ASSERT_EQ(keys.size(), 2u);
  for (bool withClsids : {false, true}) {
    SCOPED_TRACE(withClsids);
    // For two entries the list comes to 1 + 2 = 3 reads without identifiers and 1 + 2 * 2 = 5 with
    // them; the comparison covers their order too.
    std::vector<RegistryRead> expected{{u"EnumKey", HKEY_CLASSES_ROOT, instance, {}}};
    for (const std::u16string& key : keys) {
      if (withClsids) expected.push_back({u"GetStringValue", HKEY_CLASSES_ROOT, instance + u"\\" + key, u"CLSID"});
      expected.push_back({u"GetStringValue", HKEY_CLASSES_ROOT, instance + u"\\" + key, u"FriendlyName"});
    }
    // A new log per round, so the second comparison does not start with the reads of the first.
    ScopedRegistryReadLogForTesting log;
    Variant clsids;
    camera.SubCategoriesOf(kVideoInput, withClsids ? &clsids : nullptr);
    EXPECT_EQ(log.Reads(), expected);
  }
}

TEST_F(SubCategoriesOfTest, FailedProviderBindRaisesItsCodeAndLeavesClassIdentifiersAlone) {
  constexpr HRESULT kWmiUnavailable = REGDB_E_CLASSNOTREG;
  ScopedRegistryBindFailureForTesting failing(kWmiUnavailable);
  Variant clsids(u"as it was");
  // The HRESULT of the failed bind comes out unchanged as the number of the raised error.
  EXPECT_EQ(RaisedNumber([&] { camera.SubCategoriesOf(kVideoInput, &clsids); }), kWmiUnavailable);
  EXPECT_EQ(clsids.AsString(), u"as it was");
}

TEST_F(SubCategoriesOfTest, LegacyFilterEntriesAreElementFactoriesThatCreateFilters) {
  Variant clsids;
  Variant names = camera.SubCategoriesOf(kLegacyFilters, &clsids);
  const std::vector<std::u16string> list = Texts(names);
  ASSERT_GT(list.size(), 100u);
  ASSERT_EQ(clsids.UBound(), names.UBound());
  // First, middle and last position, for 150 entries 0, 75 and 149; three entries known by name
  // follow.
  std::vector<std::size_t> picks{0, list.size() / 2, list.size() - 1};
  for (const char16_t* known : {u"Video test source", u"Identity", u"JPEG image encoder"}) {
    auto at = std::find(list.begin(), list.end(), known);
    ASSERT_NE(at, list.end()) << ToUtf8(known);
    picks.push_back(static_cast<std::size_t>(at - list.begin()));
  }
  for (std::size_t i : picks) {
    SCOPED_TRACE(ToUtf8(list[i]));
    ComPtr<IUnknown> object = camera.CreateInstanceUnk(clsids.AsArray()[i].AsString(), kIBaseFilter);
    ComPtr<IBaseFilter> filter = object.As<IBaseFilter>();
    ASSERT_TRUE(filter);
    CLSID expected, actual;
    ASSERT_EQ(CLSIDFromString(clsids.AsArray()[i].AsString().c_str(), &expected), S_OK);
    // The filter reports the identifier of its own entry, so creation reached that factory and not
    // one shared by several names.
    ASSERT_EQ(filter->GetClassID(&actual), S_OK);
    EXPECT_EQ(actual, expected);
  }
}

TEST_F(SubCategoriesOfTest, VirtualCameraIsListedAndItsClassIdentifierCreatesItsFilter) {
  Variant clsids;
  const std::vector<std::u16string> list = Texts(camera.SubCategoriesOf(kVideoInput, &clsids));
  auto at = std::find(list.begin(), list.end(), u"Tessoma Virtual Camera");
  // Asserted before use: with no match, the offset from begin() would be the list's length, one
  // past the last identifier.
  ASSERT_NE(at, list.end()) << "the virtual camera is not on GST_PLUGIN_PATH";
  EXPECT_TRUE(CreatesFilterWithPin(clsids.AsArray()[at - list.begin()], u"Capture"));
}

}  // namespace
}  // namespace tessoma
