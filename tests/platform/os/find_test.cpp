/*
 * Tests file lookup at three levels: matching a name against a pattern, listing a folder, and
 * resolving a path through its links. The pattern cases work on strings alone, while the others
 * build real entries in a temporary tree. The listing tests share one set of entries and compare
 * names, order and attribute bits. An absent file or folder gives an empty result, but a folder
 * that cannot be opened because of a looping link raises an error.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/com/error.h"
#include "platform/os.h"
#include "tests/platform/os/temp_tree.h"

namespace tessoma {
namespace {

using testing::TempTree;

struct PatternCase {
  std::u16string name;
  std::u16string pattern;
  bool matches;
};
// The strings are UTF-16 and are converted so that a failing case can be read in the test output.
void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << '"' << ToUtf8(c.name) << "\" against \"" << ToUtf8(c.pattern) << '"';
}

class PlatformOsNamePattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PlatformOsNamePattern, MatchesWholeNames) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(MatchesNamePattern(c.name, c.pattern), c.matches)
      << ToUtf8(c.name) << " against " << ToUtf8(c.pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformOsNamePattern,
    ::testing::Values(PatternCase{u"a.dll", u"a.dll", true}, PatternCase{u"a.dll", u"a.dl", false},
                      PatternCase{u"xa.dll", u"a.dll", false}, PatternCase{u"A.DLL", u"a.dll", false},
                      PatternCase{u"a.dll", u"*.dll", true}, PatternCase{u"a.dll.bak", u"*.dll", false},
                      PatternCase{u".dll", u"*.dll", true}, PatternCase{u"noext", u"*.*", true},
                      PatternCase{u"noext", u"*", true}, PatternCase{u"noext", u"*.", false},
                      PatternCase{u"abc", u"a?c", true}, PatternCase{u"ac", u"a?c", false},
                      PatternCase{u"abbc", u"a?c", false}, PatternCase{u"abcbcd", u"a*bcd", true},
                      PatternCase{u"abcbce", u"a*bcd", false}, PatternCase{u"参数.dll", u"??.dll", true},
                      PatternCase{u"参数.dll", u"?.dll", false}, PatternCase{u"a", u"", false},
                      PatternCase{u"a*b", u"a*b", true},
                      // A "*" in a name is an ordinary character to the pattern's wildcards.
                      PatternCase{u"*x.dll", u"*.dll", true}, PatternCase{u"*x.dll", u"*x.dll", true},
                      PatternCase{u"a*xb", u"a*b", true}, PatternCase{u"*", u"?", true},
                      PatternCase{u"**.dll", u"*.dll", true}, PatternCase{u"*x.dll", u"*y.dll", false}));

// A folder with one entry of every kind the listing tells apart.
class PlatformOsFindFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made out of name order, so sorting is what puts them in order.
    tree.WriteFile("f/c.txt");
    tree.WriteFile("f/b.dll");
    tree.WriteFile("f/a.dll");
    tree.WriteFile("f/.hidden.dll");
    // Folders, the pipe and the broken link also end in .dll, so a *.dll search can leave them out
    // only by their kind.
    tree.MakeDir("f/sub.dll");
    tree.MakeDir("f/.git");
    tree.MakeDir("f/zdir");
    tree.MakeFifo("f/pipe.dll");
    tree.Symlink(tree.Path("f/a.dll"), "f/link.dll");
    // Its target is never made, so following the link fails.
    tree.Symlink(tree.Path("missing"), "f/dangling.dll");
    tree.Symlink(tree.Path("f/zdir"), "f/dirlink");
  }

  // Keeps the order of the list, so comparing the names also checks the sorting.
  static std::vector<std::string> Names(const std::vector<FindData>& list) {
    std::vector<std::string> names;
    for (const FindData& e : list) names.push_back(ToUtf8(e.cFileName));
    return names;
  }
  // A missing name fails the test here and gives 0, so callers need no check of their own.
  static std::uint32_t AttributesOf(const std::vector<FindData>& list, std::u16string_view name) {
    for (const FindData& e : list)
      if (e.cFileName == name) return e.dwFileAttributes;
    ADD_FAILURE() << "not listed: " << ToUtf8(name);
    return 0;
  }

  TempTree tree;
};

using NameList = std::vector<std::string>;

TEST_F(PlatformOsFindFiles, FilesOnly_SortedWithoutHiddenFoldersPipesOrDanglingLinks) {
  // link.dll is listed because it leads to a regular file.
  EXPECT_EQ(Names(FindFiles(tree.U16("f/*.dll"), false)), (NameList{"a.dll", "b.dll", "link.dll"}));
  EXPECT_EQ(Names(FindFiles(tree.U16("f/*.*"), false)), (NameList{"a.dll", "b.dll", "c.txt", "link.dll"}));
}

TEST_F(PlatformOsFindFiles, WithDirectories_AddsFoldersAndLinkedFoldersWithTheirBits) {
  auto all = FindFiles(tree.U16("f/*.*"), true);
  // Hidden folders stay out even when folders are asked for, so .git is missing.
  EXPECT_EQ(Names(all), (NameList{"a.dll", "b.dll", "c.txt", "dirlink", "link.dll", "sub.dll", "zdir"}));
  EXPECT_EQ(AttributesOf(all, u"a.dll"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(AttributesOf(all, u"zdir"), FILE_ATTRIBUTE_DIRECTORY);
  // The folder bit comes from the link's target and the other bit from the link itself. A link to
  // a file has only the latter, without the normal bit.
  EXPECT_EQ(AttributesOf(all, u"dirlink"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(AttributesOf(all, u"link.dll"), FILE_ATTRIBUTE_REPARSE_POINT);
  // The pattern applies to folders too.
  EXPECT_EQ(Names(FindFiles(tree.U16("f/*.dll"), true)), (NameList{"a.dll", "b.dll", "link.dll", "sub.dll"}));
}

TEST_F(PlatformOsFindFiles, ExactName_FindsOnlyAListedFile) {
  EXPECT_EQ(Names(FindFiles(tree.U16("f/a.dll"), false)), (NameList{"a.dll"}));
  // The last two name a folder that does not exist and a file used as a folder; both give an empty
  // list and do not raise.
  for (const char* absent : {"f/.hidden.dll", "f/pipe.dll", "f/sub.dll", "f/dangling.dll", "f/none.dll",
                             "nofolder/a.dll", "f/a.dll/x"})
    EXPECT_TRUE(FindFiles(tree.U16(absent), false).empty()) << absent;
}

TEST_F(PlatformOsFindFiles, WithoutAFolder_ListsTheCurrentFolder) {
  std::filesystem::path previous = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is put back before the result is
  // checked.
  std::filesystem::current_path(tree.Path("f"));
  auto names = Names(FindFiles(u"*.txt", false));
  std::filesystem::current_path(previous);
  EXPECT_EQ(names, (NameList{"c.txt"}));
}

TEST_F(PlatformOsFindFiles, OnePassListing_EqualsTheTwoListingsItReplaces) {
  for (const char16_t* pattern : {u"*.dll", u"a.dll", u"*.*", u"none"}) {
    // The pattern applies to the files only. With "none" the file list is empty, yet the folders
    // are still dirlink, sub.dll and zdir.
    FolderListing listing = ListFolder(tree.U16("f/"), pattern);
    EXPECT_EQ(Names(listing.files), Names(FindFiles(tree.U16("f/") + pattern, false))) << ToUtf8(pattern);
    std::vector<FindData> folders;
    for (FindData& e : FindFiles(tree.U16("f/*.*"), true))
      if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) folders.push_back(e);
    EXPECT_EQ(Names(listing.folders), Names(folders));
    EXPECT_EQ(AttributesOf(listing.folders, u"dirlink"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  }
}

TEST_F(PlatformOsFindFiles, UnreadableFolder_RaisesWithTheFolderNamed) {
  tree.Symlink("loop", "loop");  // a link to itself cannot be opened
  try {
    (void)ListFolder(tree.U16("loop"), u"*");
    // Reached only if nothing was raised.
    FAIL() << "listing a looping link should raise";
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.Number(), HRESULT_FROM_WIN32(1921));  // ERROR_CANT_RESOLVE_FILENAME
    EXPECT_NE(e.Description().find(tree.U16("loop")), std::u16string::npos) << ToUtf8(e.Description());
  }
  // The same failure must come through FindFiles, not an empty list that looks like a folder
  // without matches.
  EXPECT_THROW((void)FindFiles(tree.U16("loop/*"), false), RaisedError);
}

TEST(PlatformOsFinalPathName, ResolvesLinksAndDots) {
  TempTree tree;
  tree.WriteFile("real/file");
  tree.Symlink(tree.Path("real"), "alias");
  // The path goes through the link, back up to the root of the tree and through the link again,
  // and the result names neither the link nor the dots.
  EXPECT_EQ(GetFinalPathName(tree.U16("alias/../alias/file")), tree.U16("real/file"));
  // A missing file and an empty path both give an empty string instead of raising.
  EXPECT_EQ(GetFinalPathName(tree.U16("alias/none")), u"");
  EXPECT_EQ(GetFinalPathName(u""), u"");
}

}  // namespace
}  // namespace tessoma
