/*
 * Creates COM objects from a class id and an interface id given as text, and checks the outcome on
 * three levels: the returned object, the raised error and the record the camera keeps of its last
 * call. Texts of the wrong length are turned away quietly, without touching that record. Texts of
 * the right length go on to be parsed and used, and a failure from there is raised.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/DShowRegistered.h"
#include "support/clsCameraTestAccess.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

constexpr char16_t kDevEnum[] = u"{62BE5D10-60EB-11d0-BD3B-00A0C911CE86}";
constexpr char16_t kICreateDevEnum[] = u"{29840822-5b84-11d0-bd3b-00a0c911ce86}";

class CreateInstanceUnkTest : public DShowRegistered, public ::testing::Test {
 protected:
  clsCamera camera;
};

TEST_F(CreateInstanceUnkTest, TextsOfAnotherLengthGiveNothingAndLeaveTheRecord) {
  // Fills the record with a successful call first, so that the comparison below would notice even
  // a reset to blank values.
  camera.CreateInstanceUnk(kDevEnum, kICreateDevEnum);
  udtCallRecord before = clsCameraTestAccess::Call(camera);
  // A GUID in braces has 38 characters; these two have 39 and 37, one on each side of the only
  // accepted length.
  std::u16string longer = std::u16string(kDevEnum) + u" ";
  std::u16string shorter = std::u16string(kDevEnum).substr(1);
  EXPECT_FALSE(camera.CreateInstanceUnk(longer, kICreateDevEnum));
  EXPECT_FALSE(camera.CreateInstanceUnk(kDevEnum, shorter));
  EXPECT_EQ(std::memcmp(&before, &clsCameraTestAccess::Call(camera), sizeof before), 0);
}

TEST_F(CreateInstanceUnkTest, GivesTheAskedInterfaceExactlyAsCreated) {
  ComPtr<IUnknown> obj = camera.CreateInstanceUnk(kDevEnum, kICreateDevEnum);
  ASSERT_TRUE(obj);
  ComPtr<ICreateDevEnum> viewed = obj.As<ICreateDevEnum>();
  // Asking the result for the interface again gives the same address, so the pointer returned was
  // already that interface and not a different one of the same object.
  EXPECT_EQ(static_cast<void*>(obj.get()), static_cast<void*>(viewed.get()));
  EXPECT_EQ(clsCameraTestAccess::Call(camera).guidCLSID, CLSID_SystemDeviceEnum);
  EXPECT_EQ(clsCameraTestAccess::Call(camera).lngHResult, S_OK);
}

struct FailureCase {
  const char16_t* clsid;
  const char16_t* iid;
  HRESULT expected;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << ToUtf8(c.clsid) << " " << ToUtf8(c.iid); }

class CreateInstanceUnkFailureTest : public CreateInstanceUnkTest,
                                     public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CreateInstanceUnkFailureTest, RaisesTheStatus) {
  EXPECT_EQ(RaisedNumber([&] { camera.CreateInstanceUnk(GetParam().clsid, GetParam().iid); }), GetParam().expected);
  // Only these two statuses are checked in the record. For a malformed text the raised number
  // alone is compared.
  if (GetParam().expected == REGDB_E_CLASSNOTREG || GetParam().expected == E_NOINTERFACE) {
    EXPECT_EQ(clsCameraTestAccess::Call(camera).lngHResult, GetParam().expected);
  }
}

// The malformed texts keep the length of 38, one with an X for a hex digit and one with square
// brackets. They therefore pass the length test and fail in parsing, once for the class and once
// for the interface.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateInstanceUnkFailureTest,
    ::testing::Values(FailureCase{u"{00000000-1111-2222-3333-444444444444}", kICreateDevEnum, REGDB_E_CLASSNOTREG},
                      FailureCase{kDevEnum, u"{00000000-1111-2222-3333-444444444444}", E_NOINTERFACE},
                      FailureCase{u"{62BE5D10-60EB-11d0-BD3B-00A0C911CE8X}", kICreateDevEnum, CO_E_CLASSSTRING},
                      FailureCase{kDevEnum, u"[29840822-5b84-11d0-bd3b-00a0c911ce86]", CO_E_CLASSSTRING}));

}  // namespace
}  // namespace tessoma
