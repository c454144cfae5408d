/*
 * Checks that the smart pointer for COM objects takes and gives back exactly the references it
 * should. The tests use an object that counts its calls and reports its destruction through an
 * outside counter, so a lost or doubled release shows up as a wrong number. Copying, moving,
 * attaching, refilling and querying are each followed by a look at those counts.
 */
#include "platform/com/comptr.h"

#include <gtest/gtest.h>

#include "counting_object.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

using testing::CountingObject;
using testing::ICounted;

// An interface the counting object does not answer to, used to make queries fail.
struct IOther : IUnknown {
  static constexpr IID kIID = GUID::Parse("{6A3E0B51-2C7D-4B8E-9F10-3D4C5B6A7F02}");
};

TEST(ComPtrTest, CopyMoveAndResetBalanceTheCount) {
  int destroyed = 0;
  auto* obj = new CountingObject(&destroyed);
  {
    // Adopt takes over the reference the object is born with, so the count stays at 1. The raw
    // pointer remains readable as long as one of the smart pointers holds the object.
    auto a = ComPtr<ICounted>::Adopt(obj);
    EXPECT_EQ(obj->refs, 1u);
    ComPtr<ICounted> b = a;
    EXPECT_EQ(obj->refs, 2u);
    ComPtr<ICounted> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(obj->refs, 2u);
    c = nullptr;
    EXPECT_EQ(obj->refs, 1u);
    a = a;  // self-assignment keeps the object
    EXPECT_EQ(obj->refs, 1u);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(ComPtrTest, AttachDetachMoveOwnershipWithoutTouchingTheCount) {
  int destroyed = 0;
  auto* obj = new CountingObject(&destroyed);
  ComPtr<ICounted> p;
  p.attach(obj);
  EXPECT_EQ(obj->addRefs, 0);
  // Detaching hands the reference to the caller, who must release it; the pointer itself is left
  // empty.
  ICounted* raw = p.detach();
  EXPECT_EQ(obj->releases, 0);
  EXPECT_FALSE(p);
  raw->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(ComPtrTest, PutReleasesTheOldObjectAndAsQueriesTheInterface) {
  int destroyed = 0;
  auto p = ComPtr<ICounted>::Adopt(new CountingObject(&destroyed));
  ComPtr<IUnknown> unk = p.As<IUnknown>();
  ASSERT_TRUE(unk);
  HRESULT hr = S_OK;
  EXPECT_FALSE(unk.As<IOther>(&hr));
  EXPECT_EQ(hr, E_NOINTERFACE);
  auto missing = unk.As<ICounted>(&hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_TRUE(SameObject(missing.get(), p.get()));
  *p.put() = new CountingObject(&destroyed);  // the first object loses one of its three references
  EXPECT_EQ(destroyed, 0);
  // The old object is still held by unk and missing. Dropping both ends it, while p already holds
  // the second one.
  unk = nullptr;
  missing = nullptr;
  EXPECT_EQ(destroyed, 1);
  p = nullptr;
  EXPECT_EQ(destroyed, 2);
}

TEST(ComPtrTest, QueryAnswersTheInterfaceOrRaisesTheFailure) {
  int destroyed = 0;
  auto p = ComPtr<ICounted>::Adopt(new CountingObject(&destroyed));
  ComPtr<IUnknown> unk = p.Query<IUnknown>();
  EXPECT_TRUE(SameObject(unk.get(), p.get()));
  EXPECT_EQ(RaisedNumber([&] { (void)unk.Query<IOther>(); }), E_NOINTERFACE);
  // Querying an empty pointer raises E_POINTER, which keeps it apart from an object that lacks the
  // interface.
  EXPECT_EQ(RaisedNumber([] { (void)ComPtr<IUnknown>().Query<ICounted>(); }), E_POINTER);
  unk = nullptr;
  p = nullptr;
  EXPECT_EQ(destroyed, 1);  // the failed queries kept no reference
}

}  // namespace
}  // namespace tessoma
