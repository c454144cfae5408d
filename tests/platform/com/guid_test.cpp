/*
 * Pins down the text form of GUIDs: which strings CLSIDFromString takes, that StringFromGUID and
 * parsing undo each other, and that name-based identifiers are RFC 4122 version 5. The parse cases
 * form a table of inputs and expected HRESULTs, run through one test body. GUID::Parse supplies
 * the known values, in constant expressions too.
 */
#include "platform/com/guid.h"
#include "platform/com/text.h"

#include <gtest/gtest.h>

namespace tessoma {
namespace {

struct ParseCase {
  const char16_t* text;
  HRESULT expected;
};

// The null case has a branch of its own so that ToUtf8 is not handed a null pointer when gtest
// prints the parameter.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << (c.text ? '"' + ToUtf8(c.text) + '"' : std::string("null")); }

class CLSIDFromStringTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CLSIDFromStringTest, AcceptsOnlyTheBracedForm) {
  // A known value goes in first, so a failed parse that wrote even part of a result shows as a
  // difference.
  GUID g = GUID::Parse("{11111111-2222-3333-4444-555555555555}");
  const GUID before = g;
  EXPECT_EQ(CLSIDFromString(GetParam().text, &g), GetParam().expected);
  if (FAILED(GetParam().expected)) {
    EXPECT_EQ(g, before) << "a failed parse must not touch the output";
  }
}

// Letter case is free, but braces, hyphens and digit counts are not: a last group of 11 or 13
// digits fails. Null gives E_INVALIDARG, unlike malformed text.
INSTANTIATE_TEST_SUITE_P(
    Texts, CLSIDFromStringTest,
    ::testing::Values(ParseCase{u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}", S_OK},
                      ParseCase{u"{860bb310-5d01-11d0-bd3b-00a0c911ce86}", S_OK},
                      ParseCase{u"860BB310-5D01-11d0-BD3B-00A0C911CE86", CO_E_CLASSSTRING},
                      ParseCase{u"{860BB310-5D01-11d0-BD3B-00A0C911CE8}", CO_E_CLASSSTRING},
                      ParseCase{u"{860BB310-5D01-11d0-BD3B-00A0C911CE866}", CO_E_CLASSSTRING},
                      ParseCase{u"{860BB310-5D01-11d0-BD3B-00A0C911CE8G}", CO_E_CLASSSTRING},
                      ParseCase{u"{860BB310_5D01-11d0-BD3B-00A0C911CE86}", CO_E_CLASSSTRING},
                      ParseCase{u"(860BB310-5D01-11d0-BD3B-00A0C911CE86)", CO_E_CLASSSTRING},
                      ParseCase{u"{bad}", CO_E_CLASSSTRING}, ParseCase{u"", CO_E_CLASSSTRING},
                      ParseCase{nullptr, E_INVALIDARG}));

TEST(GuidTest, TextRoundTripsThroughParseAndMatchesTheCompileTimeForm) {
  constexpr GUID kVideoInput = GUID::Parse("{860BB310-5D01-11d0-BD3B-00A0C911CE86}");
  EXPECT_EQ(kVideoInput.Data1, 0x860BB310u);
  EXPECT_EQ(kVideoInput.Data4[7], 0x86);
  // The parsed text had 11d0 in lower case; the output is upper case throughout.
  EXPECT_EQ(StringFromGUID(kVideoInput), u"{860BB310-5D01-11D0-BD3B-00A0C911CE86}");
  GUID parsed;
  ASSERT_EQ(CLSIDFromString(StringFromGUID(kVideoInput).c_str(), &parsed), S_OK);
  EXPECT_EQ(parsed, kVideoInput);
}

TEST(GuidTest, NameBasedIdentifierIsTheStandardVersionFive) {
  constexpr GUID kDnsNamespace = GUID::Parse("{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}");
  // The 5 that opens 568B is the version, and the 9 that opens 95E1 carries the variant bits.
  EXPECT_EQ(StringFromGUID(NameBasedGuid(kDnsNamespace, "www.example.com")), u"{2ED6657D-E927-568B-95E1-2665A8AEA6A2}");
  EXPECT_NE(NameBasedGuid(kDnsNamespace, "a"), NameBasedGuid(kDnsNamespace, "b"));
}

}  // namespace
}  // namespace tessoma
