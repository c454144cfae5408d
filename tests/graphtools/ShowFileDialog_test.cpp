/*
 * Checks how the camera's file dialog calls turn their arguments into the platform's dialog record
 * and the user's choice back into text. The fixture installs a handler that stands in for the
 * dialog: it records what it was given and returns a prepared choice. A test calls Answer first,
 * then the camera, then looks at the recorded values, which share one index per dialog shown.
 * Filter lists get parameterised cases of their own, because their embedded and closing NULs are
 * easy to lose.
 */
#include <gtest/gtest.h>

#include "support/CameraFixture.h"

namespace tessoma {
namespace {

using namespace std::string_literals;

class ShowFileDialogTest : public CameraFixture {
 protected:
  // Answers every dialog with `choice` and records what it was given.
  void Answer(FileDialogChoice choice) {
    // Assigning directly would construct the new handler while the old one was still in place and
    // destroy the old one last. Resetting first keeps the two scopes from overlapping.
    handler.reset();
    handler = std::make_unique<ScopedFileDialogHandlerForTesting>([this, choice](const FileDialogRecord& r) {
      seen.push_back(r);
      // Record is a pointer, so the numbers are copied during the call and the tests need not care
      // how long the structure lives.
      nMaxFile.push_back(r.Record->nMaxFile);
      structSize.push_back(r.Record->lStructSize);
      // The list holds NULs, so it is copied by length and not as a terminated string. The length
      // is read at each call, and 0 keeps nothing; it must not exceed what the list really holds.
      if (rawLength) rawFilter.push_back(std::u16string(r.Record->lpstrFilter, rawLength));
      return choice;
    });
  }
  std::vector<FileDialogRecord> seen;
  std::vector<std::uint32_t> nMaxFile, structSize;
  std::size_t rawLength = 0;              // characters of the list to keep as they are
  std::vector<std::u16string> rawFilter;
  std::unique_ptr<ScopedFileDialogHandlerForTesting> handler;
};

struct FilterCase {
  std::optional<std::u16string> given;
  std::u16string reaching;  // through the pair of NULs that ends the list
};

void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << (c.given ? '"' + ToUtf8(*c.given) + '"' : std::string("absent"));
}

class FilterListTest : public ShowFileDialogTest, public ::testing::WithParamInterface<FilterCase> {};

// The dialog is cancelled because just the list that reached it matters here.
TEST_P(FilterListTest, BarsBecomeNulsAndTheListEndsInTwo) {
  Answer(FileDialogChoice::Cancelled());
  clsCamera camera;
  camera.ShowFileDialog(VARIANT_TRUE, 0, std::nullopt, std::nullopt, std::nullopt, GetParam().given);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].FilterList, GetParam().reaching);
}

// The s suffix on the expected texts keeps their embedded NULs; a plain literal converted to a
// string would end at the first one. An absent filter and an empty one both come out as the bare
// closing pair.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterListTest,
    ::testing::Values(FilterCase{u"Text|*.txt", u"Text\0*.txt\0\0"s},
                      FilterCase{u"Text|*.txt|", u"Text\0*.txt\0\0"s},  // the platform reads up to the first pair
                      FilterCase{u"Graphs|*.grf|All|*.*", u"Graphs\0*.grf\0All\0*.*\0\0"s},
                      FilterCase{std::nullopt, u"\0\0"s}, FilterCase{u"", u"\0\0"s}));

TEST_F(ShowFileDialogTest, TrailingBarGivesThreeNulsAndTheSamePairs) {
  rawLength = 13;  // "Text", NUL, "*.txt", NUL, NUL and the terminator
  Answer(FileDialogChoice::Cancelled());
  clsCamera camera;
  // The last bar becomes a NUL as well, in front of the usual two: 4 + 1 + 5 + 3 makes the 13
  // characters kept. A reader stops at the first pair, so one filter is still found.
  camera.ShowFileDialog(VARIANT_TRUE, 0, std::nullopt, std::nullopt, std::nullopt, u"Text|*.txt|");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(rawFilter[0], u"Text\0*.txt\0\0\0"s);
  EXPECT_EQ(seen[0].Filters, (std::vector<std::pair<std::u16string, std::u16string>>{{u"Text", u"*.txt"}}));
  EXPECT_EQ(seen[0].FilterIndex, 1u) << "the first pair is preselected";
}

