/*
 * Checks that objects can be created by class id, either from a factory registered for that one
 * class or through a resolver asked for classes without one. Both ways lead to the same small
 * factory, which makes a counting object and queries it for the wanted interface. The first test
 * also follows a class from registration to removal and looks at the error for an unknown class or
 * interface.
 */
#include "platform/com/classtable.h"

#include <gtest/gtest.h>

#include "counting_object.h"
#include "platform/com/comptr.h"

namespace tessoma {
namespace {

constexpr CLSID kTestClass = GUID::Parse("{0B1D2E3F-4A5B-4C6D-8E9F-A0B1C2D3E4F5}");
constexpr CLSID kResolvedClass = GUID::Parse("{0B1D2E3F-4A5B-4C6D-8E9F-A0B1C2D3E4F6}");

HRESULT MakeCounting(const IID& riid, void** ppv) { return CreateAndQuery(new testing::CountingObject(), riid, ppv); }

TEST(ClassTableTest, CreatesRegisteredClassesAndReportsUnknownOnes) {
  CoRegisterClass(kTestClass, MakeCounting);
  ComPtr<testing::ICounted> obj;
  ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, testing::ICounted::kIID, obj.put_void()), S_OK);
  EXPECT_EQ(obj->Value(), 42);

  // Starts as a non-null value, so the null seen after the failed call proves that the call
  // cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(GUID::Parse("{DEADBEEF-0000-0000-0000-000000000000}"), nullptr, CLSCTX_INPROC_SERVER,
                             IID_IUnknown, &out),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER,
                             GUID::Parse("{DEADBEEF-0000-0000-0000-000000000001}"), &out),
            E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // The same request that reached the factory before must now report an unregistered class.
  CoUnregisterClass(kTestClass);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
}

TEST(ClassTableTest, ResolverAnswersClassesNotRegisteredOneByOne) {
  // The resolver answers for a single class and gives nullopt otherwise, so it does not get in the
  // way of other lookups.
  CoAddClassResolver([](const CLSID& clsid) -> std::optional<ClassFactoryFn> {
    if (clsid == kResolvedClass) return ClassFactoryFn(MakeCounting);
    return std::nullopt;
  });
  ComPtr<IUnknown> obj;
  EXPECT_EQ(CoCreateInstance(kResolvedClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, obj.put_void()), S_OK);
  EXPECT_TRUE(obj);
}

}  // namespace
}  // namespace tessoma
