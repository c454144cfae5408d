/*
 * Calls COM methods through a clsCamera by object address, slot number and argument list, and
 * checks the result or the raised error. A small object supplies a real vtable: the three IUnknown
 * slots, then a checksum over its arguments in slot 3 and a call counter in slot 4. The checksum
 * tells whether arguments arrived in their places, the counter whether a call took place at all.
 */
#include <gtest/gtest.h>

#include "support/DShowRegistered.h"
#include "support/clsCameraTestAccess.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

// Slot 3 takes 32 integers and returns a checksum that depends on each one's position.
struct IWide : IUnknown {
  static constexpr IID kIID = GUID::Parse("{2F0C4B6E-1D3A-4E5F-8A9B-0C1D2E3F4A5B}");
// The list starts at 1 because PARAM and TERM begin with a comma or a plus sign; a0 is written out
// ahead of it, which makes 32 parameters.
#define A32(X) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) \
  X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31)
#define PARAM(i) , std::int32_t a##i
  virtual HRESULT Sum(std::int32_t a0 A32(PARAM)) = 0;
  virtual HRESULT Count() = 0;              // slot 4: no arguments
};

class Wide final : public ComObject<IWide> {
 public:
// Weights differ by position: a0 + 2 * a1 + ... + 32 * a31, so two unequal arguments that change
// places change the sum.
#define TERM(i) +(i + 1) * a##i
  HRESULT Sum(std::int32_t a0 A32(PARAM)) override { return a0 A32(TERM); }
  HRESULT Count() override { return ++calls; }
  int calls = 0;
};

class VtblCallTest : public DShowRegistered, public ::testing::Test {
 protected:
  clsCamera camera;
};

TEST_F(VtblCallTest, NullPointerGivesSixteenBitFiveWithoutACall) {
  Variant r = camera.vtblCall(0, 3, {Variant(std::int32_t{1})});
  EXPECT_EQ(r.Type(), VT_I2);
  EXPECT_EQ(r.AsInt32(), 5);
}

TEST_F(VtblCallTest, CallsUnknownSlotsAndMethodsBySlotNumber) {
  auto obj = MakeCom<Wide>();
  auto p = reinterpret_cast<std::intptr_t>(static_cast<IWide*>(obj.get()));
  // MakeCom left one reference, so AddRef returns 2; the Release after it leaves obj the sole
  // owner again.
  Variant r = camera.vtblCall(p, 1);  // AddRef
  EXPECT_EQ(r.Type(), VT_I4);
  EXPECT_EQ(r.AsInt32(), 2);
  camera.vtblCall(p, 2);  // Release
  EXPECT_EQ(camera.vtblCall(p, 4).AsInt32(), 1) << "no arguments: cActuals 0";

  GUID iid = IWide::kIID;
  IWide* out = nullptr;
  EXPECT_EQ(camera.vtblCall(p, 0, {Variant::FromPointer(&iid), Variant::FromPointer(&out)}).AsInt32(), S_OK);
  EXPECT_EQ(out, obj.get());
  // Gives up the reference that QueryInterface added for out.
  out->Release();
}

TEST_F(VtblCallTest, PassesAllThirtyTwoArgumentsAndRefusesThirtyThree) {
  auto obj = MakeCom<Wide>();
  auto p = reinterpret_cast<std::intptr_t>(static_cast<IWide*>(obj.get()));
  std::vector<Variant> args;
  std::int32_t expected = 0;
  // Sized before the loop, so that the references into it stay valid.
  std::vector<Variant> byRefTargets(32);
  for (std::int32_t i = 0; i < 32; ++i) {
    byRefTargets[i] = Variant(std::int32_t{i * 7});
    // Every other argument refers to a caller's variable: the call reads it through.
    args.push_back(i % 2 ? Variant::ByRef(byRefTargets[i]) : Variant(std::int32_t{i * 7}));
    expected += (i + 1) * i * 7;
  }
  EXPECT_EQ(camera.vtblCall(p, 3, args).AsInt32(), expected);
  const auto& call = clsCameraTestAccess::Call(camera);
  EXPECT_EQ(call.intArgTypes[31], VT_I4) << "the type of the variable, without the by-reference flag";
  EXPECT_NE(call.lngArgPtrs[31], 0u);

  args.push_back(Variant(std::int32_t{0}));
  // Slot 4 is used now, since a call that went through would raise this counter.
  const int before = obj->calls;
  EXPECT_EQ(RaisedNumber([&] { camera.vtblCall(p, 4, args); }), err::kSubscriptOutOfRange);
  EXPECT_EQ(obj->calls, before) << "nothing is called";
}

TEST_F(VtblCallTest, SlotWhoseOffsetOverflowsRaisesSix) {
  auto obj = MakeCom<Wide>();
  const auto p = reinterpret_cast<std::intptr_t>(static_cast<IWide*>(obj.get()));
  // A slot's offset is its number times the pointer size, and 0x7FFFFFFF times 4 or 8 exceeds 32
  // bits.
  EXPECT_EQ(RaisedNumber([&] { camera.vtblCall(p, 0x7FFFFFFF); }), err::kOverflow);
}

TEST_F(VtblCallTest, ArgumentTypeTheCallCannotPassRaisesWithItsDescription) {
  auto obj = MakeCom<Wide>();
  try {
    camera.vtblCall(reinterpret_cast<std::intptr_t>(static_cast<IWide*>(obj.get())), 4, {Variant()});
    FAIL();
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.Number(), DISP_E_BADVARTYPE);
    EXPECT_EQ(e.Description(), u"Error in DispCallFunc");
  }
}

}  // namespace
}  // namespace tessoma
