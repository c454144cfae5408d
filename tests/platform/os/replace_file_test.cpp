// The one writer: what each kind of path gets, and that a failed write leaves what was there.
#include "platform/os/replacement_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/platform/os/temp_tree.h"
#include "tests/support/ChildProcess.h"

namespace tessoma {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

// The first and last bytes are not valid UTF-8, so a writer that treated the data as text would be
// caught.
const std::string kData = "\xFF\xD8 the new photo \xFF\xD9";

// Reads in binary mode, so the bytes come back unchanged. A file that cannot be opened gives an
// empty string, which then fails the comparison with the expected contents.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Everything in a folder, temporary files included.
std::set<std::string> Names(const fs::path& folder) {
  // A set makes the comparison independent of the order in which the folder lists its entries.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Reads until end of file or an error. End of file comes only when every write end is closed, so a
// caller that still holds one would block here.
std::string ReadPipe(int fd) {
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

// Uses lstat, so a link is described as a link and not as its target. On failure the check is
// recorded and the zeroed struct is returned.
struct stat Lstat(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(PlatformOsReplaceFile, ARegularFileIsReplacedKeepingItsModeAndOwner) {
  TempTree tree;
  const fs::path photo = tree.WriteFile("photo.jpg", "the old photo");
  ASSERT_EQ(::chmod(photo.c_str(), 0600), 0);
  // Only root can give a file to another owner. For other users the owner checks below still run,
  // but on a file that was theirs from the start.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(photo.c_str(), testing::kNobody, testing::kNobody), 0);
  }
  // Taken after chmod and chown, so it describes exactly the file that is about to be replaced.
  const struct stat before = Lstat(photo);

  ASSERT_EQ(os::ReplaceFile(photo.string(), kData.data(), kData.size()), 0);
  EXPECT_EQ(ReadAll(photo), kData);
  const struct stat after = Lstat(photo);
  // The mask drops the file type bits and keeps the permission bits. Mode 0600 differs from the
  // 0644 a new file gets, so a kept mode can be told from a default one.
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename, not written in place";
  EXPECT_EQ(Names(tree.Root()), std::set<std::string>{"photo.jpg"});
}

TEST(PlatformOsReplaceFile, ANewFileGetsTheUsualPermissions) {
  TempTree tree;
  // The umask belongs to the whole process and decides the result: 0666 without 022 is 0644. The
  // write below uses EXPECT and not ASSERT, so a failure still reaches the line that restores the
  // mask.
  const mode_t mask = ::umask(022);
  const fs::path photo = tree.Path("new.jpg");
  EXPECT_EQ(os::ReplaceFile(photo.string(), kData.data(), kData.size()), 0);
  ::umask(mask);
  EXPECT_EQ(ReadAll(photo), kData);
  EXPECT_EQ(Lstat(photo).st_mode & 07777, 0644u);
}

TEST(PlatformOsReplaceFile, ALinkIsWrittenThroughAndStaysALink) {
  TempTree tree;
  const fs::path real = tree.WriteFile("elsewhere/real.jpg", "the old photo");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  // A chain of links, relative and absolute, to the photo elsewhere.
  const fs::path inner = tree.Symlink("../elsewhere/real.jpg", "links/inner.jpg");
  // The outer link holds the absolute path of the inner one, whose relative target is resolved
  // from links/, not from the folder of the outer link.
  const fs::path outer = tree.Symlink(inner, "outer.jpg");
  ASSERT_EQ(os::ReplaceFile(outer.string(), kData.data(), kData.size()), 0);
  EXPECT_TRUE(S_ISLNK(Lstat(outer).st_mode));
  EXPECT_TRUE(S_ISLNK(Lstat(inner).st_mode));
  EXPECT_EQ(fs::read_symlink(outer), inner);
  EXPECT_EQ(ReadAll(real), kData);
  EXPECT_EQ(Lstat(real).st_mode & 07777, 0640u);
  // A temporary file could be left beside the photo or beside a link, so both folders are listed.
  EXPECT_EQ(Names(tree.Path("elsewhere")), std::set<std::string>{"real.jpg"});
  EXPECT_EQ(Names(tree.Path("links")), std::set<std::string>{"inner.jpg"});

  // A link that leads nowhere yet: the file it names is made.
  const fs::path dangling = tree.Symlink("elsewhere/new.jpg", "dangling.jpg");
  // The folder elsewhere already exists from the first part; only the last name in the link's
  // target is missing.
  ASSERT_EQ(os::ReplaceFile(dangling.string(), kData.data(), kData.size()), 0);
  EXPECT_TRUE(S_ISLNK(Lstat(dangling).st_mode));
  EXPECT_EQ(ReadAll(tree.Path("elsewhere/new.jpg")), kData);

  // Links that go round are refused.
  tree.Symlink("loop-b", "loop-a");
  tree.Symlink("loop-a", "loop-b");
  // ReplaceFile returns the errno value itself, with 0 for success.
  EXPECT_EQ(os::ReplaceFile(tree.Path("loop-a").string(), kData.data(), kData.size()), ELOOP);
}

// Pipes, devices and the process's own descriptors are streamed into: nothing is renamed
// over them.
TEST(PlatformOsReplaceFile, PipesAndDescriptorsGetTheBytes) {
  TempTree tree;
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  // This name leads to the pipe's write end through the process's own descriptor table. The loop
  // reaches the same pipe by a link to this name, by the name itself and by its /dev/fd form.
  const std::string self = "/proc/self/fd/" + std::to_string(p[1]);
  const fs::path link = tree.Symlink(self, "to-pipe.jpg");
  for (const std::string& path : {link.string(), self, "/dev/fd/" + std::to_string(p[1])}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(os::ReplaceFile(path, kData.data(), kData.size()), 0);
    std::string got(kData.size(), '\0');
    // The write end stays open, so waiting for end of file would block for good; exactly the
    // expected number of bytes is read instead. Writing and reading on one thread works because
    // the data is far smaller than a pipe's buffer.
    ASSERT_EQ(::read(p[0], got.data(), got.size()), static_cast<ssize_t>(got.size()));
    EXPECT_EQ(got, kData);
  }
  EXPECT_TRUE(S_ISLNK(Lstat(link).st_mode));
  ::close(p[1]);
  // A reader that has gone is an error, not the end of the process.
  EXPECT_EQ(os::WriteToDescriptor(p[1], kData.data(), kData.size()), EBADF);
  int q[2];
  ASSERT_EQ(::pipe(q), 0);
  ::close(q[0]);
  // Writing to a pipe without a reader raises SIGPIPE, whose default action kills the process, so
  // getting EPIPE back also shows that the signal did no harm.
  EXPECT_EQ(os::WriteToDescriptor(q[1], kData.data(), kData.size()), EPIPE);
  ::close(q[1]);
  ::close(p[0]);

  const fs::path fifo = tree.MakeFifo("fifo.jpg");
  std::string read;
  // Opening a FIFO for writing normally waits for a reader and the other way round, so the reader
  // needs a thread of its own.
  std::thread reader([&] {
    int fd = ::open(fifo.c_str(), O_RDONLY);
    read = ReadPipe(fd);
    ::close(fd);
  });
  // A fatal assertion here would leave the test with the thread still joinable, and destroying
  // such a thread ends the process.
  EXPECT_EQ(os::ReplaceFile(fifo.string(), kData.data(), kData.size()), 0);
  // Should the write not have come, the reader still gets its end of file.
  if (int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  // The thread fills the string without a lock, so it may be looked at only after the join.
  reader.join();
  EXPECT_EQ(read, kData);
  EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
  EXPECT_EQ(Names(tree.Root()), (std::set<std::string>{"fifo.jpg", "to-pipe.jpg"}));
}

TEST(PlatformOsReplaceFile, ADeviceIsWrittenAndItsFailureReported) {
  const struct stat before = Lstat("/dev/full");
  // Linux answers every write to /dev/full with ENOSPC, which gives a write failure without
  // filling a disk.
  EXPECT_EQ(os::ReplaceFile("/dev/full", kData.data(), kData.size()), ENOSPC);
  const struct stat after = Lstat("/dev/full");
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  // The same device number and inode show that the node itself survived, and that no regular file
  // was renamed over it.
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(os::WriteFailureText(ENOSPC), "No space left on device");
  EXPECT_EQ(os::ReplaceFile("/dev/null", kData.data(), kData.size()), 0);
  EXPECT_TRUE(S_ISCHR(Lstat("/dev/null").st_mode));
}

TEST(PlatformOsReplaceFile, FoldersAndSocketsAreRefusedAndLeftAlone) {
  TempTree tree;
  const fs::path folder = tree.MakeDir("folder.jpg");
  tree.WriteFile("folder.jpg/inside", "kept");
  EXPECT_EQ(os::ReplaceFile(folder.string(), kData.data(), kData.size()), EISDIR);
  // The trailing slash must not change the answer, although it leaves nothing after the last
  // separator.
  EXPECT_EQ(os::ReplaceFile(folder.string() + "/", kData.data(), kData.size()), EISDIR);
  EXPECT_EQ(Names(folder), std::set<std::string>{"inside"});

  const fs::path socketPath = tree.Path("socket.jpg");
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a small fixed array and strcpy also writes the terminator, so the path must be
  // strictly shorter. A long TMPDIR makes the test stop here.
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  // Binding creates the socket's entry in the folder.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(os::ReplaceFile(socketPath.string(), kData.data(), kData.size()), ENOTSUP);
  EXPECT_TRUE(S_ISSOCK(Lstat(socketPath).st_mode));
  EXPECT_EQ(os::WriteFailureText(ENOTSUP), "not a file, a FIFO or a character device");
  ::close(s);

  EXPECT_EQ(os::ReplaceFile("", kData.data(), kData.size()), ENOENT);
  // A missing parent folder is reported and not created. The 300-character name on the next line
  // is over the 255 bytes that Linux file systems commonly allow for one name.
  EXPECT_EQ(os::ReplaceFile(tree.Path("missing/x.jpg").string(), kData.data(), kData.size()), ENOENT);
  EXPECT_EQ(os::ReplaceFile(tree.Path(std::string(300, 'n')).string(), kData.data(), kData.size()), ENAMETOOLONG);
}

TEST(PlatformOsReplaceFile, WithoutPermissionNothingChanges) {
  TempTree tree;
  // mkdtemp makes the root with mode 0700, which would keep another user from reaching the entries
  // at all. With 0755 they can be reached, but the folder cannot be written.
  ASSERT_EQ(::chmod(tree.Root().c_str(), 0755), 0);
  const fs::path readOnly = tree.WriteFile("read-only.jpg", "the old photo");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  const fs::path locked = tree.MakeDir("locked");
  ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
  const fs::path mine = tree.WriteFile("mine.jpg", "the old photo");
  ASSERT_EQ(::chmod(mine.c_str(), 0644), 0);
  // Permission bits do not stop root, so the calls that should fail with EACCES go through
  // RunAsNobody.
  testing::RunAsNobody([&] {
    EXPECT_EQ(os::ReplaceFile(readOnly.string(), kData.data(), kData.size()), EACCES);
    EXPECT_EQ(os::ReplaceFile((locked / "x.jpg").string(), kData.data(), kData.size()), EACCES);
    // A file of another owner in a folder we may not write.
    EXPECT_EQ(os::ReplaceFile(mine.string(), kData.data(), kData.size()), EACCES);
  });
  EXPECT_EQ(ReadAll(readOnly), "the old photo");
  EXPECT_EQ(ReadAll(mine), "the old photo");
  EXPECT_TRUE(fs::is_empty(locked));
  EXPECT_EQ(Names(tree.Root()), (std::set<std::string>{"locked", "mine.jpg", "read-only.jpg"}));
}

TEST(PlatformOsReplaceFile, AFullDiskLeavesTheEarlierFileWhole) {
  TempTree tree;
  const fs::path disk = tree.MakeDir("disk");
  testing::RunWithSmallDisk(disk.string(), 64, [&] {
    const std::string old(20 * 1024, 'o');
    const fs::path photo = disk / "photo.jpg";
    { std::ofstream(photo, std::ios::binary) << old; }
    // Replacing by rename needs both files on the disk at once: 20 KiB of old data and 60 KiB of
    // new make 80 KiB.
    const std::string big(60 * 1024, 'n');
    EXPECT_EQ(os::ReplaceFile(photo.string(), big.data(), big.size()), ENOSPC);
    EXPECT_EQ(ReadAll(photo), old);
    EXPECT_EQ(Names(disk), std::set<std::string>{"photo.jpg"}) << "the temporary file is gone";
  });
}

}  // namespace
}  // namespace tessoma
