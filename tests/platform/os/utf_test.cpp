// The one UTF-8/16 codec: text round-trips, and bytes that are not UTF-8 survive as lone
// surrogates U+DC80..U+DCFF, so a file name's bytes come back as they were.
#include "platform/os/utf.h"

#include <gtest/gtest.h>

#include "platform/com/text.h"

namespace tessoma {
namespace {

using os_detail::Utf16ToUtf8;
using os_detail::Utf8ToUtf16;

struct CodecCase {
  const char* label;
  std::string bytes;
  std::u16string text;
};
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.label; }

class PlatformOsUtfRoundTrip : public ::testing::TestWithParam<CodecCase> {};

TEST_P(PlatformOsUtfRoundTrip, DecodesAndGivesTheSameBytesBack) {
  const CodecCase& c = GetParam();
  EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
  EXPECT_EQ(Utf16ToUtf8(c.text), c.bytes);
  // The COM core's text helpers are the same codec.
  EXPECT_EQ(FromUtf8(c.bytes), c.text);
  EXPECT_EQ(ToUtf8(c.text), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformOsUtfRoundTrip,
    ::testing::Values(CodecCase{"Ascii", "a.jpg", u"a.jpg"},
                      CodecCase{"Chinese", "\xE7\xBB\x84\xE4\xBB\xB6", u"组件"},
                      CodecCase{"BeyondTheBasicPlane", "\xF0\x9F\x93\xB7", u"\U0001F4F7"},
                      CodecCase{"StrayByte", "a\xFF.jpg", u"a\xDCFF.jpg"},
                      CodecCase{"CutSequence", "\xE7\xBB", u"\xDCE7\xDCBB"},
                      CodecCase{"Latin1Name", "caf\xE9", u"caf\xDCE9"},
                      CodecCase{"Overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
                      CodecCase{"EncodedSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
                      CodecCase{"PastTheLastCodePoint", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PlatformOsUtf, OtherLoneSurrogatesBecomeTheReplacementCharacter) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC7F')), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(u"x\xDBFF"), "x\xEF\xBF\xBD");
}

// A path goes to the file system as its bytes or not at all: never as another name.
TEST(PlatformOsUtf, FileNamesAreTheirBytesOrRefused) {
  std::string bytes = "unchanged";
  EXPECT_TRUE(os_detail::Utf16ToFileName(u"a\xDCFF.jpg", &bytes));
  EXPECT_EQ(bytes, "a\xFF.jpg");
  EXPECT_TRUE(os_detail::Utf16ToFileName(u"\U0001F4F7/组件", &bytes));
  EXPECT_EQ(bytes, "\xF0\x9F\x93\xB7/\xE7\xBB\x84\xE4\xBB\xB6");
  for (std::u16string refused : {std::u16string(1, u'\xD800'), std::u16string(u"x\xDC7F"), std::u16string(u"x\xDBFFy"),
                                 std::u16string(u"a.jpg\0b", 7)}) {
    bytes = "unchanged";
    EXPECT_FALSE(os_detail::Utf16ToFileName(refused, &bytes)) << ToUtf8(refused);
    EXPECT_EQ(bytes, "unchanged");
  }
}

}  // namespace
}  // namespace tessoma
