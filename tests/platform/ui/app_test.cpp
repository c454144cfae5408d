/*
 * Checks date formatting, the clock, the program's folder and title, and the rule of one
 * application per process. App, the clock and the application are shared by the tests of a
 * process, so overrides are held in scoped objects and the title is set back by hand. One test
 * starts the program again from another folder, with a filter that picks a single test by name.
 * The program file must therefore be called ui_test, and that test's name must match the filter.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/com/error.h"
#include "platform/com/text.h"
#include "platform/ui.h"
#include "platform/ui/qt/program_folder.h"
#include "platform/ui/testing.h"

namespace tessoma {
namespace {

struct FormatCase {
  std::string name;
  DateTime value;
  std::u16string pattern;
  std::u16string expected;
  // Names the case in test listings.
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, WritesTheDateAndTimeCodes) {
  const FormatCase& c = GetParam();
  // Both sides are turned into UTF-8 so that a failure prints readable text.
  EXPECT_EQ(ToUtf8(Format(c.value, c.pattern)), ToUtf8(c.expected));
}

// In "mm:ss dd.mm.yy" the first mm stands before seconds and gives the minute 08, the second gives
// July as 07. The code n is the minute wherever it stands. For 1 March the day of the year is 31 +
// 29 + 1 = 61 in 2020 and 31 + 28 + 1 = 60 in 2021.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatTest,
    ::testing::Values(
        // The snapshot name: the second mm, after hh, is the minute.
        FormatCase{"Snapshot", {2015, 3, 20, 14, 30, 5}, u"yyyymmdd_hhmmss", u"20150320_143005"},
        FormatCase{"SnapshotPadsEveryField", {2015, 1, 2, 3, 4, 5}, u"yyyymmdd_hhmmss", u"20150102_030405"},
        FormatCase{"LastSecondOfTheCentury", {1999, 12, 31, 23, 59, 59}, u"yyyymmdd_hhmmss", u"19991231_235959"},
        FormatCase{"Midnight", {2000, 1, 1, 0, 0, 0}, u"yyyymmdd_hhmmss", u"20000101_000000"},
        // mm is the minute before a second code too, and the month everywhere else.
        FormatCase{"MinuteBeforeSeconds", {2021, 7, 4, 9, 8, 6}, u"mm:ss dd.mm.yy", u"08:06 04.07.21"},
        FormatCase{"OneLetterCodes", {2021, 7, 4, 9, 8, 6}, u"d/m/yyyy h:n:s", u"4/7/2021 9:8:6"},
        FormatCase{"UpperCaseCodes", {2021, 7, 4, 9, 8, 6}, u"YYYY-MM-DD HH:NN", u"2021-07-04 09:08"},
        // Day of the year counts 29 February in leap years only.
        FormatCase{"DayOfLeapYear", {2020, 3, 1, 0, 0, 0}, u"y", u"61"},
        FormatCase{"DayOfCommonYear", {2021, 3, 1, 0, 0, 0}, u"y", u"60"},
        // Literals: escaped letters, quoted text, other characters as they are.
        FormatCase{"Literals", {2021, 7, 4, 9, 8, 6}, u"\\d\\a\\y dd \"at\" hh时", u"day 04 at 09时"}));

TEST(NowTest, IsTheLocalTimeOrTheFixedClock) {
  // Now() is bracketed by two clock readings. Both bounds are inclusive, as all three may fall in
  // the same second.
  const std::time_t before = std::time(nullptr);
  const DateTime now = Now();
  const std::time_t after = std::time(nullptr);
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, while DateTime holds the full year and
  // months from 1.
  tm.tm_year = now.Year - 1900;
  tm.tm_mon = now.Month - 1;
  tm.tm_mday = now.Day;
  tm.tm_hour = now.Hour;
  tm.tm_min = now.Minute;
  tm.tm_sec = now.Second;
  // A negative value makes mktime work out itself whether daylight saving time applies.
  tm.tm_isdst = -1;
  const std::time_t back = std::mktime(&tm);
  EXPECT_GE(back, before);
  EXPECT_LE(back, after);

  {
    ScopedClockForTesting fixed({2015, 3, 20, 14, 30, 5});
    EXPECT_EQ(ToUtf8(Format(Now(), u"yyyymmdd_hhmmss")), "20150320_143005");
  }
  // The fixed clock must end with its scope.
  EXPECT_NE(Now(), (DateTime{2015, 3, 20, 14, 30, 5}));
}

TEST(AppTest, FolderOfProgramFileKeepsOnlyTheRootSeparator) {
  EXPECT_EQ(ToUtf8(FolderOfProgramFile(u"/usr/lib/tessoma/tessoma")), "/usr/lib/tessoma");
  // Cutting at the last slash would leave nothing here, so the root keeps its separator.
  EXPECT_EQ(ToUtf8(FolderOfProgramFile(u"/tessoma")), "/");
  EXPECT_EQ(ToUtf8(FolderOfProgramFile(u"/照相/程序")), "/照相");
}

TEST(AppTest, PathIsTheFolderOfTheRunningProgram) {
  const std::filesystem::path folder(ToUtf8(App.Path()));
  // equivalent compares the files themselves and not their paths, so it also holds when the
  // program runs through a hard link.
  EXPECT_TRUE(std::filesystem::equivalent(folder / "ui_test", "/proc/self/exe"));
  EXPECT_NE(ToUtf8(App.Path()).back(), '/');
  {
    ScopedAppPathForTesting root(u"/");
    // The root is the one folder that ends in a separator, so joining with another gives two.
    EXPECT_EQ(ToUtf8(App.Path() + u"/" + u"x.jpg"), "//x.jpg");
  }
  EXPECT_EQ(std::filesystem::path(ToUtf8(App.Path())), folder);
}

// The same check, run from a folder whose name is not UTF-8: the folder's bytes survive from
// the program's path to the file system.
TEST(AppTest, PathKeepsTheBytesOfAFolderNamedInOtherBytes) {
  namespace fs = std::filesystem;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessoma-app-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // Neither byte is valid UTF-8 here: E9 would need continuation bytes after it, and FF never
  // occurs.
  const fs::path folder = fs::path(pattern) / "caf\xE9-\xFF";
  fs::create_directories(folder);
  std::error_code linked;
  // A symbolic link would not do, as /proc/self/exe would then lead back to the original folder.
  // Hard links cannot cross file systems, hence the copy when linking fails.
  fs::create_hard_link(fs::read_symlink("/proc/self/exe"), folder / "ui_test", linked);
  if (linked) fs::copy_file("/proc/self/exe", folder / "ui_test");
  // The quotes keep the shell from interpreting the path. The filter leaves this test out, so the
  // child does not start further children.
  const std::string command = "'" + (folder / "ui_test").string() +
                              "' --gtest_filter=AppTest.PathIsTheFolderOfTheRunningProgram >/dev/null 2>&1";
  // The child's output is discarded, so the message gives the command to run by hand.
  EXPECT_EQ(std::system(command.c_str()), 0) << "App.Path() from " << command;
  fs::remove_all(pattern);
}

TEST(AppTest, ASecondApplicationIsRefused) {
  // An application has to exist before a second can be refused.
  ApplicationForTesting();
  int argc = 1;
  char name[] = "second";
  char* argv[] = {name, nullptr};
  try {
    Application second(argc, argv);
    ADD_FAILURE() << "a second application was made";
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.Number(), err::kInvalidCall);
  }
  // The failed constructor must not have unregistered the first application.
  EXPECT_TRUE(Application::Exists());
}

TEST(AppTest, TitleStartsAsTheProgramNameAndCanBeSet) {
  EXPECT_EQ(ToUtf8(App.Title()), "Tessoma");
  App.SetTitle(u"照相");
  EXPECT_EQ(ToUtf8(App.Title()), "照相");
  // The title outlives the test, and the first check above expects the starting one.
  App.SetTitle(u"Tessoma");
}

}  // namespace
}  // namespace tessoma
