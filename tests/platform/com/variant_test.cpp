/*
 * Covers how Variant carries values, objects and references, and how Collection indexes them.
 * ToRaw fills a VARIANT owned by a RawVariant and FromRaw builds a Variant back from it, so the
 * tests pass values through both and compare type, text or reference counts. Wrong types, values
 * that do not fit and indices out of range surface as RaisedError.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include "counting_object.h"
#include "platform/com/collection.h"
#include "platform/com/error.h"

namespace tessoma {
namespace {

TEST(VariantTest, RawRoundTripKeepsTypeAndValue) {
  const Variant values[] = {Variant(), Variant(std::int16_t{5}), Variant(std::int32_t{-7}), Variant(std::int64_t{1} << 40),
                            Variant(2.5), Variant::FromBool(true), Variant(u"文本")};
  for (const Variant& v : values) {
    RawVariant raw;
    ASSERT_EQ(v.ToRaw(raw.get()), S_OK);
    EXPECT_EQ(raw->vt, v.Type());
    Variant back = Variant::FromRaw(*raw.get());
    EXPECT_EQ(back.Type(), v.Type());
  }
  Variant text(u"文本");
  RawVariant raw;
  ASSERT_EQ(text.ToRaw(raw.get()), S_OK);
  EXPECT_EQ(SysStringLen(raw->bstrVal), 2u);
  EXPECT_EQ(Variant::FromRaw(*raw.get()).AsString(), u"文本");
}

TEST(VariantTest, ObjectsAreCountedThroughRawCopies) {
  int destroyed = 0;
  auto* obj = new testing::CountingObject(&destroyed);
  {
    // Adopt takes over the object's first reference without adding one, and ToRaw adds the second.
    // Leaving the scope drops both, so the object is destroyed exactly once.
    Variant v(ComPtr<IUnknown>::Adopt(obj));
    RawVariant raw;
    ASSERT_EQ(v.ToRaw(raw.get()), S_OK);
    EXPECT_EQ(obj->refs, 2u);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(VariantTest, ReferenceReadsAndWritesTheCallersVariable) {
  Variant target(std::int32_t{3});
  Variant ref = Variant::ByRef(target);
  EXPECT_EQ(ref.Type(), VT_I4 | VT_BYREF);
  EXPECT_EQ(ref.AsInt32(), 3);
  // The assignment replaces type as well as value: target goes from a 32-bit 3 to a string.
  ref.Deref() = Variant(u"x");
  EXPECT_EQ(target.AsString(), u"x");
  RawVariant raw;
  ASSERT_EQ(ref.ToRaw(raw.get()), S_OK);
  EXPECT_EQ(raw->vt, VT_BSTR) << "a reference is read through";
}

TEST(VariantTest, ArraysReportTheirUpperBoundAndMismatchesRaise) {
  Variant empty{VariantArray{}};
  // The upper bound is the element count minus one, hence -1 when empty and 1 for two elements.
  EXPECT_EQ(empty.UBound(), -1);
  Variant two{VariantArray{Variant(u"a"), Variant(u"b")}};
  EXPECT_EQ(two.UBound(), 1);
  try {
    (void)Variant(u"a").AsInt32();
    FAIL();
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.Number(), 13);
  }
  // 2^40 does not fit in 32 bits, and the read raises instead of cutting it down.
  EXPECT_THROW((void)Variant(std::int64_t{1} << 40).AsInt32(), RaisedError);
}

TEST(CollectionTest, ItemsCountFromOneAndOutsideRaisesNine) {
  Collection c;
  c.Add(Variant(std::int32_t{10}));
  c.Add(Variant(std::int32_t{20}));
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(c.Item(2).AsInt32(), 20);
  // With two items the valid indices are 1 and 2, so 0 and 3 test both edges.
  for (std::int32_t bad : {0, 3, -1}) {
    try {
      (void)c.Item(bad);
      FAIL() << bad;
    } catch (const RaisedError& e) {
      EXPECT_EQ(e.Number(), err::kSubscriptOutOfRange);
    }
  }
}

}  // namespace
}  // namespace tessoma
