// Where photos go: the folder chosen, the program's folder where it can be written, else the
// pictures folder the user's settings name, created when needed.
#include "snapshot/SnapshotFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/com.h"
#include "platform/os.h"
#include "support/ChildProcess.h"
#include "support/ScopedUnprivilegedUser.h"
#include "tests/platform/os/temp_tree.h"

namespace tessoma {
namespace {

namespace fs = std::filesystem;

struct PicturesCase {
  const char* name;
  // No value and an empty string are different cases: the first passes no value for the variable,
  // the second sets it to nothing.
  std::optional<std::string> environment;  // XDG_PICTURES_DIR, "~" for the home folder
  std::optional<std::string> userDirs;     // the line in user-dirs.dirs; none: no file
  std::string expected;                    // "~" for the home folder
};

void PrintTo(const PicturesCase& c, std::ostream* os) { *os << c.name; }

class PicturesFolderTest : public ::testing::TestWithParam<PicturesCase> {};

TEST_P(PicturesFolderTest, FollowsTheEnvironmentThenTheUserDirsFileThenTheDefault) {
  const PicturesCase& c = GetParam();
  testing::TempTree tree;
  const std::string home = tree.MakeDir("home").string();
  const std::string config = tree.MakeDir("config").string();
  // Only a leading "~" is replaced: "~/Bilder" becomes the home path plus "/Bilder", while
  // "/data/photos" and an empty string pass unchanged.
  auto tilde = [&](std::string s) { return s.rfind("~", 0) == 0 ? home + s.substr(1) : s; };
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before PicturesFolder reads it. The comment line on top has to be skipped by the reader.
  if (c.userDirs) std::ofstream(config + "/user-dirs.dirs") << "# written by xdg-user-dirs-update\n" << *c.userDirs << "\n";
  // All three variables are given, so the result does not depend on the settings of the account
  // that runs the test.
  ScopedEnvironment env({{"HOME", home},
                         {"XDG_CONFIG_HOME", config},
                         {"XDG_PICTURES_DIR", c.environment ? std::optional(tilde(*c.environment)) : std::nullopt}});
  EXPECT_EQ(ToUtf8(PicturesFolder()), tilde(c.expected));
}

// Leading spaces before the key are accepted, but an unquoted or relative value is passed over as
// if the line were absent. An empty environment value counts as none, so the file decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, PicturesFolderTest,
    ::testing::Values(
        PicturesCase{"EnvironmentWins", "/data/photos", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/data/photos"},
        PicturesCase{"UserDirsWithHome", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "~/Bilder"},
        PicturesCase{"UserDirsAbsolute", std::nullopt, "  XDG_PICTURES_DIR=\"/srv/pics\"", "/srv/pics"},
        PicturesCase{"UserDirsUnquotedIsIgnored", std::nullopt, "XDG_PICTURES_DIR=$HOME/Bilder", "~/Pictures"},
        PicturesCase{"UserDirsRelativeIsIgnored", std::nullopt, "XDG_PICTURES_DIR=\"Bilder\"", "~/Pictures"},
        PicturesCase{"OtherKeysOnly", std::nullopt, "XDG_MUSIC_DIR=\"$HOME/Musik\"", "~/Pictures"},
        PicturesCase{"NoFile", std::nullopt, std::nullopt, "~/Pictures"},
        PicturesCase{"EmptyEnvironmentFallsThrough", "", "XDG_PICTURES_DIR=\"$HOME/Fotos\"", "~/Fotos"}),
    [](const auto& info) { return std::string(info.param.name); });

class SnapshotFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScopedUnprivilegedUser::MakeEnterable(tree.Root());
    program = tree.MakeDir("bin");
    pictures = tree.MakeDir("pictures");
    // The fallback is pointed into the tree, so no test creates a folder among the user's real
    // pictures. It can only be set once the pictures folder has its path, hence the pointer.
    env = std::make_unique<ScopedEnvironment>(std::vector<std::pair<std::string, std::optional<std::string>>>{
        {"XDG_PICTURES_DIR", pictures.string()}});
  }
  std::u16string U16(const fs::path& p) { return FromUtf8(p.string()); }

