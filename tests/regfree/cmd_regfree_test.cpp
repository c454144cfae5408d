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

extern char** environ;

namespace tessoma {
namespace {

using testing::kDirectCOMLibrary;
using testing::kSampleLibrary;
using testing::TempTree;

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

CliResult RunCli(const TempTree& tree, const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto outPath = tree.Path("stdout.txt");
  auto errPath = tree.Path("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Started in the tree's root, where no library lies: nothing may be found through it.
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(tree.Root());
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  std::filesystem::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  CliResult result;
  if (spawned != 0) return result;
  int wait = 0;
  waitpid(pid, &wait, 0);
  result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  result.out = ReadAll(outPath);
  result.err = ReadAll(errPath);
  return result;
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
