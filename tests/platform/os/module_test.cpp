/*
 * Exercises the Win32-style module calls on Linux: asking for a module's file name, loading shared
 * libraries by path or bare name, and looking up exports. The file name tests share a fixture that
 * clears the program path override after each test. The loader tests build real files, links,
 * folders and pipes in a TempTree and judge a load by its handle and by the last error. That error
 * belongs to the latest call, so each check of it comes before the next platform call.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/com/text.h"
#include "platform/os.h"
#include "tests/platform/os/temp_tree.h"

namespace tessoma {
namespace {

using testing::TempTree;

class ProgramPathSeam : public ::testing::Test {
 protected:
  // NullModule_IsTheRunningProgram compares with the real executable, so an override left behind
  // by another test would make the result depend on test order.
  void TearDown() override { SetProgramPathForTesting(std::nullopt); }
};
using PlatformOsModuleFileName = ProgramPathSeam;

TEST_F(PlatformOsModuleFileName, NullModule_IsTheRunningProgram) {
  char16_t buffer[MAX_PATH];
  std::uint32_t n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  // canonical follows the /proc/self/exe link, so the expected text is the executable's real path.
  std::u16string expected = FromUtf8(std::filesystem::canonical("/proc/self/exe").string());
  ASSERT_LT(expected.size(), MAX_PATH);
  // Building the string from n units shows that the returned count leaves out the terminator,
  // which the next check looks for at index n.
  EXPECT_EQ(std::u16string(buffer, n), expected);
  EXPECT_EQ(buffer[n], u'\0');
  EXPECT_EQ(GetProgramPath(), expected);
}

TEST_F(PlatformOsModuleFileName, ShortBuffer_CutsToSizeLessOneAndAnswersSize) {
  SetProgramPathForTesting(u"/opt/app/prog");  // 13 units
  struct Case {
    std::uint32_t nSize;
    std::uint32_t result;
    std::u16string text;
    std::uint32_t lastError;
  };
  // With size 14 the 13 units and the terminator just fit. With size 13 only 12 units fit before
  // the terminator, and the result is the size, again 13. The count is the same in both cases, so
  // only the last error tells a whole path from a cut one.
  const Case cases[] = {
      {14, 13, u"/opt/app/prog", ERROR_SUCCESS},
      {13, 13, u"/opt/app/pro", ERROR_INSUFFICIENT_BUFFER},
      {5, 5, u"/opt", ERROR_INSUFFICIENT_BUFFER},
      {1, 1, u"", ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    char16_t buffer[32];
    // The filler makes a write past nSize visible: the largest size is 14, so buffer[14] is still
    // inside the 32 units and must keep its '#'.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    std::uint32_t n = GetModuleFileNameW(nullptr, buffer, c.nSize);
    EXPECT_EQ(n, c.result) << "size " << c.nSize;
    EXPECT_EQ(std::u16string(buffer), c.text) << "size " << c.nSize;
    EXPECT_EQ(GetLastError(), c.lastError) << "size " << c.nSize;
    EXPECT_EQ(buffer[c.nSize], u'#') << "wrote past the buffer, size " << c.nSize;
  }
  EXPECT_EQ(GetModuleFileNameW(nullptr, nullptr, 0), 0u);
}

TEST_F(PlatformOsModuleFileName, ProgramPathLongerThanMaxPath_IsReadWhole) {
  // The path is 1 + 600 + 5 = 606 units, well over MAX_PATH, so a fixed buffer of that size inside
  // GetProgramPath would cut it.
  std::u16string path = u"/" + std::u16string(600, u'd') + u"/prog";
  SetProgramPathForTesting(path);
  EXPECT_EQ(GetProgramPath(), path);
}

TEST_F(PlatformOsModuleFileName, LoadedLibrary_IsItsResolvedPath) {
  TempTree tree;
  tree.CopyFile(TESSOMA_OS_PROBE_LIBRARY, "libs/probe.so");
  tree.Symlink(tree.Path("libs/probe.so"), "probe-link.so");
  HMODULE h = LoadLibraryW(tree.U16("probe-link.so").c_str());
  ASSERT_NE(h, nullptr);
  char16_t buffer[MAX_PATH];
  std::uint32_t n = GetModuleFileNameW(h, buffer, MAX_PATH);
  // The library was loaded through probe-link.so, but the module answers with the file the link
  // leads to. The plain text comparison works because TempTree resolves its own root.
  EXPECT_EQ(std::u16string(buffer, n), tree.U16("libs/probe.so"));
}

// What LoadLibraryW makes of each kind of entry a path can lead to.
struct LoadCase {
  const char* name;
  const char* entry;  // made in the fixture tree; "-" when nothing is made
  bool loads;
  std::uint32_t lastError;
};
// GoogleTest finds this overload and shows the entry's name in failures instead of the raw bytes
// of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.entry; }

class PlatformOsLoadLibrary : public ::testing::TestWithParam<LoadCase> {};

TEST_P(PlatformOsLoadLibrary, PathLoadsOnlyRegularFiles) {
  const LoadCase& c = GetParam();
  TempTree tree;
  tree.CopyFile(TESSOMA_OS_PROBE_LIBRARY, "lib.so");
  tree.WriteFile("text.so", "plain text");
  tree.MakeDir("folder.so");
  tree.MakeFifo("pipe.so");
  tree.Symlink(tree.Path("lib.so"), "link-to-lib.so");
  tree.Symlink(tree.Path("pipe.so"), "link-to-pipe.so");
  tree.Symlink(tree.Path("folder.so"), "link-to-folder.so");

  // A pipe opened by dlopen would block this test until it times out.
  HMODULE h = LoadLibraryW(tree.U16(c.entry).c_str());
  EXPECT_EQ(h != nullptr, c.loads);
  // Loads that succeed are expected to leave ERROR_SUCCESS, so an error from an earlier call must
  // not show through.
  EXPECT_EQ(GetLastError(), c.lastError);
  if (h) {
    auto probe = reinterpret_cast<int (*)()>(GetProcAddress(h, "TessomaOsProbe"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe(), 4242);
    EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PlatformOsLoadLibrary,
    ::testing::Values(LoadCase{"RegularLibrary", "lib.so", true, ERROR_SUCCESS},
                      LoadCase{"LinkToLibrary", "link-to-lib.so", true, ERROR_SUCCESS},
                      LoadCase{"Missing", "missing.so", false, ERROR_MOD_NOT_FOUND},
                      LoadCase{"NotALibrary", "text.so", false, ERROR_BAD_EXE_FORMAT},
                      LoadCase{"Folder", "folder.so", false, ERROR_ACCESS_DENIED},
                      LoadCase{"Pipe", "pipe.so", false, ERROR_ACCESS_DENIED},
                      LoadCase{"LinkToPipe", "link-to-pipe.so", false, ERROR_ACCESS_DENIED},
                      LoadCase{"LinkToFolder", "link-to-folder.so", false, ERROR_ACCESS_DENIED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformOsLoadLibrary, SameFileThroughALink_IsTheSameModule) {
  TempTree tree;
  tree.CopyFile(TESSOMA_OS_PROBE_LIBRARY, "lib.so");
  tree.Symlink(tree.Path("lib.so"), "alias.so");
  HMODULE direct = LoadLibraryW(tree.U16("lib.so").c_str());
  HMODULE linked = LoadLibraryW(tree.U16("alias.so").c_str());
  ASSERT_NE(direct, nullptr);
  // Neither handle is freed in between, so both loads refer to one live module and must give equal
  // handles.
  EXPECT_EQ(direct, linked);
}

TEST(PlatformOsLoadLibrary, BareName_UsesTheSystemSearchAndNeverTheCurrentFolder) {
  TempTree tree;
  tree.CopyFile(TESSOMA_OS_PROBE_LIBRARY, "libtessoma_cwd_probe.so");
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(tree.Root());
  HMODULE fromCurrentFolder = LoadLibraryW(u"libtessoma_cwd_probe.so");
  // The error is saved before the folder is put back, and the folder is put back before the tree
  // is deleted, so the process never stays in a removed folder.
  std::uint32_t error = GetLastError();
  std::filesystem::current_path(previous);

  EXPECT_EQ(fromCurrentFolder, nullptr);
  EXPECT_EQ(error, ERROR_MOD_NOT_FOUND);
  // A bare name that the system search does find shows that the null above comes from where the
  // file lies, not from bare names being refused.
  HMODULE system = LoadLibraryW(u"libc.so.6");
  EXPECT_NE(system, nullptr);
  EXPECT_NE(GetProcAddress(system, "getpid"), nullptr);
}

TEST(PlatformOsLoadLibrary, NullOrEmptyName_IsAnInvalidParameter) {
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(LoadLibraryW(u""), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace tessoma
