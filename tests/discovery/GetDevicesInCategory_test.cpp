/*
 * Lists the devices of a category in two parallel results, an array of names and a collection of
 * filters, and checks that they stay in step. The listing is called both through a camera, which
 * keeps its own call record, and as a free function that takes a record or goes without. Fake
 * devices stand in for hardware except in the last test, which looks for the installed virtual
 * camera.
 */
#include <gtest/gtest.h>

#include "discovery/GetDevicesInCategory.h"
#include "platform/dshow/testing.h"
#include "support/DShowRegistered.h"
#include "support/clsCameraTestAccess.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

constexpr char16_t kVideoInput[] = u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}";

class GetDevicesInCategoryTest : public DShowRegistered, public ::testing::Test {
 protected:

  // Keeps the order of the array, which the tests compare as well as the content.
  std::vector<std::u16string> Names(const Variant& names) {
    std::vector<std::u16string> out;
    for (const Variant& v : names.AsArray()) out.push_back(v.AsString());
    return out;
  }

  clsCamera camera;
  std::shared_ptr<Collection> filters;
};

TEST_F(GetDevicesInCategoryTest, NamesAndFiltersStayAlignedAndSkipDevicesWhoseBindsFail) {
  // Each of the two faulty devices fails a different bind, one for its name and one for its
  // filter. They sit between the good ones, so a name or filter kept for either would shift the
  // second camera's place.
  FakeDevice noBag{u"No Bag"};
  noBag.bindsToPropertyBag = false;
  FakeDevice noFilter{u"No Filter"};
  noFilter.bindsToFilter = false;
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory,
                                  {{u"First Camera"}, noBag, noFilter, {u"Second Camera"}});
  Variant names = camera.GetDevicesInCategory(kVideoInput, filters);
  EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"First Camera", u"Second Camera"}));
  // The array counts from 0 and the collection from 1, so name i belongs to filter i + 1. Two
  // devices give an upper bound of 1 and a count of 2.
  ASSERT_EQ(filters->Count(), names.UBound() + 1);
  for (std::int32_t i = 1; i <= filters->Count(); ++i) {
    ComPtr<IBaseFilter> f = filters->Item(i).AsObject().As<IBaseFilter>();
    ASSERT_TRUE(f) << i;
    ComPtr<IPin> capture;
    EXPECT_EQ(f->FindPin(u"Capture", capture.put()), S_OK);
  }
}

TEST_F(GetDevicesInCategoryTest, WithoutACameraObjectListsTheSameDevicesAndRecordsItsCalls) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{u"First Camera"}, {u"Second Camera"}});
  udtCallRecord call;
  Variant names = GetDevicesInCategory(kVideoInput, filters, call);
  EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"First Camera", u"Second Camera"}));
  EXPECT_EQ(filters->Count(), 2);
  EXPECT_EQ(call.lngHResult, S_OK);  // the device enumerator was made
  EXPECT_EQ(call.intArgTypes[0], VT_I8) << "the enumerator call passed the category's address";
  std::shared_ptr<Collection> again;
  // The record is optional; without one the same names must come back.
  EXPECT_EQ(Names(GetDevicesInCategory(kVideoInput, again)), Names(names));
  EXPECT_TRUE(clsCameraTestAccess::Call(camera).intArgTypes == udtCallRecord{}.intArgTypes)
      << "a camera's record is not touched by a call without it";
}

TEST_F(GetDevicesInCategoryTest, EmptyOrUnknownCategoryGivesEmptyArrayAndEmptyCollection) {
  ScopedDevicesForTesting none(CLSID_VideoInputDeviceCategory, {});
  for (const char16_t* category : {kVideoInput, u"{00000000-1111-2222-3333-444444444444}"}) {
    // Reset for each category, so that the empty collection found afterwards was made by this very
    // call.
    filters = nullptr;
    Variant names = camera.GetDevicesInCategory(category, filters);
    EXPECT_EQ(names.UBound(), -1);
    ASSERT_TRUE(filters);
    EXPECT_EQ(filters->Count(), 0);
  }
}

TEST_F(GetDevicesInCategoryTest, MalformedCategoryRaisesAfterTheNewCollectionIsStored) {
  // Holds one item, so that a collection merely reused would show by its count as well as its
  // address.
  auto old = std::make_shared<Collection>();
  old->Add(Variant(std::int32_t{1}));
  filters = old;
  EXPECT_EQ(RaisedNumber([&] { camera.GetDevicesInCategory(u"{bad}", filters); }), CO_E_CLASSSTRING);
  ASSERT_TRUE(filters);
  // The caller's variable is replaced before the category text is parsed, so after the error it
  // holds a new, empty collection and the old list is no longer reachable through it.
  EXPECT_NE(filters, old);
  EXPECT_EQ(filters->Count(), 0);
}

TEST_F(GetDevicesInCategoryTest, FindsTheVirtualCamera) {
  // No fake list is registered here, and the name only has to be somewhere in the result, since a
  // machine may have other cameras too.
  Variant names = camera.GetDevicesInCategory(kVideoInput, filters);
  auto list = Names(names);
  EXPECT_NE(std::find(list.begin(), list.end(), u"Tessoma Virtual Camera"), list.end());
}

}  // namespace
}  // namespace tessoma
