// Case mapping of names: ASCII, other scripts' simple case pairs, and code points beyond the
// basic plane, whatever the process's locale is.
#include <clocale>

#include <gtest/gtest.h>

#include "platform/com/text.h"

namespace tessoma {
namespace {

struct CaseCase {
  const char* label;
  std::u16string a, b;
  bool equal;
};
void PrintTo(const CaseCase& c, std::ostream* os) { *os << c.label; }

class TextCase : public ::testing::TestWithParam<CaseCase> {};

TEST_P(TextCase, EqualsNoCaseMatchesSimpleCasePairsOnly) {
  const CaseCase& c = GetParam();
  std::setlocale(LC_ALL, "C");  // the process's locale does not decide
  EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal);
  // Equality has to hold in both directions and agree with comparing folded texts, so a folded
  // name can serve as a lookup key.
  EXPECT_EQ(EqualsNoCase(c.b, c.a), c.equal);
  EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.equal);
}

// Capital sigma lowers to the ordinary small sigma, not the final one, and U+017F is already lower
// case, so lowering both sides would miss these two pairs; folding joins them. U+10400 and U+10428
// each take two UTF-16 units, so the mapping has to work on whole code points rather than units.
INSTANTIATE_TEST_SUITE_P(
    Names, TextCase,
    ::testing::Values(CaseCase{"Ascii", u"Capture", u"cAPTURE", true},
                      CaseCase{"AsciiDiffers", u"Capture", u"Captures", false},
                      CaseCase{"Cyrillic", u"Камера", u"КАМЕРА", true},
                      CaseCase{"GreekFinalSigmaFoldsWithSigma", u"ΟΔΟΣ", u"οδος", true},
                      CaseCase{"LongSFoldsWithS", u"\u017Fig", u"SIG", true},
                      CaseCase{"AccentsCount", u"Café", u"CAFE", false},
                      CaseCase{"ChineseHasNoCase", u"捕获", u"捕获", true},
                      CaseCase{"BeyondTheBasicPlane", u"\U00010400", u"\U00010428", true},
                      CaseCase{"LoneSurrogateStandsForItself", u"a\xDC80", u"A\xDC80", true},
                      CaseCase{"LengthsDiffer", u"ab", u"a", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TextCase, LowerAndUpperMapEachCodePoint) {
  // The space and the letters already in lower case pass through unchanged, and the last code
  // point stays a surrogate pair.
  EXPECT_EQ(ToLower(u"ÄÖÜ Capture \U00010400"), u"äöü capture \U00010428");
  EXPECT_EQ(ToUpper(u"äöü capture \U00010428"), u"ÄÖÜ CAPTURE \U00010400");
  // Characters without case come back as they were.
  EXPECT_EQ(ToUpper(u"捕获"), u"捕获");
}

}  // namespace
}  // namespace tessoma
