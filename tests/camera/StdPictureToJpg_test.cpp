// StdPictureToJpg's failures: error 5 with the GDI+ status, the file and the system's reason.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/clsCamera.h"
#include "platform/gdi.h"
#include "support/DShowRegistered.h"
#include "tests/platform/gdiplus/jpeg_file.h"
#include "tests/platform/os/temp_tree.h"
#include "tests/support/ChildProcess.h"

namespace tessoma {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

// A 64x48 32-bit Long DIB with detail everywhere, so its JPEG does not shrink to nothing.
std::vector<std::int32_t> Frame() {
  // The header and pixels share one array of 32-bit words: 40 / 4 = 10 header words, then 64 * 48
  // = 3072 pixels, 3082 in all. The positive height makes the rows run from bottom to top.
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = 64;
  h.biHeight = 48;
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
  std::vector<std::int32_t> words(sizeof h / 4 + 64 * 48);
  std::memcpy(words.data(), &h, sizeof h);
  // The product is cut to its low 32 bits, which scatters neighbouring indexes across the whole
  // range and gives noise that compresses badly; the full-disk test needs a file of some size.
  for (std::size_t i = sizeof h / 4; i < words.size(); ++i) words[i] = static_cast<std::int32_t>(i * 2654435761u);
  return words;
}

// DShowRegistered is a base class, so it is constructed before the camera member and destroyed
// after it. The picture is declared last and is therefore released before the camera goes.
class StdPictureToJpgTest : public ::testing::Test, private DShowRegistered {
 protected:
  void SetUp() override {
    picture = camera.LongDIB2Picture(Frame());
    ASSERT_TRUE(picture);
    // Other users must be able to pass through the root folder, or the unprivileged child in
    // NoPermissionSaysSo could be stopped here and not at its locked folder.
    ASSERT_EQ(::chmod(tree.Root().c_str(), 0755), 0);
  }
  // The description of the failure the call raised; fails the test when it raised none or
  // another number.
  std::u16string Failure(const std::u16string& file) {
    try {
      camera.StdPictureToJpg(picture, file);
    } catch (const RaisedError& e) {
      EXPECT_EQ(e.Number(), err::kInvalidCall);
      EXPECT_EQ(e.Source(), DefaultErrorSource());
      return e.Description();
    }
    // Marks the test as failed without leaving it; the empty text returned next then fails the
    // caller's comparison too.
    ADD_FAILURE() << "nothing raised for " << ToUtf8(file);
    return {};
  }

  TempTree tree;
  clsCamera camera;
  ComPtr<IUnknown> picture;
};

TEST_F(StdPictureToJpgTest, WritesTheNameAskedForByItsBytes) {
  // The byte FF never occurs in valid UTF-8, so the name must survive the trip to UTF-16 and back
  // unchanged for the file to appear under it.
  const std::u16string file = tree.U16("") + u"/a" + FromUtf8("\xFF") + u".jpg";
  camera.StdPictureToJpg(picture, file);
  const fs::path written = tree.Path("a\xFF.jpg");
  EXPECT_TRUE(testing::DecodeJpeg(testing::ReadBytes(written.string())).ok);
  // One entry in the folder: no helper file or second spelling of the name may remain beside the
  // photo.
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.Root()), fs::directory_iterator()), 1);
}

struct FailureCase {
  // Names the case in the test's name and in failure output.
  const char* name;
  // Prepares the tree and gives the file to write.
  std::u16string (*prepare)(const TempTree& tree);
  // The tail of the expected message, in the wording the system gives for the error.
  std::u16string reason;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StdPictureToJpgFailures : public StdPictureToJpgTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StdPictureToJpgFailures, SayWhatAndWhere) {
  const std::u16string file = GetParam().prepare(tree);
  // Sorted because a directory iterator promises no order, and the two listings are compared
  // element by element.
  auto listing = [&] {
    std::vector<fs::path> entries(fs::recursive_directory_iterator(tree.Root()), fs::recursive_directory_iterator());
    std::sort(entries.begin(), entries.end());
    return entries;
  };
  // Taken after prepare has run, so a folder it made counts as already there; a failed save must
  // add and remove nothing.
  const auto before = listing();
  EXPECT_EQ(Failure(file), u"Cannot save the image. GDI+ Error:7: " + file + u": " + GetParam().reason);
  EXPECT_EQ(listing(), before);
}

// The long name has 300 + 4 = 304 bytes, over the 255 that Linux file systems usually allow. A
// lone D800 is half of a surrogate pair and has no UTF-8 form. The prepare lambdas must stay
// without captures, because the field is a plain function pointer.
INSTANTIATE_TEST_SUITE_P(
    Paths, StdPictureToJpgFailures,
    ::testing::Values(
        FailureCase{"MissingFolder", [](const TempTree& t) { return t.U16("missing/20150320_143005.jpg"); },
                    u"No such file or directory"},
        FailureCase{"NameTooLong", [](const TempTree& t) { return t.U16(std::string(300, 'n') + ".jpg"); },
                    u"File name too long"},
        FailureCase{"AFolderThere",
                    [](const TempTree& t) {
                      // A folder takes the photo's own name, so the path exists but cannot be
                      // written as a file.
                      t.MakeDir("photo.jpg");
                      return t.U16("photo.jpg");
                    },
                    u"Is a directory"},
        FailureCase{"NoBytesStandForTheName",
                    [](const TempTree& t) { return t.U16("") + u"/b" + std::u16string(1, u'\xD800') + u".jpg"; },
                    u"Invalid or incomplete multibyte or wide character"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StdPictureToJpgTest, NoPermissionSaysSo) {
  const fs::path locked = tree.MakeDir("locked");
  // Anyone may list and enter the folder, but nobody may create a file in it.
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const std::u16string file = tree.U16("locked/x.jpg");
  // Root ignores permission bits, so a run as root would write the file and raise nothing.
  testing::RunAsNobody([&] {
    EXPECT_EQ(Failure(file), u"Cannot save the image. GDI+ Error:7: " + file + u": Permission denied");
  });
  EXPECT_TRUE(fs::is_empty(locked));
}

TEST_F(StdPictureToJpgTest, AFullDiskSaysSoAndKeepsTheEarlierPhoto) {
  const fs::path disk = tree.MakeDir("disk");
  testing::RunWithSmallDisk(disk.string(), 4, [&] {
    // The earlier photo is written inside the callback, where the small disk is in use, and its
    // stream is closed by the inner block so that the text is on the disk before the save starts.
    const fs::path photo = disk / "photo.jpg";
    { std::ofstream(photo) << "the earlier photo"; }
    const std::u16string file = FromUtf8(photo.string());
    EXPECT_EQ(Failure(file), u"Cannot save the image. GDI+ Error:7: " + file + u": No space left on device");
    std::ifstream in(photo);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The old content must survive whole: a save that emptied the target before finding the disk
    // full would lose it.
    EXPECT_EQ(kept, "the earlier photo");
  });
}

TEST_F(StdPictureToJpgTest, ANameWithANulInsideIsRefused) {
  // C file calls would stop at the NUL and write "a.jpg" instead. The name is refused with status
  // 2, not the 7 of a failed write, the message spells the NUL as \0, and the empty folder shows
  // that the shortened name was not used.
  const std::u16string file = tree.U16("a.jpg") + std::u16string(1, u'\0') + u"b";
  EXPECT_EQ(Failure(file),
            u"Cannot save the image. GDI+ Error:2: " + tree.U16("a.jpg") + u"\\0b: the name holds a NUL character");
  EXPECT_TRUE(fs::is_empty(tree.Root()));
}

}  // namespace
}  // namespace tessoma
