// tessoma-cli regfree, run from a copy placed with its libraries in a fresh folder tree.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/platform/os/temp_tree.h"
#include "tests/regfree/regfree_test_support.h"
#include "tests/support/RunProgram.h"

namespace tessoma {
namespace {

using testing::kDirectCOMLibrary;
using testing::kSampleLibrary;
using testing::TempTree;



using CliResult = testing::ProgramResult;

// Started in the tree's root, where no library lies: nothing may be found through it.
CliResult RunCli(const TempTree& tree, const std::filesystem::path& program, const std::vector<std::string>& args) {
  return testing::RunProgram(program, args, tree.Root());
}

struct CliCase {
  const char* label;
  std::vector<const char*> samples;  // copies of the sample; the program is bin/tessoma-cli
  bool withDirectCOM;                // bin/DirectCOM.dll
  std::vector<std::string> args;     // "{root}" and "{bin}" stand for those folders
  int status;
  std::string out;
  std::string err;  // exact, or for a usage error only that it is not empty ("?")
};
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.label; }

class RegFreeCli : public ::testing::TestWithParam<CliCase> {};

TEST_P(RegFreeCli, PrintsTheClassNameOrTheRaisedError) {
  const CliCase& c = GetParam();
  TempTree tree;
  auto program = tree.CopyFile(TESSOMA_CLI_PROGRAM, "bin/tessoma-cli");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  if (c.withDirectCOM) tree.CopyFile(kDirectCOMLibrary, "bin/DirectCOM.dll");
  for (const char* rel : c.samples) tree.CopyFile(kSampleLibrary, rel);
  tree.MakeDir("root");
  // The tree's own root holds copies too: they must never be reached from the current folder.
  tree.CopyFile(kSampleLibrary, "TessomaSample.dll");
  tree.CopyFile(kDirectCOMLibrary, "DirectCOM.dll");

  auto expand = [&](std::string text) {
    for (auto [key, rel] : {std::pair{"{root}", "root"}, std::pair{"{bin}", "bin"}})
      if (auto at = text.find(key); at != std::string::npos) text.replace(at, std::string_view(key).size(), tree.Path(rel).string());
    return text;
  };
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(expand(a));

  CliResult r = RunCli(tree, program, args);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.out, c.out);
  if (c.err == "?") EXPECT_FALSE(r.err.empty());
  else EXPECT_EQ(r.err, expand(c.err));
}

const std::string kPrefix = "tessoma-cli regfree: error 80040000 ";

INSTANTIATE_TEST_SUITE_P(
    Cases, RegFreeCli,
    ::testing::Values(
        CliCase{"BesideTheProgram", {"bin/TessomaSample.dll"}, true,
                {"regfree", "TessomaSample.dll", "SampleClass"}, 0, "SampleClass\n", ""},
        CliCase{"BareNameSecondClass", {"bin/TessomaSample.dll"}, true,
                {"regfree", "TessomaSample", "SecondClass"}, 0, "SecondClass\n", ""},
        CliCase{"BinSubfolder", {"bin/plugins/TessomaSample.dll"}, true,
                {"regfree", "TessomaSample.dll", "SampleClass", "--bin", "plugins"}, 0, "SampleClass\n", ""},
        CliCase{"OnlyDeepUnderRoot", {"root/a/b/c/TessomaSample.dll"}, true,
                {"regfree", "TessomaSample.dll", "SampleClass", "--root", "{root}"}, 0, "SampleClass\n", ""},
        CliCase{"DirectCOMNowhere", {"bin/TessomaSample.dll"}, false,
                {"regfree", "TessomaSample.dll", "SampleClass", "--root", "{root}"}, 1, "",
                kPrefix + "(.GetInstance): DirectCOM.dll文件未找到\n"},
        CliCase{"UnknownClass", {"bin/TessomaSample.dll"}, true, {"regfree", "TessomaSample.dll", "NoSuchClass"}, 1,
                "", kPrefix + "(.GetInstance): class NoSuchClass not found in {bin}/TessomaSample.dll\n"},
        CliCase{"LibraryNowhere", {}, true, {"regfree", "TessomaSample.dll", "SampleClass", "--root", "{root}"}, 1,
                "", kPrefix + "(" + ToUtf8(DefaultErrorSource()) + "): 参数不能为空\n"},
        CliCase{"MissingClass", {}, true, {"regfree", "TessomaSample.dll"}, 2, "", "?"},
        CliCase{"UnknownOption", {}, true, {"regfree", "TessomaSample.dll", "SampleClass", "--nope"}, 2, "", "?"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tessoma
