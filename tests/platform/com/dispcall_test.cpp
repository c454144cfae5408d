/*
 * Checks calling a method by its position in an object's method table, with the arguments and
 * result described by variant types. A small interface with mixed argument types shows whether
 * each value arrives whole and in its place, and the counting object shows that the basic COM
 * methods can be reached the same way. Args builds the two parallel arrays the call expects.
 * Further tests cover wide and floating results, plain functions without an object, and requests
 * that must be refused.
 */
#include "platform/com/dispcall.h"

#include <gtest/gtest.h>

#include <vector>

#include "counting_object.h"

namespace tessoma {
namespace {

// Slot 3 takes one argument of each kind a slot call passes, so a misplaced or
// truncated argument shows in the result.
struct IMixed : IUnknown {
  static constexpr IID kIID = GUID::Parse("{5D1F8C1A-6B2E-4F3D-9A0B-1C2D3E4F5A6B}");
  // The first three slots belong to IUnknown, so this is slot 3. The tests count on the order of
  // declaration, and moving a method would make them call another one.
  virtual HRESULT Mix(std::int16_t a, std::int32_t b, std::int64_t c, double d, float e, const char16_t* text,
                      std::int32_t* out) = 0;  // slot 3
  virtual std::int64_t Wide(std::uint8_t x) = 0;  // slot 4
  virtual double Half(double x) = 0;  // slot 5
};

class Mixed final : public ComObject<IMixed> {
 public:
  HRESULT Mix(std::int16_t a, std::int32_t b, std::int64_t c, double d, float e, const char16_t* text,
              std::int32_t* out) override {
    std::int32_t len = 0;
    while (text && text[len]) ++len;
    *out = static_cast<std::int32_t>(a + b + c + static_cast<std::int64_t>(d * 10) + static_cast<std::int64_t>(e * 100)) + len;
    // A negative first argument makes the method fail on purpose, after out has been written.
    return a < 0 ? E_FAIL : S_OK;
  }
  // The shift moves the value past 32 bits, so a result cut to that size would come back as 0.
  std::int64_t Wide(std::uint8_t x) override { return static_cast<std::int64_t>(x) << 40; }
  double Half(double x) override { return x / 2; }
};

struct Args {
  std::vector<RawVariant> storage;
  std::vector<VARTYPE> types;
  std::vector<VARIANT*> ptrs;
  // The storage gets its full size here and is not resized later, because ptrs holds addresses
  // inside it.
  explicit Args(std::size_t n) : storage(n) {}
  VARIANT* at(std::size_t i, VARTYPE vt) {
    storage[i]->vt = vt;
    // Types and pointers grow together so that index i means the same argument in both. The caller
    // fills in the value through the returned variant.
    if (types.size() <= i) types.resize(i + 1), ptrs.resize(i + 1);
    types[i] = vt;
    ptrs[i] = storage[i].get();
    return storage[i].get();
  }
};

TEST(DispCallFuncTest, CallsTheMethodAtTheSlotWithEveryArgumentInPlace) {
  auto obj = MakeCom<Mixed>();
  IMixed* p = obj.get();
  std::int32_t out = 0;
  Bstr text(u"abc");
  Args a(7);
  a.at(0, VT_I2)->iVal = 1;
  a.at(1, VT_I4)->lVal = 20;
  a.at(2, VT_I8)->llVal = 300;
  a.at(3, VT_R8)->dblVal = 0.4;
  a.at(4, VT_R4)->fltVal = 0.05f;
  a.at(5, VT_BSTR)->bstrVal = text.get();
  a.at(6, VT_BYREF | VT_I4)->byref = &out;
  RawVariant result;
  // The offset is in bytes, so slot 3 lies three pointers into the table.
  ASSERT_EQ(DispCallFunc(p, 3 * sizeof(void*), CC_STDCALL, VT_I4, 7, a.types.data(), a.ptrs.data(), result.get()), S_OK);
  EXPECT_EQ(result->vt, VT_I4);
  EXPECT_EQ(result->lVal, S_OK);
  // The terms are the arguments in order: 0.4 counts ten times and 0.05 a hundred times, which
  // gives 4 and 5, and the text adds its length of 3.
  EXPECT_EQ(out, 1 + 20 + 300 + 4 + 5 + 3);
  a.storage[5]->vt = VT_EMPTY;  // the Bstr owns the text

  a.storage[0]->iVal = -1;  // the method's own failure is the result, not the call's
  // The types array still says VT_BSTR although the variant itself is marked empty, and the call
  // goes by the array, so the text is passed again.
  ASSERT_EQ(DispCallFunc(p, 3 * sizeof(void*), CC_STDCALL, VT_I4, 7, a.types.data(), a.ptrs.data(), result.get()), S_OK);
  EXPECT_EQ(result->lVal, E_FAIL);
  a.storage[5]->vt = VT_EMPTY;
}

TEST(DispCallFuncTest, ReachesQueryInterfaceAddRefAndReleaseBySlot) {
  int destroyed = 0;
  auto* obj = new testing::CountingObject(&destroyed);
  RawVariant result;
  ASSERT_EQ(DispCallFunc(obj, 1 * sizeof(void*), CC_STDCALL, VT_UI4, 0, nullptr, nullptr, result.get()), S_OK);
  EXPECT_EQ(result->ulVal, 2u);
  EXPECT_EQ(obj->addRefs, 1);

  GUID iid = testing::ICounted::kIID;
  void* got = nullptr;
  Args a(2);
  // A C++ reference is passed as an address, so the interface id goes in as a pointer to it.
  a.at(0, VT_BYREF | VT_UI1)->byref = &iid;
  a.at(1, VT_BYREF | VT_UNKNOWN)->byref = &got;
  ASSERT_EQ(DispCallFunc(obj, 0, CC_STDCALL, VT_I4, 2, a.types.data(), a.ptrs.data(), result.get()), S_OK);
  EXPECT_EQ(result->lVal, S_OK);
  EXPECT_EQ(got, static_cast<testing::ICounted*>(obj));

  // The object holds three references by now: the first one, one from AddRef and one from
  // QueryInterface. The third release therefore returns 0 and destroys it.
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(DispCallFunc(obj, 2 * sizeof(void*), CC_STDCALL, VT_UI4, 0, nullptr, nullptr, result.get()), S_OK);
  EXPECT_EQ(result->ulVal, 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(DispCallFuncTest, ReturnsWideAndFloatingResults) {
  auto obj = MakeCom<Mixed>();
  Args a(1);
  a.at(0, VT_UI1)->bVal = 3;
  RawVariant result;
  ASSERT_EQ(DispCallFunc(obj.get(), 4 * sizeof(void*), CC_STDCALL, VT_I8, 1, a.types.data(), a.ptrs.data(), result.get()), S_OK);
  EXPECT_EQ(result->llVal, std::int64_t{3} << 40);
  // The same argument is given a new type and value for the next method, which replaces the entry
  // in the types array too.
  a.at(0, VT_R8)->dblVal = 5.0;
  ASSERT_EQ(DispCallFunc(obj.get(), 5 * sizeof(void*), CC_STDCALL, VT_R8, 1, a.types.data(), a.ptrs.data(), result.get()), S_OK);
  EXPECT_DOUBLE_EQ(result->dblVal, 2.5);
}

std::int32_t Plain(std::int32_t a, std::int32_t b) { return a * 100 + b; }

TEST(DispCallFuncTest, WithoutInstanceCallsTheAddress) {
  Args a(2);
  a.at(0, VT_I4)->lVal = 7;
  a.at(1, VT_I4)->lVal = 9;
  RawVariant result;
  // Without an object the second argument is the function's address and not an offset. The result
  // is 7 * 100 + 9 = 709, so swapped arguments would show.
  ASSERT_EQ(DispCallFunc(nullptr, reinterpret_cast<std::intptr_t>(&Plain), CC_CDECL, VT_I4, 2, a.types.data(),
                         a.ptrs.data(), result.get()),
            S_OK);
  EXPECT_EQ(result->lVal, 709);
}

TEST(DispCallFuncTest, RefusesWhatItCannotPassInsteadOfGuessing) {
  auto obj = MakeCom<Mixed>();
  RawVariant result;
  // These argument types must be turned down before the method runs, since it would otherwise read
  // arguments that were never passed.
  for (VARTYPE bad : {VARTYPE(VT_VARIANT), VARTYPE(VT_DECIMAL), VARTYPE(VT_EMPTY), VARTYPE(VT_ARRAY | VT_I4)}) {
    Args a(1);
    a.at(0, bad);
    EXPECT_EQ(DispCallFunc(obj.get(), 3 * sizeof(void*), CC_STDCALL, VT_I4, 1, a.types.data(), a.ptrs.data(), result.get()),
              DISP_E_BADVARTYPE)
        << "type " << bad;
  }
  // A variant is refused as a result type as well, even with no arguments.
  EXPECT_EQ(DispCallFunc(obj.get(), 3 * sizeof(void*), CC_STDCALL, VT_VARIANT, 0, nullptr, nullptr, result.get()),
            DISP_E_BADVARTYPE);
  // An offset of 3 bytes is not a multiple of the pointer size and cannot name a slot.
  EXPECT_EQ(DispCallFunc(obj.get(), 3, CC_STDCALL, VT_I4, 0, nullptr, nullptr, result.get()), E_INVALIDARG);
  // One argument is announced, but both arrays are null.
  EXPECT_EQ(DispCallFunc(obj.get(), 0, CC_STDCALL, VT_I4, 1, nullptr, nullptr, result.get()), E_INVALIDARG);
}

}  // namespace
}  // namespace tessoma
