// tessoma-cli snap against the virtual camera: what each kind of PATH gets, the name's bytes,
// standard output as "-", and the failure line.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/gdiplus/jpeg_file.h"
#include "tests/platform/os/temp_tree.h"
#include "tests/support/RunProgram.h"

namespace tessoma {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;



// Runs the snap command with one argument in a fresh temporary folder, then judges the exit
// status, both output streams and what lies on disk. The plain tests cover an image sent to a
// descriptor, a file name that is not UTF-8, and a FIFO. The parameterized ones take a prepare
// step that makes the target and a check step that runs after the child has ended. Image bytes
// come back through a file, or through a reader thread where the target is a pipe or FIFO, and the
// same JPEG test is applied to both.
std::string ReadFd(int fd) {
  std::string got;
  char buffer[65536];
  // Both end of file (0) and an error (-1) end the loop, so a descriptor that failed to open gives
  // an empty string.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

using SnapRun = testing::ProgramResult;

// Runs tessoma-cli snap ARG in the tree's folder; standard output goes to stdoutFd when
// given, else its content comes back in out.
SnapRun Snap(const TempTree& tree, const std::string& arg, int stdoutFd = -1) {
  return testing::RunProgram(TESSOMA_CLI_PROGRAM, {"snap", arg}, tree.Root(), stdoutFd);
}

// A reader still waiting for a writer that never came gets its end of file.
void ReleaseReader(const fs::path& fifo) {
  // O_NONBLOCK keeps this from waiting: with no reader the open fails at once. With a reader
  // blocked in its own open, opening and closing the write end wakes it, and its next read returns
  // 0.
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
}

// Accepts a whole 640x480 image. The last two bytes must be the JPEG end marker, which catches a
// cut-off file that a lenient decoder would still accept, and stray output after the image. The
// size test keeps size() - 2 from wrapping.
bool IsJpeg(const std::string& bytes) {
  const auto decoded = testing::DecodeJpeg(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  return decoded.ok && decoded.width == 640 && decoded.height == 480 && bytes.size() > 2 &&
         bytes.substr(bytes.size() - 2) == "\xFF\xD9";
}

// A set, because directory order is unspecified. Comparing the full set also catches leftovers
// such as a temporary file. Subfolders are listed by name but not entered.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Describes a link itself, not its target. On failure the expectation is recorded and the zeroed
// struct returned, so the file type checks made on it fail too.
struct stat Lstat(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(CliSnap, DashWritesTheJpegToStandardOutputAndNothingElse) {
  TempTree tree;
  // Standard output a file, as `snap - > x.jpg` makes it.
  const fs::path x = tree.Path("x.jpg");
  const int file = ::open(x.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  SnapRun toFile = Snap(tree, "-", file);
  ::close(file);
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_TRUE(IsJpeg(testing::ReadWholeFile(x)));

  // Standard output a pipe, as `snap - | cat > y.jpg` makes it.
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  std::string piped;
  // The reader has to run while the child writes: a pipe holds a limited amount, and a larger
  // image would block the child for good.
  std::thread reader([&] { piped = ReadFd(p[0]); });
  SnapRun toPipe = Snap(tree, "-", p[1]);
  ::close(p[1]);
  // Joined after the parent's write end is closed. While that end stays open the reader never sees
  // end of file, and the join would hang.
  reader.join();
  ::close(p[0]);
  EXPECT_EQ(toPipe.status, 0) << toPipe.err;
  EXPECT_TRUE(IsJpeg(piped));
  // Neither run may have made a file called "-".
  EXPECT_EQ(Names(tree.Root()), std::set<std::string>{"x.jpg"});

  // Standard output that cannot take it: the failure names it and says why.
  const int full = ::open("/dev/full", O_WRONLY);
  // Writes to /dev/full fail with ENOSPC, which gives a full disk without filling one.
  SnapRun toFull = Snap(tree, "-", full);
  ::close(full);
  EXPECT_EQ(toFull.status, 1);
  // Compares what follows the "): " closing the error prefix; the 3 is that separator's length.
  EXPECT_EQ(toFull.err.substr(toFull.err.find("): ") + 3),
            "Cannot save the image. GDI+ Error:7: /dev/stdout: No space left on device\n");
}

TEST(CliSnap, TheNameGivenIsTheNameWrittenByteForByte) {
  TempTree tree;
  // The byte FF never occurs in UTF-8, so a name converted to another encoding and back on its way
  // to the file system would come out changed.
  const std::string name = "a\xFF.jpg";
  SnapRun run = Snap(tree, name);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, name + "\n");
  EXPECT_EQ(Names(tree.Root()), std::set<std::string>{name});
  EXPECT_TRUE(IsJpeg(testing::ReadWholeFile(tree.Path(name))));
}

struct TargetCase {
  const char* name;
  // Makes what the path names, and gives the argument.
  std::function<std::string(const TempTree&)> prepare;
  // Checks what is there afterwards, given the run.
  std::function<void(const TempTree&, const SnapRun&)> check;
};
// GoogleTest finds this by argument type and prints the label in place of the struct's raw bytes.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class CliSnapTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(CliSnapTargets, WriteWhatThePathNames) {
  TempTree tree;
  const std::string arg = GetParam().prepare(tree);
  // The run finishes before check is entered, and the tree outlives both.
  GetParam().check(tree, Snap(tree, arg));
}

const std::string kFailure = "tessoma-cli snap: error 00000005 (";

INSTANTIATE_TEST_SUITE_P(
    Paths, CliSnapTargets,
    ::testing::Values(
        TargetCase{"RegularFileKeepsModeAndOwner",
                   [](const TempTree& t) {
                     t.WriteFile("photo.jpg", "the old photo");
                     ::chmod(t.Path("photo.jpg").c_str(), 0600);
                     // Changing the owner needs root, so other users test the mode alone.
                     if (::geteuid() == 0) (void)::chown(t.Path("photo.jpg").c_str(), 65534, 65534);
                     return std::string("photo.jpg");
                   },
                   [](const TempTree& t, const SnapRun& r) {
                     EXPECT_EQ(r.status, 0) << r.err;
                     EXPECT_EQ(r.out, "photo.jpg\n");
                     const struct stat st = Lstat(t.Path("photo.jpg"));
                     // The mask drops the file type bits. A file created anew would normally get a
                     // wider mode than 0600, so this shows the old one was kept.
                     EXPECT_EQ(st.st_mode & 07777, 0600u);
                     if (::geteuid() == 0) {
                       EXPECT_EQ(st.st_uid, 65534u);
                     }
                     EXPECT_TRUE(IsJpeg(testing::ReadWholeFile(t.Path("photo.jpg"))));
                     EXPECT_EQ(Names(t.Root()), std::set<std::string>{"photo.jpg"});
                   }},
        TargetCase{"LinkToAPhotoElsewhere",
                   [](const TempTree& t) {
                     t.WriteFile("elsewhere/real.jpg", "the old photo");
                     t.Symlink("elsewhere/real.jpg", "link.jpg");
                     return std::string("link.jpg");
                   },
                   [](const TempTree& t, const SnapRun& r) {
                     EXPECT_EQ(r.status, 0) << r.err;
                     // Renaming a finished file over the path would have replaced the link with a
                     // regular file.
                     EXPECT_TRUE(S_ISLNK(Lstat(t.Path("link.jpg")).st_mode));
                     EXPECT_TRUE(IsJpeg(testing::ReadWholeFile(t.Path("elsewhere/real.jpg"))));
                     EXPECT_EQ(Names(t.Path("elsewhere")), std::set<std::string>{"real.jpg"});
                   }},
        TargetCase{"FullDevice",
                   [](const TempTree&) { return std::string("/dev/full"); },
                   [](const TempTree&, const SnapRun& r) {
                     EXPECT_EQ(r.status, 1);
                     EXPECT_EQ(r.err.rfind(kFailure, 0), 0u) << r.err;
                     EXPECT_EQ(r.err.substr(r.err.find("): ") + 3),
                               "Cannot save the image. GDI+ Error:7: /dev/full: No space left on device\n");
                     EXPECT_EQ(r.out, "");
                     // The device node must still be there, not replaced by a regular file.
                     EXPECT_TRUE(S_ISCHR(Lstat("/dev/full").st_mode));
                   }},
        TargetCase{"Folder",
                   [](const TempTree& t) {
                     t.WriteFile("shots/inside", "kept");
                     return std::string("shots");
                   },
                   [](const TempTree& t, const SnapRun& r) {
                     EXPECT_EQ(r.status, 1);
                     EXPECT_EQ(r.err.substr(r.err.find("): ") + 3),
                               "Cannot save the image. GDI+ Error:7: shots: Is a directory\n");
                     EXPECT_EQ(Names(t.Path("shots")), std::set<std::string>{"inside"});
                   }},
        TargetCase{"MissingFolder",
                   [](const TempTree&) { return std::string("missing/x.jpg"); },
                   [](const TempTree& t, const SnapRun& r) {
                     EXPECT_EQ(r.status, 1);
                     EXPECT_EQ(r.err.substr(r.err.find("): ") + 3),
                               "Cannot save the image. GDI+ Error:7: missing/x.jpg: No such file or directory\n");
                     // The missing folder must not be created on the way.
                     EXPECT_TRUE(Names(t.Root()).empty());
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliSnap, AFifoGetsTheJpegAndStaysAFifo) {
  TempTree tree;
  const fs::path fifo = tree.MakeFifo("fifo.jpg");
  std::string read;
  // Opening a FIFO for reading blocks until a writer opens it, so this needs a thread of its own
  // beside the child.
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    read = ReadFd(fd);
    ::close(fd);
  });
  SnapRun run = Snap(tree, "fifo.jpg");
  // If snap failed before opening the FIFO, the reader is still blocked, and the join below would
  // never return without this.
  ReleaseReader(fifo);
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(IsJpeg(read));
  EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
}

}  // namespace
}  // namespace tessoma
