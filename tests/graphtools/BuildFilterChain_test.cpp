// Filter chains from text: registered filters added by name, neighbours joined by pin names.
#include <gtest/gtest.h>

#include "camera/clsCamera.h"
#include "graphtools/BuildFilterChain.h"
#include "tests/platform/dshow/dshow_fixture.h"
#include "tests/support/RaisedNumber.h"
#include "tests/support/clsCameraTestAccess.h"

namespace tessoma::testing {
namespace {

// Builds filter chains from two texts and checks the returned number, the filters left in the
// graph and the links between pins. Filter entries are split by "|" and may demand a pin after
// "~"; connection entry i joins filter i to filter i + 1 by an output and an input pin name. The
// result is -1 when all was satisfied, the index of the first filter entry that was not, or 100
// plus the index of a connection that lacks a pin. Malformed text and pins that refuse to join
// raise an error instead.
class BuildFilterChainTest : public DshowTest {
 protected:
  std::int16_t Build(const std::u16string& filters, const std::u16string& connections) {
    return clsCameraTestAccess::BuildFilterChain(camera_, graph_, filters, connections);
  }
  // Goes from the named output pin to its peer pin, then to the filter owning that peer, and
  // compares the filter's name. An unconnected pin gives false; which input pin was reached is not
  // checked.
  bool Linked(std::u16string_view from, std::u16string_view out, std::u16string_view to) {
    ComPtr<IUnknown> peer;
    if (PinNamed(FilterNamed(graph_.get(), from).get(), out)->get_ConnectedTo(peer.put()) != S_OK || !peer) return false;
    ComPtr<IUnknown> filter;
    EXPECT_EQ(peer.As<IPinInfo>()->get_FilterInfo(filter.put()), S_OK);
    return ReadText([&](BSTR* b) { return filter.As<IFilterInfo>()->get_Name(b); }) == to;
  }

