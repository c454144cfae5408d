// The GStreamer handle: whose reference each construction takes, and balanced counts.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "platform/dshow.h"
#include "platform/gst/handle.h"

namespace tessoma::testing {
namespace {

int Count(gpointer object) { return static_cast<int>(GST_OBJECT_REFCOUNT_VALUE(object)); }

class dshowGstHandle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterDShowClasses(); }
};

TEST_F(dshowGstHandle, RefSinksAFloatingObjectAndAdoptKeepsTheCount) {
  GstElement* raw = gst_element_factory_make("identity", nullptr);
  ASSERT_TRUE(g_object_is_floating(raw));
  {
    gst::Element sunk = gst::Element::Ref(raw);
    EXPECT_FALSE(g_object_is_floating(raw));
    EXPECT_EQ(Count(raw), 1);  // the floating reference became ours
    gst::Element copy = sunk;
    EXPECT_EQ(Count(raw), 2);
    gst::Element moved = std::move(copy);
    EXPECT_EQ(Count(raw), 2);
    EXPECT_FALSE(copy);
    gst::Pad pad = gst::Pad::Adopt(gst_element_get_static_pad(raw, "src"));  // transfer full
    EXPECT_EQ(Count(pad.get()), 2);                                           // the element's and ours
    gst_object_ref(raw);  // outlives the handles, to be looked at below
  }
  EXPECT_EQ(Count(raw), 1);
  gst_object_unref(raw);
}

TEST_F(dshowGstHandle, MiniObjectsAndPlainPointersAreReleasedOnce) {
  GstCaps* raw = gst_caps_new_empty_simple("video/x-raw");
  {
    gst::Caps a = gst::Caps::Adopt(raw);
    gst::Caps b = gst::Caps::Ref(raw);
    EXPECT_EQ(GST_MINI_OBJECT_REFCOUNT_VALUE(raw), 2);
    b = nullptr;
    EXPECT_EQ(GST_MINI_OBJECT_REFCOUNT_VALUE(raw), 1);
    gst_caps_ref(raw);
  }
  EXPECT_EQ(GST_MINI_OBJECT_REFCOUNT_VALUE(raw), 1);
  gst_caps_unref(raw);

  gst::String text;
  *text.put() = g_strdup("first");
  *text.put() = g_strdup("second");  // put() frees what was held
  EXPECT_STREQ(text.get(), "second");
  static_assert(!std::is_copy_constructible_v<gst::String>);
  static_assert(std::is_copy_constructible_v<gst::Element>);
}

}  // namespace
}  // namespace tessoma::testing
