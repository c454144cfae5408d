// tessoma-cli snap's options and devices --long, run as a script runs them, against the virtual camera
// with a control folder of the test's own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/platform/gdiplus/jpeg_file.h"
#include "tests/platform/os/temp_tree.h"
#include "tests/support/RunProgram.h"
#include "tests/support/VirtualCameraState.h"

namespace tessoma {
namespace {

using testing::TempTree;



using CliResult = testing::ProgramResult;

// The companion in the tree's folder; the paths the tests give are absolute.
CliResult RunCli(const TempTree& tree, const std::vector<std::string>& args, const char* program = TESSOMA_CLI_PROGRAM) {
  // The child inherits this process's environment, which is how it finds the control folder that
  // camera_ put in TESSOMA_VCAM_STATE_DIR. The program is started by path, with no search of PATH.
  return testing::RunProgram(program, args, tree.Root());
}

// Mean luma of a JPEG file, 0..255; negative when it does not decode.
double MeanLuma(const std::filesystem::path& path, int* width = nullptr, int* height = nullptr) {
  const testing::DecodedJpeg jpeg = testing::DecodeJpeg(testing::ReadBytes(path.string()));
  // A negative value cannot be mistaken for a black picture, whose mean is 0. On this path width
  // and height are left as the caller set them.
  if (!jpeg.ok) return -1;
  if (width) *width = jpeg.width;
  if (height) *height = jpeg.height;
  double sum = 0;
  // Three bytes make a pixel; the i + 2 bound keeps the reads inside the buffer. The weights add
  // up to 1, so the result stays within 0..255.
  for (std::size_t i = 0; i + 2 < jpeg.rgb.size(); i += 3)
    sum += 0.299 * jpeg.rgb[i] + 0.587 * jpeg.rgb[i + 1] + 0.114 * jpeg.rgb[i + 2];
  return sum / static_cast<double>(jpeg.rgb.size() / 3);
}

class CliSnapOptions : public ::testing::Test {
 protected:
  // Built before tree_ and anew for each test, so the variable is set before a program starts and
  // no switched-on fault carries over to the next test.
  ScopedVirtualCameraState camera_;
  TempTree tree_;
};

TEST_F(CliSnapOptions, WarmingCameraGivesABrightPhotoAfterSettlingAndADarkOneWithSkipZero) {
  camera_.Set("warmup");
  const auto settledPath = tree_.Path("settled.jpg"), firstPath = tree_.Path("first.jpg");

  // Without --skip the program waits for the picture to settle before it takes the photo.
  const CliResult settled = RunCli(tree_, {"snap", "--verbose", settledPath.string()});
  ASSERT_EQ(settled.status, 0) << settled.err;
  EXPECT_EQ(settled.out, settledPath.string() + "\n");  // standard output is the path alone
  // "frame N (settled)": the camera reaches its full light about 30 frames after the start.
  unsigned frame = 0;
  // sscanf matches from the first character, so the frame line must open standard error; the
  // result 1 means the number was read.
  ASSERT_EQ(std::sscanf(settled.err.c_str(), "tessoma-cli snap: frame %u (settled)", &frame), 1) << settled.err;
  // Too low a frame would mean the photo was taken during the ramp, too high a one that the wait
  // went on long after full light.
  EXPECT_GE(frame, 25u);
  EXPECT_LE(frame, 60u);

  // A new process starts the camera again, so the ramp begins anew and frame 1 is dark.
  const CliResult first = RunCli(tree_, {"snap", "--skip", "0", "-v", firstPath.string()});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("frame 1 (skipped 0)"), std::string::npos) << first.err;

