/*
 * Checks how failures become RaisedError exceptions that carry a number, source, description and
 * throw site, and how Bstr and the SysAllocString functions measure text, in UTF-16 units or in
 * bytes.
 */
#include "platform/com/error.h"

#include <gtest/gtest.h>

#include "platform/com/bstr.h"

namespace tessoma {
namespace {

TEST(RaisedErrorTest, DefaultsSourceAndStandardDescription) {
  try {
    Raise(err::kObjectNotSet);
    FAIL();
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.Number(), 91);
    EXPECT_EQ(e.Source(), DefaultErrorSource());
    EXPECT_EQ(e.Description(), u"Object variable or With block variable not set");
    EXPECT_NE(std::string(e.Where().file_name()).find("error_test.cpp"), std::string::npos);
  }
  try {
    RaiseIfFailed(REGDB_E_CLASSNOTREG);
    FAIL();
  } catch (const RaisedError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.Number()), 0x80040154u);
  }
  // S_FALSE is a success code, so it must pass through without raising.
  EXPECT_NO_THROW(RaiseIfFailed(S_FALSE));
  RaisedError own(err::kProgramError, u"参数不能为空", u".GetInstance");
  EXPECT_EQ(own.Source(), u".GetInstance");
  EXPECT_EQ(own.Description(), u"参数不能为空");
}

TEST(BstrTest, LengthsAndEightBitText) {
  // With no length given the text ends at the first null, so 2 units remain; the explicit length 4
  // below keeps a, b, the null and c.
  Bstr s(u"ab\0c");
  EXPECT_EQ(SysStringLen(s.get()), 2u);
  Bstr z = Bstr::Adopt(SysAllocStringLen(u"ab\0c", 4));
  EXPECT_EQ(SysStringLen(z.get()), 4u);
  EXPECT_EQ(z.get()[4], u'\0');
  Bstr bytes = Bstr::Adopt(SysAllocStringByteLen("abc", 3));
  EXPECT_EQ(SysStringByteLen(bytes.get()), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.get())), "abc");
  EXPECT_EQ(SysStringLen(nullptr), 0u);
}

}  // namespace
}  // namespace tessoma