  testing::TempTree tree;
  fs::path program, pictures;
  // Declared last and so destroyed first, while the tree and the paths still exist.
  std::unique_ptr<ScopedEnvironment> env;
};

TEST_F(SnapshotFolderTest, WritableProgramFolderIsUsedAndNothingIsCreated) {
  testing::RunUnprivileged({program, pictures}, [&] {
    EXPECT_EQ(SnapshotFolder(U16(program)), U16(program));
    // The fallback folder is made only when it is the answer, not in advance.
    EXPECT_FALSE(fs::exists(pictures / "Tessoma"));
  });
}

TEST_F(SnapshotFolderTest, ReadOnlyProgramFolderSendsPhotosToThePicturesFolderMadeForThem) {
  testing::RunUnprivileged({program, pictures}, [&] {
    // Mode 0555 takes the write permission from everyone, but root ignores it; that is why the
    // body has to run as another user.
    ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
    EXPECT_FALSE(CanWriteInFolder(U16(program))) << "the body runs as a user the folder refuses";
    EXPECT_EQ(SnapshotFolder(U16(program)), U16(pictures / "Tessoma"));
    EXPECT_TRUE(fs::is_directory(pictures / "Tessoma"));
    EXPECT_TRUE(CanWriteInFolder(U16(pictures / "Tessoma")));
    // Testing whether a folder can be written must leave no entry behind, in the refused folder
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator(program), fs::directory_iterator()), 0) << "the probe left a file";
  });
}

TEST_F(SnapshotFolderTest, InstalledProgramFolderIsNeverUsedEvenWhereItCanBeWritten) {
  // <prefix>/bin beside <prefix>/lib/tessoma: the system's programs, writable for root.
  tree.MakeDir("lib/tessoma");
  // Being writable is established first, so that only the lib/tessoma folder beside bin can
  // explain why the program folder is passed over.
  ASSERT_TRUE(CanWriteInFolder(U16(program)));
  EXPECT_EQ(SnapshotFolder(U16(program)), U16(pictures / "Tessoma"));
  EXPECT_EQ(std::distance(fs::directory_iterator(program), fs::directory_iterator()), 0);
}

TEST_F(SnapshotFolderTest, MissingProgramFolderCountsAsNotWritable) {
  // The path is never created, so the answer must be the fallback and not an error.
  EXPECT_EQ(SnapshotFolder(U16(tree.Path("gone"))), U16(pictures / "Tessoma"));
}

TEST_F(SnapshotFolderTest, ChosenFolderWinsAndIsCreatedWithItsParents) {
  const fs::path chosen = tree.Path("chosen/deeper");
  // The program folder is writable and would be taken by itself; the second argument goes before
  // it. Neither "chosen" nor "deeper" exists yet, so both levels have to be made.
  EXPECT_EQ(SnapshotFolder(U16(program), U16(chosen)), U16(chosen));
  EXPECT_TRUE(fs::is_directory(chosen));
  EXPECT_FALSE(fs::exists(pictures / "Tessoma"));
}

TEST_F(SnapshotFolderTest, PicturesFolderThatCannotBeMadeIsStillAnswered) {
  testing::RunUnprivileged({program, pictures}, [&] {
    ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
    // With both folders read-only, the Tessoma subfolder cannot be made. The path is answered all
    // the same, neither empty nor replaced by another folder.
    ASSERT_EQ(::chmod(pictures.c_str(), 0555), 0);
    EXPECT_EQ(SnapshotFolder(U16(program)), U16(pictures / "Tessoma")) << "writing there names the path";
    EXPECT_FALSE(fs::exists(pictures / "Tessoma"));
  });
}

}  // namespace
}  // namespace tessoma
