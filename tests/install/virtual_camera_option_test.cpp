// --virtual-camera: taken out of the arguments, and the plugin folder it puts on GStreamer's
// path, found from the program's location in the installed and in the build layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/dshow.h"
#include "platform/os.h"
#include "platform/os/temp_tree.h"

namespace tessoma {
namespace {

using testing::TempTree;

// One command line before and after the option is taken out; label becomes the case's name in the
// test list.
struct ArgsCase {
  const char* label;
  std::vector<std::string> in;
  std::vector<std::string> out;
  bool given;
};

void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.label; }

// The plugin path belongs to the whole process, so each test starts from the known value
// /elsewhere and the former state is put back afterwards.
class InstallVirtualCameraOption : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("GST_PLUGIN_PATH");
    // Copied into a string because later changes to the environment may invalidate the pointer.
    // The optional keeps an unset variable apart from an empty one, so that TearDown can unset it
    // again.
    if (path) saved_ = path;
    ::setenv("GST_PLUGIN_PATH", "/elsewhere", 1);
  }
  void TearDown() override {
    SetProgramPathForTesting(std::nullopt);
    if (saved_) ::setenv("GST_PLUGIN_PATH", saved_->c_str(), 1);
    else ::unsetenv("GST_PLUGIN_PATH");
  }
  // The variable has to be set when this is called, since a string cannot be built from a null
  // pointer.
  static std::string PluginPath() { return std::getenv("GST_PLUGIN_PATH"); }
  // Runs the option on {"prog", "--virtual-camera"} as if the program were at programPath.
  static void TakeOptionAs(const TempTree& tree, std::string_view programPath) {
    // Puts a file where the program is said to be, so the folders around it in the temporary tree
    // are the ones searched.
    tree.WriteFile(programPath, "a program");
    SetProgramPathForTesting(tree.U16(programPath));
    std::string prog = "prog", option = "--virtual-camera";
    char* argv[] = {prog.data(), option.data(), nullptr};
    int argc = 2;
    // The option counts as taken even when no plugin folder is found; the last test relies on
    // that.
    ASSERT_TRUE(TakeVirtualCameraOption(argc, argv));
  }

  std::optional<std::string> saved_;
};

class InstallVirtualCameraArgs : public InstallVirtualCameraOption,
                                 public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(InstallVirtualCameraArgs, OptionIsTakenOutBeforeTheRest) {
  const ArgsCase& c = GetParam();
  // The argument pointers lead into these strings, so storage must not grow or change once they
  // are collected.
  std::vector<std::string> storage = c.in;
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(storage.size());

  EXPECT_EQ(TakeVirtualCameraOption(argc, argv.data()), c.given);
  ASSERT_EQ(argc, static_cast<int>(c.out.size()));
  for (int i = 0; i < argc; ++i) EXPECT_EQ(argv[i], c.out[i]) << i;
  // The list has to stay null-terminated after it shrinks. In the case Twice the count falls from
  // 3 to 1, so argv[1] must be null.
  EXPECT_EQ(argv[argc], nullptr);
  // With the option given, the path depends on where the test program itself lies, so it is
  // checked just for the cases without it.
  if (!c.given) {
    EXPECT_EQ(PluginPath(), "/elsewhere");
  }
}

// A lone -- ends the options, so what follows it stays in place. The first argument is the
// program's name and is left alone even if it looks like the option.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallVirtualCameraArgs,
    ::testing::Values(
        ArgsCase{"NotGiven", {"p", "devices"}, {"p", "devices"}, false},
        ArgsCase{"First", {"p", "--virtual-camera", "devices"}, {"p", "devices"}, true},
        ArgsCase{"AfterTheSubcommand", {"p", "snap", "--virtual-camera", "x.jpg"}, {"p", "snap", "x.jpg"}, true},
        ArgsCase{"Twice", {"p", "--virtual-camera", "--virtual-camera"}, {"p"}, true},
        ArgsCase{"AfterOptionsEnd", {"p", "snap", "--", "--virtual-camera"}, {"p", "snap", "--", "--virtual-camera"},
                 false},
        ArgsCase{"ProgramNameIsNoOption", {"--virtual-camera"}, {"--virtual-camera"}, false},
        ArgsCase{"OnlyTheWholeWord", {"p", "--virtual-camera=1", "--virtual"}, {"p", "--virtual-camera=1", "--virtual"},
                 false}),
    [](const auto& info) { return std::string(info.param.label); });

// For a program in usr/bin the folder is usr/lib/tessoma/gst-plugins. It is put in front of the
// existing path, so GStreamer meets it before /elsewhere.
TEST_F(InstallVirtualCameraOption, Installed_PrivateFolderBesideBinGoesFirst) {
  TempTree tree;
  tree.MakeDir("usr/lib/tessoma/gst-plugins");
  tree.MakeDir("usr/gst-plugins");  // a build-tree folder never wins over the installed one
  TakeOptionAs(tree, "usr/bin/tessoma");
  EXPECT_EQ(PluginPath(), tree.Path("usr/lib/tessoma/gst-plugins").string() + ":/elsewhere");
  EXPECT_EQ(GetInstalledLibraryFolder(), tree.U16("usr/lib/tessoma"));
}

TEST_F(InstallVirtualCameraOption, BuildTree_GstPluginsBesideTheProgramsFolder) {
  TempTree tree;
  // There is no lib/tessoma here, so the search falls back to gst-plugins next to bin, and the
  // installed library folder is reported as empty.
  tree.MakeDir("build/gst-plugins");
  TakeOptionAs(tree, "build/bin/tessoma-cli");
  EXPECT_EQ(PluginPath(), tree.Path("build/gst-plugins").string() + ":/elsewhere");
  EXPECT_EQ(GetInstalledLibraryFolder(), u"");
}

// With the variable unset the result must be the folder without a colon, as a colon would leave an
// empty entry behind.
TEST_F(InstallVirtualCameraOption, EmptyPluginPath_BecomesTheFolderAlone) {
  TempTree tree;
  tree.MakeDir("usr/lib/tessoma/gst-plugins");
  ::unsetenv("GST_PLUGIN_PATH");
  TakeOptionAs(tree, "usr/bin/tessoma");
  EXPECT_EQ(PluginPath(), tree.Path("usr/lib/tessoma/gst-plugins").string());
}

TEST_F(InstallVirtualCameraOption, NoPluginFolder_NamesTheMissingFolderAndLeavesThePath) {
  TempTree tree;
  // The name exists but is no directory, so a check for mere existence would wrongly take this for
  // an installation.
  tree.WriteFile("usr/lib/tessoma", "a file, not the folder");
  ::testing::internal::CaptureStderr();
  TakeOptionAs(tree, "usr/bin/tessoma");
  std::string err = ::testing::internal::GetCapturedStderr();
  // The message shows the build layout's folder as it was put together from the program's folder,
  // with the .. still in it.
  EXPECT_NE(err.find(tree.Path("usr/bin").string() + "/../gst-plugins"), std::string::npos) << err;
  EXPECT_NE(err.find("missing"), std::string::npos) << err;
  EXPECT_EQ(PluginPath(), "/elsewhere");
  EXPECT_EQ(GetInstalledLibraryFolder(), u"");
}

}  // namespace
}  // namespace tessoma
