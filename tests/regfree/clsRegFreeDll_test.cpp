/*
 * Exercises clsRegFreeDll end to end: tests lay out real copies of a sample library and of
 * DirectCOM in a temporary tree, ask a loader for an object, then check by path which copies got
 * loaded. The fixture sets a pretend program path and points AppPath at a separate folder, so a
 * hit beside the program can be told from one found by the tree search. Files must be in place
 * before the call under test, because the loader looks at the disk during it. Decoy copies matter
 * as much as the expected one, since they show the order of places. Failure tests compare the
 * raised number, source and description, and several also check that nothing was loaded on the
 * way.
 */
#include "regfree/clsRegFreeDll.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "regfree/regfree_config.h"
#include "tests/platform/os/temp_tree.h"
#include "tests/regfree/regfree_test_support.h"

namespace tessoma {
namespace {

using testing::ClassNameOf;
using testing::ErrorOf;
using testing::IsLoaded;
using testing::kDirectCOMLibrary;
using testing::kSampleLibrary;
using testing::TempTree;

// The running program seems to be exe/tessoma; AppPath is root/. Both folders start empty.
class RegFreeFixture : public ::testing::Test {
 protected:
  // Just the folder exe/ is created, not a file exe/tessoma: the loader needs the path for its
  // folder part. The path is set before a test builds its loader, because a new clsRegFreeDll
  // takes its first AppPath from it.
  void SetUp() override {
    tree.MakeDir("exe");
    tree.MakeDir("root");
    SetProgramPathForTesting(tree.U16("exe/tessoma"));
  }
  // The path override is set through a free function and outlives the fixture, so it is cleared
  // here; otherwise the next test in the process could start with a path into this test's tree.
  void TearDown() override { SetProgramPathForTesting(std::nullopt); }

  // Returns the full path of the copy, which tests keep for IsLoaded. The same library is copied
  // to several places, so the path is what tells one copy from another.
  std::filesystem::path PutDirectCOM(std::string_view rel) { return tree.CopyFile(kDirectCOMLibrary, rel); }
  std::filesystem::path PutSample(std::string_view rel) { return tree.CopyFile(kSampleLibrary, rel); }
  // Replaces the AppPath that the constructor took from the program path. Left alone it would be
  // exe/, and the program folder and the search root would coincide.
  std::unique_ptr<clsRegFreeDll> MakeLoader() {
    auto loader = std::make_unique<clsRegFreeDll>();
    loader->AppPath(tree.U16("root"));
    return loader;
  }
  // Turns tree-relative names into full paths in the order given. Tests compare the result with a
  // whole vector, so the order of the hits is checked along with the hits themselves.
  std::vector<std::u16string> Paths(std::initializer_list<const char*> rels) const {
    std::vector<std::u16string> out;
    for (const char* rel : rels) out.push_back(tree.U16(rel));
    return out;
  }