  clsCamera camera_;
  ComPtr<IMediaControl> graph_ = NewGraph();
};

TEST_F(BuildFilterChainTest, AddsTheNamedFiltersInAnyLetterCaseAndJoinsNeighbours) {
  EXPECT_EQ(Build(u"iDENTITY~output|fake sink", u"Output~INPUT"), -1);
  EXPECT_EQ(FilterNames(graph_.get()), (std::vector<std::u16string>{u"Identity", u"Fake Sink"}));
  EXPECT_TRUE(Linked(u"Identity", u"Output", u"Fake Sink"));
  // The camera's own graph is not touched.
  EXPECT_TRUE(FilterNames(clsCameraTestAccess::Graph(camera_).get()).empty());
}

TEST_F(BuildFilterChainTest, WorksOnAGraphWithoutACameraObject) {
  EXPECT_EQ(BuildFilterChain(graph_, u"identity|fake sink", u"output~input"), -1);
  EXPECT_TRUE(Linked(u"Identity", u"Output", u"Fake Sink"));
  EXPECT_EQ(BuildFilterChain(graph_, u"no such filter", u""), 0);
}

struct Unsatisfied {
  const char16_t* filters;
  std::int16_t result;
  std::size_t filtersLeft;  // instances the call leaves in the graph
};

void PrintTo(const Unsatisfied& c, std::ostream* os) { *os << '"' << ToUtf8(c.filters) << '"'; }

class BuildFilterChainUnsatisfied : public BuildFilterChainTest, public ::testing::WithParamInterface<Unsatisfied> {};

TEST_P(BuildFilterChainUnsatisfied, ReportsTheFirstEntryNotSatisfiedAndKeepsWhatWasAdded) {
  EXPECT_EQ(Build(GetParam().filters, u""), GetParam().result);
  EXPECT_EQ(FilterNames(graph_.get()).size(), GetParam().filtersLeft);
}

// In the last row Identity has a pin called Input, so entry 0 passes and the third part plays no
// role; entry 1 matches no filter, which gives 1 with one filter left.
INSTANTIATE_TEST_SUITE_P(
    Entries, BuildFilterChainUnsatisfied,
    ::testing::Values(Unsatisfied{u"Identity|Fake Sink", -1, 2},             // no connections asked for
                      Unsatisfied{u" Identity", 0, 0},                      // spaces are not trimmed
                      Unsatisfied{u"~Capture|Identity|Fake Sink", 0, 0},    // an empty name matches nothing
                      Unsatisfied{u"Identity|Fake Sink~Output", 1, 2},       // made, lacks the pin, left in the graph
                      Unsatisfied{u"Identity~", 0, 1},                      // an empty pin name is not "no pin"
                      Unsatisfied{u"Identity~Input~ignored|No Such Filter", 1, 1}));

TEST_F(BuildFilterChainTest, AMissingPinOfAConnectionGivesOneHundredPlusItsIndexAfterTheEarlierOnesWereMade) {
  // Connection 0 joins filters 0 and 1; connection 1 looks for Nope on filter 1, which has no such
  // pin, so the result is 100 + 1 = 101.
  EXPECT_EQ(Build(u"Identity|Identity|Fake Sink", u"Output~Input|Nope~Input"), 101);
  EXPECT_EQ(FilterNames(graph_.get()).size(), 3u);
  // Taken by position, because two entries asked for the same filter and a name could not tell
  // them apart.
  const auto filters = Filters(graph_.get());
  ComPtr<IUnknown> peer;
  EXPECT_EQ(PinNamed(filters[0].get(), u"Output")->get_ConnectedTo(peer.put()), S_OK);
  EXPECT_TRUE(peer);
}

TEST_F(BuildFilterChainTest, APinMissingOnEitherSideOfTheFirstConnectionGivesOneHundred) {
  EXPECT_EQ(Build(u"Identity|Fake Sink", u"Output~Sink"), 100);
  EXPECT_EQ(Build(u"Identity|Fake Sink", u"Out~Input"), 100);
}

TEST_F(BuildFilterChainTest, PinsThatCannotBeJoinedRaiseTheConnectionsFailure) {
  EXPECT_LT(RaisedNumber([&] { (void)Build(u"Video test source|Audio converter", u"Output~Input"); }), 0);
  EXPECT_EQ(FilterNames(graph_.get()).size(), 2u);  // nothing is undone
}

TEST_F(BuildFilterChainTest, MalformedTextsRaiseIndexOutOfRangeAndLongOnesOverflow) {
  struct Case {
    const char16_t* filters;
    const char16_t* connections;
  };
  // The cases share one graph, and filters made before an error may stay in it, so the overflow
  // check below compares with a fresh count instead of zero.
  for (const Case& c : {Case{u"Identity|", u""},                         // empty filter entry
                        Case{u"Identity|Fake Sink", u"Output"},          // connection without "~"
                        Case{u"Identity|Fake Sink", u"Output~Input|"},   // empty connection entry
                        Case{u"Identity", u"Output~Input"},              // no filter 1 to join
                        Case{u"", u"Output~Input"}})                     // no filters at all
    EXPECT_EQ(RaisedNumber([&] { (void)Build(c.filters, c.connections); }), err::kSubscriptOutOfRange)
        << ToUtf8(c.filters) << " / " << ToUtf8(c.connections);

  std::u16string many;
  // 32768 entries are one more than a 16-bit signed number can count. The text also ends in "|",
  // which alone would raise the subscript error as in the first case, so getting the overflow
  // shows that the length is judged first.
  for (int i = 0; i < 32768; ++i) many += u"Identity|";
  const std::size_t before = FilterNames(graph_.get()).size();
  EXPECT_EQ(RaisedNumber([&] { (void)Build(many, u""); }), err::kOverflow);
  EXPECT_EQ(FilterNames(graph_.get()).size(), before);  // refused before any filter was made
}

TEST_F(BuildFilterChainTest, EmptyDescriptionsDoNothing) {
  EXPECT_EQ(Build(u"", u""), -1);
  EXPECT_TRUE(FilterNames(graph_.get()).empty());
}

}  // namespace
}  // namespace tessoma::testing