  const double bright = MeanLuma(settledPath), dark = MeanLuma(firstPath);
  ASSERT_GT(bright, 0);
  // Needed before the comparison below: an undecodable file gives -1, which would pass as very
  // dark.
  ASSERT_GE(dark, 0);
  EXPECT_GT(bright, 90);             // the pattern at full light
  // Relative to the settled photo: at a bright mean of 100 the first frame must stay under 15.
  EXPECT_LT(dark, 0.15 * bright);    // the first frame has 8% of the light
}

TEST_F(CliSnapOptions, SkipTakesTheFrameAfterTheFirstN) {
  camera_.Set("warmup");
  const auto path = tree_.Path("skip.jpg");
  // Nine frames are dropped and the tenth is kept, hence "frame 10 (skipped 9)" in the verbose
  // line.
  const CliResult r = RunCli(tree_, {"snap", "--skip", "9", "-v", path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("frame 10 (skipped 9)"), std::string::npos) << r.err;
  // A third of the way up the ramp: lighter than the first frame, darker than full light.
  const double luma = MeanLuma(path);
  EXPECT_GT(luma, 15);
  // The same 90 that the settled photo has to exceed in the test above.
  EXPECT_LT(luma, 90);
}

TEST_F(CliSnapOptions, APictureThatDoesNotSettleInTimeIsTakenAnywayWithANote) {
  camera_.Set("warmup");
  const auto path = tree_.Path("early.jpg");
  // 0.3 s ends before the ramp does. Running out of time here is a note and not an error, so the
  // status is still 0 and a photo is written.
  const CliResult r = RunCli(tree_, {"snap", "--timeout", "0.3", path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("did not settle within 0.30 s; using the last frame"), std::string::npos) << r.err;
  EXPECT_GE(MeanLuma(path), 0);
  EXPECT_EQ(r.out, path.string() + "\n");
}

TEST_F(CliSnapOptions, DeviceByNameInAnyCaseAndSizeFromTheCamerasMode) {
  camera_.Write("mode", "1280x720\n");
  const auto path = tree_.Path("named.jpg");
  // No --size is given, so the picture's size can only come from the mode file. --skip 0 takes the
  // first frame without waiting for it to settle.
  const CliResult r = RunCli(tree_, {"snap", "--skip", "0", "--device", "tessoma VIRTUAL camera", path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  EXPECT_GE(MeanLuma(path, &w, &h), 0);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
}

TEST_F(CliSnapOptions, TheCameraStartsAndNegotiatesOnce) {
  // GStreamer's own log of the source's base class says each time it starts and negotiates.
  ::setenv("GST_DEBUG", "basesrc:5", 1);
  ::setenv("GST_DEBUG_NO_COLOR", "1", 1);
  // The log settings reach the child through the environment. They are unset before the first
  // ASSERT, which could leave the test early and pass them on to later tests.
  const CliResult r = RunCli(tree_, {"snap", "--skip", "0", tree_.Path("once.jpg").string()});
  ::unsetenv("GST_DEBUG");
  ::unsetenv("GST_DEBUG_NO_COLOR");
  ASSERT_EQ(r.status, 0) << r.err;
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    // Each search starts one character past the last hit, so every occurrence is counted once.
    for (std::size_t at = r.err.find(what); at != std::string::npos; at = r.err.find(what, at + 1)) ++n;
    return n;
  };
  // Exactly one: a second start gives 2, and a log that never arrived gives 0, which fails too.
  EXPECT_EQ(count("> starting source"), 1u);
  EXPECT_EQ(count("> starting negotiation"), 1u);
}

// Adds GetParam to the fixture above, so every size runs with its own control folder and tree.
class CliSnapSize : public CliSnapOptions, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(CliSnapSize, SizePicksTheCamerasFrameSize) {
  camera_.Write("mode", "1280x720\n");  // the camera left in another size
  const auto [width, height] = GetParam();
  const auto path = tree_.Path("sized.jpg");
  const CliResult r = RunCli(tree_, {"snap", "--skip", "0", "--size", std::to_string(width) + "x" +
                                     std::to_string(height), path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  EXPECT_GE(MeanLuma(path, &w, &h), 0);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
}

// Neither size is the 1280x720 in the mode file, so a program that ignored --size would fail both
// cases.
INSTANTIATE_TEST_SUITE_P(Sizes, CliSnapSize, ::testing::Values(std::pair{640, 480}, std::pair{1920, 1080}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, which "640x480" satisfies.
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// One command line that must fail. args go between "snap" and the output path; status is 2 for
// arguments that are refused as such, 1 when the photo could not be taken.
struct FailureCase {
  const char* label;
  std::vector<std::string> args;
  const char* fault;  // a control file switched on, or null
  int status;
  const char* err;  // part of standard error
};
// GoogleTest finds this by the argument's type, so it must stay in the namespace of FailureCase.
// Without it a failure would show the struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class CliSnapFailure : public CliSnapOptions, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CliSnapFailure, WritesNothingAndSaysWhy) {
  const FailureCase& c = GetParam();
  // Switched on before the program starts, so the camera is already faulty when it is opened.
  if (c.fault) camera_.Set(c.fault);
  const auto path = tree_.Path("never.jpg");
  std::vector<std::string> args{"snap"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  // The path comes last, as in "snap --skip -1 <path>".
  args.push_back(path.string());
  const CliResult r = RunCli(tree_, args);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  // Not even a partial file may be left behind.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// 800x600 is a well-formed size the camera lacks, so it ends with 1, while "800" and 0x480 end
// with 2. Skipping 200 frames in 0.5 s would take over 400 frames a second, so that case must time
// out. The labels become test names and have to be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSnapFailure,
    ::testing::Values(
        FailureCase{"UnknownDeviceName", {"--device", "Other Camera"}, nullptr, 1,
                    "no video input device is named \"Other Camera\" (devices: \"Tessoma Virtual Camera\")"},
        FailureCase{"DeviceIndexBeyondTheList", {"--device", "3"}, nullptr, 1, "tessoma-cli snap: error"},
        FailureCase{"UnpluggedCamera", {}, "unplugged", 1, "tessoma-cli snap: error"},
        FailureCase{"SizeNotOffered", {"--size", "800x600"}, nullptr, 1,
                    "800x600 的画面。它提供的尺寸: 640x480, 1280x720, 1920x1080, 3840x2160"},
        FailureCase{"SizeMalformed", {"--size", "800"}, nullptr, 2, "not a frame size WxH: '800'"},
        FailureCase{"SizeZero", {"--size", "0x480"}, nullptr, 2, "not a frame size WxH"},
        FailureCase{"BusyCamera", {}, "busy", 1, "tessoma-cli snap: error"},
        FailureCase{"SkipBeyondTheTimeout", {"--skip", "200", "--timeout", "0.5"}, nullptr, 1,
                    "frames arrived within 0.50 s"},
        FailureCase{"NegativeSkip", {"--skip", "-1"}, nullptr, 2, "--skip"},
        FailureCase{"QualityAbove100", {"--quality", "101"}, nullptr, 2, "--quality"},
        FailureCase{"ZeroTimeout", {"--timeout", "0"}, nullptr, 2, "--timeout"},
        FailureCase{"UnknownOption", {"--flash"}, nullptr, 2, "--flash"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CliSnapOptions, HelpStatesTheDefaultsAndTheExitStatuses) {
  const CliResult r = RunCli(tree_, {"snap", "--help"});
  EXPECT_EQ(r.status, 0);
  // Each part is looked for on its own, so one run reports every missing text.
  for (const char* part : {"--device TEXT=0", "--size WxH", "=80", "--timeout FLOAT:POSITIVE=3", "--skip", "--verbose", "--version",
                           "yyyymmdd_hhmmss.jpg", "Exit status: 0 the photo was written, 1 it was not",
                           "2 bad arguments"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  const CliResult version = RunCli(tree_, {"snap", "--version"});
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the very start, which makes it a prefix test; the
  // version after it is left open.
  EXPECT_EQ(version.out.rfind("tessoma-cli ", 0), 0u) << version.out;
}

TEST_F(CliSnapOptions, DevicesLongListsPathAndEveryFormatWithItsSizes) {
  const CliResult r = RunCli(tree_, {"devices", "--long"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("0\tTessoma Virtual Camera\n\tpath: ", 0), 0u) << r.out;
  // Every format needs a line of its own with the full list of sizes; the order of the formats is
  // not checked.
  for (const char* format : {"YUY2", "I420", "BGRx", "MJPG"})
    EXPECT_NE(r.out.find(std::string("\n\t") + format + ": 640x480, 1280x720, 1920x1080, 3840x2160\n"),
              std::string::npos)
        << format << "\n" << r.out;
  // The short form is the long one's first lines.
  const CliResult brief = RunCli(tree_, {"devices"});
  // Compared whole, so the virtual camera must be the only device listed.
  EXPECT_EQ(brief.out, "0\tTessoma Virtual Camera\n");
}

TEST_F(CliSnapOptions, TheProgramLoadsNoWindowToolkit) {
  // Here ldd is the program that runs and the companion is its argument. ldd also lists the
  // libraries that other libraries pull in, so an indirect Qt dependency would show as well.
  const CliResult r = RunCli(tree_, {TESSOMA_CLI_PROGRAM}, "/usr/bin/ldd");
  ASSERT_EQ(r.status, 0) << r.err;
  // Shows that ldd did list the libraries; otherwise finding no libQt would prove nothing.
  EXPECT_NE(r.out.find("libgstreamer-1.0"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("libQt"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tessoma