TEST_F(ShowFileDialogTest, RecordCarriesTheArgumentsAndTheExplorerFlag) {
  Answer(FileDialogChoice::Choose({u"/tmp/chosen.grf"}));
  clsCamera camera;
  const std::u16string path =
      camera.ShowFileDialog(VARIANT_FALSE, OFN_OVERWRITEPROMPT, u"/tmp", u"保存", u"graph.grf", u"Graphs|*.grf", u"grf");
  EXPECT_EQ(path, u"/tmp/chosen.grf");
  ASSERT_EQ(seen.size(), 1u);
  const FileDialogRecord& r = seen[0];
  EXPECT_TRUE(r.Save);
  EXPECT_EQ(structSize[0], 76u);
  // The caller passed no OFN_EXPLORER here, so the flag must have been added.
  EXPECT_EQ(r.Flags, OFN_OVERWRITEPROMPT | OFN_EXPLORER);
  EXPECT_EQ(r.InitialDir, u"/tmp");
  EXPECT_EQ(r.Title, u"保存");
  EXPECT_EQ(r.DefExt, u"grf");
  EXPECT_EQ(r.DefaultFileName, u"graph.grf");
  // "graph.grf" has 9 characters, which gives 16393; the later call without a default name gets
  // 16384.
  EXPECT_EQ(nMaxFile[0], 9u + 16384u) << "the buffer grows by the default name's length";
  // Ten characters are the name and its terminator, so nothing may follow the name directly in the
  // buffer.
  EXPECT_EQ(r.FileBuffer.substr(0, 10), u"graph.grf\0"s);

  Answer(FileDialogChoice::Cancelled());
  // This time the caller passes the explorer flag itself, and it must come through unchanged
  // beside the other one.
  camera.ShowFileDialog(VARIANT_TRUE, OFN_EXPLORER | OFN_FILEMUSTEXIST);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(seen[1].Save);
  EXPECT_EQ(seen[1].Flags, OFN_EXPLORER | OFN_FILEMUSTEXIST);
  EXPECT_FALSE(seen[1].InitialDir);
  EXPECT_FALSE(seen[1].Title);
  EXPECT_EQ(nMaxFile[1], 16384u);
}

TEST_F(ShowFileDialogTest, MultipleSelectionComesBackAsFolderAndNamesJoinedByBars) {
  Answer(FileDialogChoice::Choose({u"/tmp/a.grf", u"/tmp/b.grf"}));
  clsCamera camera;
  // The shared folder comes first and once, then the bare names, so a caller has to join them to
  // get full paths.
  EXPECT_EQ(camera.ShowFileDialog(VARIANT_TRUE, OFN_ALLOWMULTISELECT), u"/tmp|a.grf|b.grf");
}

TEST_F(ShowFileDialogTest, CancelGivesEmptyTextAndShowFileDlgForgetsTheLastName) {
  clsCamera camera;
  // A name is chosen first so that the cancelled ShowFileDlg further down has something to clear.
  Answer(FileDialogChoice::Choose({u"/tmp/one.grf"}));
  EXPECT_EQ(camera.ShowFileDlg(u"Graphs|*.grf"), VARIANT_TRUE);
  EXPECT_EQ(clsCameraTestAccess::LastFileName(camera), u"/tmp/one.grf");
  Answer(FileDialogChoice::Cancelled());
  EXPECT_EQ(camera.ShowFileDialog(VARIANT_TRUE), u"");
  EXPECT_EQ(camera.ShowFileDlg(), VARIANT_FALSE);
  EXPECT_EQ(clsCameraTestAccess::LastFileName(camera), u"");
}

// VARIANT_TRUE is -1, that is, all bits set. The value 1 is true in C++ but still opens the dialog
// for loading, which the second call pins down.
TEST_F(ShowFileDialogTest, ShowFileDlgSavesOnlyForAllBitsSet) {
  Answer(FileDialogChoice::Cancelled());
  clsCamera camera;
  camera.ShowFileDlg(std::nullopt, VARIANT_TRUE);
  camera.ShowFileDlg(std::nullopt, 1);
  camera.ShowFileDlg(std::nullopt, VARIANT_FALSE);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].Save);
  EXPECT_FALSE(seen[1].Save);
  EXPECT_FALSE(seen[2].Save);
  EXPECT_EQ(seen[0].Flags, OFN_EXPLORER);
  EXPECT_EQ(seen[0].FilterList, u"\0\0"s);
}

}  // namespace
}  // namespace tessoma
