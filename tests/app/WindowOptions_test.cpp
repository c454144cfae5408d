// The window program's options: each form that works, and each mistake with its message.
#include "app/WindowOptions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/com.h"

namespace tessoma {
namespace {

// One row of the table: the arguments as ParseWindowOptions gets them, without a program name, and
// the outcome. Fields of expected that a row does not name keep the defaults of WindowOptions, so
// each row also checks that the other options stay untouched.
struct OptionsCase {
  const char* name;
  std::vector<std::string> args;
  // Expected on success (error empty), or the start of the error.
  WindowOptions expected;
  // A text here makes the row a failure case, and expected is then not looked at.
  std::string error;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class WindowOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

// The folder the test runs in, needed to work out what a relative --folder should become.
std::string Cwd() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? buf : "/";
}

TEST_P(WindowOptionsTest, ParsesOrSaysWhatIsWrong) {
  const OptionsCase& c = GetParam();
  const WindowOptionsResult r = ParseWindowOptions(c.args);
  if (!c.error.empty()) {
    EXPECT_FALSE(r.Options);
    // rfind from position 0 finds only a match at the very start, so this is a prefix test. A row
    // may thus give just "option --size" and leave the rest of the message open.
    EXPECT_EQ(r.Error.rfind(c.error, 0), 0u) << r.Error;
    return;
  }
  // Has to be an ASSERT, since the next line dereferences the result.
  ASSERT_TRUE(r.Options) << r.Error;
  const WindowOptions& o = *r.Options;
  EXPECT_EQ(o.Help, c.expected.Help);
  EXPECT_EQ(o.Version, c.expected.Version);
  EXPECT_EQ(o.DeviceIndex, c.expected.DeviceIndex);
  EXPECT_EQ(o.DeviceName, c.expected.DeviceName);
  EXPECT_EQ(o.Width, c.expected.Width);
  EXPECT_EQ(o.Height, c.expected.Height);
  std::optional<std::u16string> folder = c.expected.Folder;
  // The table cannot know the working directory, so a relative expectation is completed here: run
  // in /work, "photos/today" becomes "/work/photos/today". The "." in the argument
  // "photos/./today" must already be gone.
  if (folder && folder->rfind(u"/", 0) != 0) *folder = FromUtf8(Cwd()) + u"/" + *folder;
  EXPECT_EQ(o.Folder, folder);
}

// The lambda at the end makes each row's name part of the test's name, so names must be unique and
// hold only letters and digits. A row with an empty last field must parse; the others must fail
// with that text.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowOptionsTest,
    ::testing::Values(
        OptionsCase{"NothingIsTheDefaults", {}, {}, ""},
        OptionsCase{"Help", {"--help"}, {.Help = true}, ""},
        OptionsCase{"ShortHelp", {"-h"}, {.Help = true}, ""},
        OptionsCase{"Version", {"--version"}, {.Version = true}, ""},
        OptionsCase{"DeviceNumber", {"--device", "2"}, {.DeviceIndex = 2}, ""},
        OptionsCase{"DeviceNumberAfterEquals", {"--device=0"}, {.DeviceIndex = 0}, ""},
        OptionsCase{"DeviceName", {"--device", "Tessoma Virtual Camera"}, {.DeviceName = u"Tessoma Virtual Camera"}, ""},
        OptionsCase{"DeviceNameThatStartsWithADigit", {"--device=2nd cam"}, {.DeviceName = u"2nd cam"}, ""},
        OptionsCase{"LastDeviceWins", {"--device", "cam", "--device", "1"}, {.DeviceIndex = 1}, ""},
        OptionsCase{"Size", {"--size", "1280x720"}, {.Width = 1280, .Height = 720}, ""},
        OptionsCase{"SizeWithCapitalX", {"--size=640X480"}, {.Width = 640, .Height = 480}, ""},
        OptionsCase{"FolderAbsolute", {"--folder", "/srv/photos/"}, {.Folder = u"/srv/photos"}, ""},
        OptionsCase{"FolderRelativeIsMadeAbsolute", {"--folder=photos/./today"}, {.Folder = u"photos/today"}, ""},
        OptionsCase{"All", {"--device", "1", "--size", "1920x1080", "--folder", "/tmp/x"},
                    {.DeviceIndex = 1, .Width = 1920, .Height = 1080, .Folder = u"/tmp/x"}, ""},
        OptionsCase{"UnknownOption", {"--fullscreen"}, {}, "unknown option --fullscreen"},
        OptionsCase{"StrayArgument", {"photo.jpg"}, {}, "unknown option photo.jpg"},
        OptionsCase{"DeviceWithoutValue", {"--device"}, {}, "option --device needs a value"},
        OptionsCase{"EmptyDevice", {"--device="}, {}, "option --device needs a camera number or name"},
        OptionsCase{"HugeDeviceNumber", {"--device", "99999999999"}, {}, "option --device: 99999999999 is too large"},
        OptionsCase{"NegativeDeviceIsAName", {"--device", "-1"}, {.DeviceName = u"-1"}, ""},
        OptionsCase{"SizeWithoutHeight", {"--size", "1280"}, {}, "option --size: \"1280\" is not WIDTHxHEIGHT"},
        OptionsCase{"SizeOfZero", {"--size", "0x480"}, {}, "option --size: \"0x480\" is not WIDTHxHEIGHT"},
        OptionsCase{"SizeWithSign", {"--size", "+640x480"}, {}, "option --size"},
        OptionsCase{"SizeWithGarbage", {"--size", "640x480p"}, {}, "option --size"},
        OptionsCase{"EmptyFolder", {"--folder="}, {}, "option --folder needs a folder"},
        OptionsCase{"FlagWithValue", {"--help=yes"}, {}, "option --help takes no value"}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks for fragments rather than the whole text, so the usage can be reworded as long as these
// facts stay in it.
TEST(WindowUsageTest, StatesEveryOptionItsDefaultAndTheExitCodes) {
  const std::string usage = WindowUsage();
  for (const char* part : {"--device N|NAME", "--size WxH", "--folder DIR", "--help", "--version", "default: 0",
                           "$XDG_PICTURES_DIR/Tessoma", "~/Pictures/Tessoma", "Exit status: 0", "1 without a display",
                           "2 for wrong options"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // The version number itself is left open; only the program name and the space before it are
  // fixed.
  EXPECT_EQ(WindowVersion().rfind("tessoma ", 0), 0u);
}

}  // namespace
}  // namespace tessoma