  // GoogleTest builds a new fixture object for each test and each parameter value, so no case
  // shares this object with another.
  TempTree tree;
};

// --- Which file a library name leads to ------------------------------------------------------

struct NameCase {
  const char* label;
  std::u16string name;
  // Passed as the third argument of GetRegFreeObject: a folder below the program's own, or empty
  // for the program folder itself.
  std::u16string relBin;
  std::vector<const char*> samples;  // copies of the sample placed in the tree
  const char* expected;              // the copy that must be loaded
};
// GoogleTest finds this by argument-dependent lookup and prints the label in failure messages, so
// it has to stay in the namespace of NameCase. Without it the parameter would be shown as raw
// bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class RegFreeNames : public RegFreeFixture, public ::testing::WithParamInterface<NameCase> {};

// The class name is padded with spaces in each case, so these cases also check that it is trimmed
// before DirectCOM is asked for the class.
TEST_P(RegFreeNames, NameLeadsToTheExpectedCopy) {
  const NameCase& c = GetParam();
  PutDirectCOM("exe/DirectCOM.dll");
  for (const char* rel : c.samples) PutSample(rel);

  ComPtr<IUnknown> object = MakeLoader()->GetRegFreeObject(c.name, u"  SampleClass ", c.relBin);

  ASSERT_TRUE(object);
  EXPECT_EQ(ClassNameOf(object), u"SampleClass");
  // Checks the decoys too: a copy that was loaded in passing fails the test even when the right
  // object came back. Wrapping one side in string_view compares the text; two const char* would
  // compare addresses.
  for (const char* rel : c.samples)
    EXPECT_EQ(IsLoaded(tree.Path(rel)), std::string_view(rel) == c.expected) << rel;
}

// The ending is tested on the name as given, before trimming. "TessomaSample.dll " ends in a
// space, so it counts as having no ending: it is trimmed, gets ".dll" added and leads to
// TessomaSample.dll.dll, although TessomaSample.dll lies beside it. With a bin subfolder given,
// the program folder itself is not a fallback: "plugins" without a copy goes straight to the tree
// under AppPath. Labels become test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegFreeNames,
    ::testing::Values(
        NameCase{"BareNameGetsDll", u"TessomaSample", u"", {"exe/TessomaSample.dll"}, "exe/TessomaSample.dll"},
        NameCase{"BareNameIsTrimmedFirst", u"  TessomaSample ", u"", {"exe/TessomaSample.dll"},
                 "exe/TessomaSample.dll"},
        NameCase{"DllEndingInAnyCaseIsKept", u"TessomaSample.DLL", u"",
                 {"exe/TessomaSample.DLL", "exe/TessomaSample.DLL.dll"}, "exe/TessomaSample.DLL"},
        NameCase{"OcxEndingInAnyCaseIsKept", u"Sample.oCx", u"", {"exe/Sample.oCx", "exe/Sample.oCx.dll"},
                 "exe/Sample.oCx"},
        NameCase{"DllThenSpaceGetsASecondDll", u"TessomaSample.dll ", u"",
                 {"exe/TessomaSample.dll", "exe/TessomaSample.dll.dll"}, "exe/TessomaSample.dll.dll"},
        // Kept untrimmed, " TessomaSample.dll" is not beside the program; the tree search trims.
        NameCase{"DllNameIsNotTrimmedForTheProgramFolder", u" TessomaSample.dll", u"",
                 {"exe/TessomaSample.dll", "root/deep/TessomaSample.dll"}, "root/deep/TessomaSample.dll"},
        NameCase{"BinSubfolderIsTrimmedAndPreferred", u"TessomaSample", u" plugins ",
                 {"exe/TessomaSample.dll", "exe/plugins/TessomaSample.dll"}, "exe/plugins/TessomaSample.dll"},
        NameCase{"BinSubfolderMayHoldDotsInItsNames", u"TessomaSample", u"./v1..2/x.",
                 {"exe/TessomaSample.dll", "exe/v1..2/x./TessomaSample.dll"}, "exe/v1..2/x./TessomaSample.dll"},
        NameCase{"MissingFromBinSubfolderFallsBackToTheTree", u"TessomaSample", u"plugins",
                 {"exe/TessomaSample.dll", "root/x/TessomaSample.dll"}, "root/x/TessomaSample.dll"},
        NameCase{"NotBesideTheProgramIsFoundDeepUnderAppPath", u"TessomaSample.dll", u"",
                 {"root/a/b/c/TessomaSample.dll"}, "root/a/b/c/TessomaSample.dll"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- The tree search ---------------------------------------------------------------------------

struct TreeCase {
  const char* label;
  std::vector<const char*> files;
  const char* expected;  // "" when nothing is found
};
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.label; }

class RegFreeTreeSearch : public RegFreeFixture, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(RegFreeTreeSearch, ReturnsTheFirstMatchDepthFirst) {
  const TreeCase& c = GetParam();
  // Nothing is loaded in these cases, so files that merely carry the name will do.
  for (const char* rel : c.files) tree.WriteFile(rel);
  // An empty expectation must stay an empty string; passing it through tree.U16 would give a path
  // inside the tree instead of "nothing found".
  std::u16string expected = *c.expected ? tree.U16(c.expected) : u"";
  auto loader = MakeLoader();
  // The name is trimmed before matching, and the next call adds a slash to the root. Both must
  // give exactly the same path, so a trailing slash may not show up doubled in the result.
  // Converting to UTF-8 keeps failure messages readable.
  EXPECT_EQ(ToUtf8(loader->FindFileInTreeForTesting(tree.U16("root"), u"  x.dll ")), ToUtf8(expected));
  EXPECT_EQ(ToUtf8(loader->FindFileInTreeForTesting(tree.U16("root") + u"/", u"x.dll")), ToUtf8(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegFreeTreeSearch,
    ::testing::Values(TreeCase{"DepthBeforeBreadth", {"root/b/x.dll", "root/a/deep/er/x.dll"}, "root/a/deep/er/x.dll"},
                      TreeCase{"SubfoldersInNameOrder", {"root/c/x.dll", "root/b/x.dll", "root/d/x.dll"}, "root/b/x.dll"},
                      TreeCase{"OwnFilesBeforeSubfolders", {"root/a/x.dll", "root/x.dll"}, "root/x.dll"},
                      TreeCase{"DotFoldersAreSkipped", {"root/.cache/x.dll", "root/z/x.dll"}, "root/z/x.dll"},
                      TreeCase{"OnlyInADotFolder", {"root/.git/objects/x.dll"}, ""},
                      TreeCase{"FoldersDoNotMatch", {"root/x.dll/inner.txt"}, ""},
                      TreeCase{"NoMatch", {"root/a/y.dll"}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegFreeFixture, StopAfterFirst_SkipsBelowAMatchButStillSearchesItsSiblings) {
  for (const char* rel : {"root/a/1.dll", "root/a/2.dll", "root/a/sub/3.dll", "root/a/sub/note.txt", "root/b/4.dll",
                          "root/b/sub/5.dll", "root/c/sub/6.dll"})
    tree.WriteFile(rel);
  auto loader = MakeLoader();
  // The matched folder's own listing runs to its end; its subfolders are not searched; the
  // sibling folders are, including below c/, which had no match of its own.
  EXPECT_EQ(loader->CollectFilesInTreeForTesting(tree.U16("root"), u"*.dll", true),
            Paths({"root/a/1.dll", "root/a/2.dll", "root/b/4.dll", "root/c/sub/6.dll"}));
  // Without the stop flag the same tree gives all six libraries, each folder's own files ahead of
  // its subfolders: a/sub/3.dll follows a/2.dll but precedes b/4.dll. Reusing the loader also
  // shows that hits of the first call do not leak into the second.
  EXPECT_EQ(loader->CollectFilesInTreeForTesting(tree.U16("root"), u"*.dll", false),
            Paths({"root/a/1.dll", "root/a/2.dll", "root/a/sub/3.dll", "root/b/4.dll", "root/b/sub/5.dll",
                   "root/c/sub/6.dll"}));
}

TEST_F(RegFreeFixture, TreeSearch_NeverFollowsLinksOutOfTheRoot) {
  tree.WriteFile("outside/x.dll");
  tree.WriteFile("outside/dir/y.dll");
  tree.WriteFile("root/in/z.dll");
  tree.Symlink(tree.Path("outside/dir"), "root/out");          // folder out of the root
  tree.Symlink(tree.Path("outside/x.dll"), "root/x.dll");      // file out of the root
  tree.Symlink(tree.Path("root/in/z.dll"), "root/z-link.dll");  // file inside it
  tree.Symlink(tree.Path("root"), "root/loop");                 // folder inside it, circular
  auto loader = MakeLoader();

  EXPECT_EQ(loader->FindFileInTreeForTesting(tree.U16("root"), u"y.dll"), u"");
  EXPECT_EQ(loader->FindFileInTreeForTesting(tree.U16("root"), u"x.dll"), u"");
  // A link to a file inside the root counts as a match and is reported under the link's own path,
  // not its target's.
  EXPECT_EQ(loader->FindFileInTreeForTesting(tree.U16("root"), u"z-link.dll"), tree.U16("root/z-link.dll"));
  // If root/loop were followed, in/z.dll would turn up again as loop/in/z.dll, and so on round the
  // circle. z-link.dll comes first because it lies directly in root, while z.dll is in a
  // subfolder.
  EXPECT_EQ(loader->CollectFilesInTreeForTesting(tree.U16("root"), u"*.dll", false),
            Paths({"root/z-link.dll", "root/in/z.dll"}));
}

// The two matches lie in different folders, so a result or position kept from the first search
// would show up as a wrong answer in the second.
TEST_F(RegFreeFixture, TwoSearchesOnOneObject_EachReturnItsOwnFirstMatch) {
  tree.WriteFile("root/a/TessomaSample.dll");
  tree.WriteFile("root/b/DirectCOM.dll");
  auto loader = MakeLoader();
  EXPECT_EQ(loader->FindFileInTreeForTesting(tree.U16("root"), u"TessomaSample.dll"),
            tree.U16("root/a/TessomaSample.dll"));
  EXPECT_EQ(loader->FindFileInTreeForTesting(tree.U16("root"), u"DirectCOM.dll"), tree.U16("root/b/DirectCOM.dll"));
}

// --- The six places of DirectCOM.dll -----------------------------------------------------------

// The component lies deep under AppPath, so the fifth place (beside it) differs from the others.
constexpr const char* kDirectCOMPlaces[6] = {
    "exe/DirectCOM.dll",        "exe/Bin/DirectCOM.dll",        "exe/RC5Bin/DirectCOM.dll",
    "root/DirectCOM.dll",       "root/deep/comp/DirectCOM.dll", "root/zz/DirectCOM.dll"};

struct PlaceCase {
  int place;        // 1-based
  bool onlyThere;   // otherwise every later place holds a copy too
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << "place " << c.place << (c.onlyThere ? " only" : " onwards"); }

class RegFreeDirectCOMPlaces : public RegFreeFixture, public ::testing::WithParamInterface<PlaceCase> {};

// The "only" variant shows that a place is reached at all; the "onwards" variant shows that it
// wins over the later ones. For place 3 the first puts one copy at 3, the second puts copies at 3,
// 4, 5 and 6, and both expect just 3 to be loaded.
TEST_P(RegFreeDirectCOMPlaces, FirstPlaceHoldingTheLibraryIsTheOneLoaded) {
  const PlaceCase& c = GetParam();
  // The component is not beside the program, so it has to be found by the tree search, which gives
  // place five a folder of its own.
  PutSample("root/deep/comp/TessomaSample.dll");
  for (int k = c.place; k <= (c.onlyThere ? c.place : 6); ++k) PutDirectCOM(kDirectCOMPlaces[k - 1]);

  ComPtr<IUnknown> object = MakeLoader()->GetRegFreeObject(u"TessomaSample", u"SampleClass");

  ASSERT_TRUE(object);
  EXPECT_EQ(ClassNameOf(object), u"SampleClass");
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(IsLoaded(tree.Path(kDirectCOMPlaces[k - 1])), k == c.place) << "place " << k;
}

// Gives two cases per place, twelve in total. For place 6 both variants set up the same single
// copy, as no later place exists.
std::vector<PlaceCase> AllPlaceCases() {
  std::vector<PlaceCase> cases;
  for (int place = 1; place <= 6; ++place)
    for (bool onlyThere : {true, false}) cases.push_back(PlaceCase{place, onlyThere});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Places, RegFreeDirectCOMPlaces, ::testing::ValuesIn(AllPlaceCases()),
                         [](const auto& info) {
                           // Gives names such as Place3Only and Place3Onwards; place and variant
                           // are both needed to keep them unique.
                           return "Place" + std::to_string(info.param.place) +
                                  (info.param.onlyThere ? "Only" : "Onwards");
                         });

// --- Failures ------------------------------------------------------------------------------

TEST_F(RegFreeFixture, LibraryFoundNowhere_RaisesEmptyArgumentWithoutLoadingDirectCOM) {
  // DirectCOM is there to be found, so the error can come only from the missing component. That it
  // stays unloaded shows that the component is looked up first.
  auto directCOM = PutDirectCOM("exe/DirectCOM.dll");
  tree.WriteFile("root/a/Other.dll");
  auto loader = MakeLoader();
  for (const char16_t* name : {u"TessomaSample", u"TessomaSample.dll"}) {
    RaisedError e = ErrorOf([&] { (void)loader->GetRegFreeObject(name, u"SampleClass"); });
    // The constant does not fit a positive 32-bit signed integer; the cast gives -2147221504, the
    // form in which Number() holds it.
    EXPECT_EQ(e.Number(), static_cast<std::int32_t>(0x80040000u));
    EXPECT_EQ(e.Source(), DefaultErrorSource());
    // The text means "argument must not be empty". A library that is not found raises the same
    // error as a blank class name, so callers cannot tell the two apart by it.
    EXPECT_EQ(e.Description(), u"参数不能为空");
  }
  EXPECT_FALSE(IsLoaded(directCOM));
}

// A name with a folder part or a wildcard, and a bin folder that is absolute or steps up, are
// refused as a library found nowhere, before any search: copies where such a name would lead,
// and copies the tree search would find, all stay unloaded.
struct RefusedCase {
  const char* label;
  std::u16string name;
  std::u16string relBin;  // "@" stands for the absolute path of the tree's elsewhere/
  std::vector<const char*> samples;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }

class RegFreeRefusedNames : public RegFreeFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RegFreeRefusedNames, RaiseEmptyArgumentBeforeAnySearch) {
  const RefusedCase& c = GetParam();
  auto directCOM = PutDirectCOM("exe/DirectCOM.dll");
  for (const char* rel : c.samples) PutSample(rel);
  // The cases are built before a fixture and its tree exist, so an absolute path can be filled in
  // only here.
  std::u16string relBin = c.relBin == u"@" ? tree.U16("elsewhere") : c.relBin;

  RaisedError e = ErrorOf([&] { (void)MakeLoader()->GetRegFreeObject(c.name, u"SampleClass", relBin); });

  EXPECT_EQ(e.Number(), static_cast<std::int32_t>(0x80040000u));
  EXPECT_EQ(e.Source(), DefaultErrorSource());
  EXPECT_EQ(e.Description(), u"参数不能为空");
  for (const char* rel : c.samples) EXPECT_FALSE(IsLoaded(tree.Path(rel))) << rel;
  EXPECT_FALSE(IsLoaded(directCOM));
}

// A step up is refused even where it leads back to a harmless place: "plugins/.." amounts to exe/
// itself, which holds a copy, and still raises. The backslash case places a file whose name really
// contains a backslash, an ordinary character on POSIX systems, so a plain lookup beside the
// program would have found it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegFreeRefusedNames,
    ::testing::Values(
        RefusedCase{"NameStepsOutOfTheProgramFolder", u"../elsewhere/TessomaSample", u"",
                    {"elsewhere/TessomaSample.dll"}},
        RefusedCase{"NameWithAFolder", u"sub/TessomaSample.dll", u"", {"exe/sub/TessomaSample.dll"}},
        RefusedCase{"NameWithABackslash", u"sub\\TessomaSample", u"", {"exe/sub\\TessomaSample.dll"}},
        RefusedCase{"NameWithAQuestionMark", u"TessomaSampl?", u"",
                    {"exe/TessomaSample.dll", "root/TessomaSample.dll"}},
        RefusedCase{"NameWithAStar", u" * ", u"", {"exe/TessomaSample.dll", "root/a/TessomaSample.dll"}},
        RefusedCase{"BinFolderStepsUp", u"TessomaSample", u"../elsewhere",
                    {"elsewhere/TessomaSample.dll", "root/TessomaSample.dll"}},
        RefusedCase{"BinFolderStepsUpInside", u"TessomaSample", u" plugins/../../elsewhere ",
                    {"elsewhere/TessomaSample.dll", "root/TessomaSample.dll"}},
        RefusedCase{"BinFolderEndsInAStepUp", u"TessomaSample", u"plugins/..",
                    {"exe/TessomaSample.dll", "root/TessomaSample.dll"}},
        RefusedCase{"BinFolderIsAbsolute", u"TessomaSample", u"@",
                    {"elsewhere/TessomaSample.dll", "root/TessomaSample.dll"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Three spaces trim to nothing and count as an empty class name. The component and DirectCOM are
// both in place, so the class name alone causes the error, and it is raised before DirectCOM is
// loaded.
TEST_F(RegFreeFixture, BlankClassName_RaisesEmptyArgumentWithoutLoadingDirectCOM) {
  auto directCOM = PutDirectCOM("exe/DirectCOM.dll");
  PutSample("exe/TessomaSample.dll");
  RaisedError e = ErrorOf([&] { (void)MakeLoader()->GetRegFreeObject(u"TessomaSample", u"   "); });
  EXPECT_EQ(e.Number(), static_cast<std::int32_t>(0x80040000u));
  EXPECT_EQ(e.Source(), DefaultErrorSource());
  EXPECT_EQ(e.Description(), u"参数不能为空");
  EXPECT_FALSE(IsLoaded(directCOM));
}

TEST_F(RegFreeFixture, DirectCOMInNoPlace_RaisesNotFoundFromGetInstance) {
  PutSample("exe/TessomaSample.dll");
  // Entries of that name that are not regular files are never loaded, and never block.
  tree.MakeFifo("exe/DirectCOM.dll");
  tree.MakeDir("exe/Bin/DirectCOM.dll");
  tree.MakeFifo("pipe");
  // These links are named like the library but lead to a pipe, so the check has to look at the
  // target's type. The copy under root/sub can be reached only by the tree search, which must pass
  // it over too.
  tree.Symlink(tree.Path("pipe"), "exe/RC5Bin/DirectCOM.dll");
  tree.Symlink(tree.Path("pipe"), "root/DirectCOM.dll");
  tree.Symlink(tree.Path("pipe"), "root/sub/DirectCOM.dll");

  RaisedError e = ErrorOf([&] { (void)MakeLoader()->GetRegFreeObject(u"TessomaSample", u"SampleClass"); });
  EXPECT_EQ(e.Number(), static_cast<std::int32_t>(0x80040000u));
  EXPECT_EQ(e.Source(), u".GetInstance");
  EXPECT_EQ(e.Description(), u"DirectCOM.dll文件未找到");
}

TEST_F(RegFreeFixture, NonRegularComponent_IsPassedOverForARealOne) {
  PutDirectCOM("exe/DirectCOM.dll");
  // One pipe blocks the place beside the program and another comes first in the tree search, as a/
  // sorts before b/. Both stages must carry on past a non-regular entry to reach the real library.
  tree.MakeFifo("exe/TessomaSample.dll");
  tree.MakeFifo("root/a/TessomaSample.dll");
  auto real = PutSample("root/b/TessomaSample.dll");
  ComPtr<IUnknown> object = MakeLoader()->GetRegFreeObject(u"TessomaSample", u"SampleClass");
  ASSERT_TRUE(object);
  EXPECT_TRUE(IsLoaded(real));
}

TEST_F(RegFreeFixture, UnknownClass_RaisesTheReasonDirectCOMGives) {
  PutDirectCOM("exe/DirectCOM.dll");
  PutSample("exe/TessomaSample.dll");
  RaisedError e = ErrorOf([&] { (void)MakeLoader()->GetRegFreeObject(u"TessomaSample", u" NoSuchClass "); });
  EXPECT_EQ(e.Number(), static_cast<std::int32_t>(0x80040000u));
  EXPECT_EQ(e.Source(), u".GetInstance");
  // The class name appears trimmed and the component with its full path, so the message also shows
  // which file was asked.
  EXPECT_EQ(e.Description(), u"class NoSuchClass not found in " + tree.U16("exe/TessomaSample.dll"));
}

TEST_F(RegFreeFixture, DirectCOMWithoutGetInstanceEx_RaisesTheBindingFailureFromGetInstance) {
  tree.CopyFile(TESSOMA_DIRECTCOM_WITHOUT_ENTRY, "exe/DirectCOM.dll");
  PutSample("exe/TessomaSample.dll");
  RaisedError e = ErrorOf([&] { (void)MakeLoader()->GetRegFreeObject(u"TessomaSample", u"SampleClass"); });
  EXPECT_EQ(e.Number(), static_cast<std::int32_t>(0x80040000u));
  // Here the default source stands in front of ".GetInstance", while a missing DirectCOM or an
  // unknown class gives ".GetInstance" alone. Code that raises these errors has to keep the two
  // forms apart.
  EXPECT_EQ(e.Source(), DefaultErrorSource() + u".GetInstance");
  EXPECT_EQ(e.Description(), u"Can't find DLL entry point GetInstanceEx in DirectCOM");
}

TEST_F(RegFreeFixture, UnreadableTreeRoot_PassesTheListingFailureUnchanged) {
  PutDirectCOM("exe/DirectCOM.dll");
  // A link that points to itself can never be resolved, which makes listing it fail whatever
  // rights the user running the test has.
  tree.Symlink("loop", "loop");
  auto loader = MakeLoader();
  loader->AppPath(tree.U16("loop"));
  RaisedError e = ErrorOf([&] { (void)loader->GetRegFreeObject(u"TessomaSample", u"SampleClass"); });
  // The listing error keeps its own number instead of becoming 0x80040000, so an unreadable root
  // is not mistaken for a library that was not found.
  EXPECT_EQ(e.Number(), HRESULT_FROM_WIN32(1921));  // ERROR_CANT_RESOLVE_FILENAME
  EXPECT_NE(e.Description().find(u"cannot list"), std::u16string::npos) << ToUtf8(e.Description());
}

// --- Lifecycle -----------------------------------------------------------------------------

TEST_F(RegFreeFixture, SecondCall_DoesNotSearchForDirectCOMAgain) {
  auto directCOM = PutDirectCOM("exe/DirectCOM.dll");
  PutSample("exe/TessomaSample.dll");
  auto loader = MakeLoader();
  ASSERT_TRUE(loader->GetRegFreeObject(u"TessomaSample", u"SampleClass"));

  // On POSIX systems removing the file takes away its name, not the mapped library. The first
  // loader can go on using it, while a new search would find nothing and raise.
  std::filesystem::remove(directCOM);
  ComPtr<IUnknown> second = loader->GetRegFreeObject(u"TessomaSample", u"SecondClass");
  ASSERT_TRUE(second);
  EXPECT_EQ(ClassNameOf(second), u"SecondClass");
  // Each object keeps its own handle, so a new one searches and now finds nothing.
  RaisedError e = ErrorOf([&] { (void)MakeLoader()->GetRegFreeObject(u"TessomaSample", u"SampleClass"); });
  EXPECT_EQ(e.Description(), u"DirectCOM.dll文件未找到");
}

TEST_F(RegFreeFixture, InsideTheDevelopmentHost_AppPathStandsInForTheProgramFolder) {
  // Guards the access to element 0 below; an assertion rather than an expectation, so the test
  // ends here when the list is empty.
  ASSERT_FALSE(kDevelopmentHostExes.empty()) << "no development host configured";
  // The comparison is on the upper-cased name, so the host is recognised in any case.
  std::string host = ToUtf8(ToLower(kDevelopmentHostExes[0]));
  // Overrides the path from SetUp. Both folders get a full set of libraries, so the result depends
  // on which folder is chosen and not on what is missing.
  SetProgramPathForTesting(tree.U16("ide/" + host));
  auto ideSample = PutSample("ide/TessomaSample.dll");
  auto ideDirectCOM = PutDirectCOM("ide/DirectCOM.dll");
  auto projectSample = PutSample("project/TessomaSample.dll");
  auto projectDirectCOM = PutDirectCOM("project/DirectCOM.dll");

  clsRegFreeDll loader;
  loader.AppPath(tree.U16("project"));
  ASSERT_TRUE(loader.GetRegFreeObject(u"TessomaSample", u"SampleClass"));
  EXPECT_TRUE(IsLoaded(projectSample));
  EXPECT_TRUE(IsLoaded(projectDirectCOM));
  EXPECT_FALSE(IsLoaded(ideSample));
  EXPECT_FALSE(IsLoaded(ideDirectCOM));
}

TEST_F(RegFreeFixture, AppPath_StartsAsTheProgramFolderAndIsStoredAsGiven) {
  struct Case {
    std::u16string program;
    std::u16string appPath;
  };
  // The second program lies directly under the file system root: its folder must come out as "/",
  // not as an empty string. Neither path has to exist.
  for (const Case& c : {Case{u"/opt/tessoma/bin/tessoma", u"/opt/tessoma/bin"}, Case{u"/tessoma", u"/"}}) {
    SetProgramPathForTesting(c.program);
    EXPECT_EQ(clsRegFreeDll().AppPath(), c.appPath);
  }
  clsRegFreeDll loader;
  // The relative form and the trailing slash both survive: the setter does not normalise, so code
  // that reads AppPath has to cope with either.
  loader.AppPath(u"relative/folder/");
  EXPECT_EQ(loader.AppPath(), u"relative/folder/");
}

TEST_F(RegFreeFixture, ProgramPathLongerThanMaxPath_StillNamesTheProgramFolder) {
  std::string folder = "exe";
  // Adds five parts of 61 characters, slash included, so the folder has 308 characters even before
  // the tree's own path is put in front. Each name stays at 60, well below the usual limit of 255
  // for a single name.
  for (int i = 0; i < 5; ++i) folder += "/" + std::string(60, static_cast<char>('a' + i));
  ASSERT_GT(tree.U16(folder).size(), MAX_PATH);
  SetProgramPathForTesting(tree.U16(folder + "/tessoma"));
  auto sample = PutSample(folder + "/TessomaSample.dll");
  auto directCOM = PutDirectCOM(folder + "/DirectCOM.dll");

  // The loader and the object are temporaries that are gone after this statement, so the checks
  // below also expect both libraries to stay loaded afterwards.
  ASSERT_TRUE(MakeLoader()->GetRegFreeObject(u"TessomaSample", u"SampleClass"));
  EXPECT_TRUE(IsLoaded(sample));
  EXPECT_TRUE(IsLoaded(directCOM));
}

}  // namespace
}  // namespace tessoma
