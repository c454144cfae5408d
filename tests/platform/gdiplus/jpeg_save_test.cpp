/*
 * Tests saving GDI bitmaps as JPEG files through the flat Gdiplus functions. A test paints a
 * section, makes an image from its handle, saves it into a temporary folder of its own, and then
 * reads the file back with the helpers of jpeg_file.h to check pixels, markers and quality. The
 * fixture keeps the images and sections and releases them in a fixed order, so that its leak
 * counts hold. Failure tests check the status, the text of GdipLastSaveFailure and that the folder
 * is unchanged.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "platform/com/text.h"
#include "platform/gdi.h"
#include "platform/gdiplus.h"
#include "tests/platform/gdi/dib_builder.h"
#include "tests/platform/gdiplus/jpeg_file.h"
#include "tests/support/ChildProcess.h"

namespace tessoma {
namespace {

namespace fs = std::filesystem;
using namespace Gdiplus;
using testing::DecodeJpeg;
using testing::DibFormat;
using testing::MakeSection;
using testing::Quad;
using testing::ReadBytes;
using testing::Section;

// The class id of the PNG encoder, which the save refuses with UnknownImageFormat. One test also
// uses it as a parameter id that means nothing to the JPEG encoder.
constexpr CLSID kPngEncoder = GUID::Parse("{557CF406-1A04-11D3-9A73-0000F81EF32E}");

// One quality parameter, laid out as callers fill it.
struct QualityParams {
  // The parameter block stores the address of value, not the number, so this object must outlive
  // the call that reads params.
  explicit QualityParams(std::uint32_t q) : value(q) {
    params.Count = 1;
    params.Parameter[0] = {EncoderQuality, 1, EncoderParameterValueTypeLong, &value};
  }
  // A copied params would still point at the value inside the object it was copied from.
  QualityParams(const QualityParams&) = delete;
  std::uint32_t value;
  EncoderParameters params;
};

// Starts Gdiplus and makes a fresh folder for each test, then takes both down again. Images and
// sections made through the helpers belong to the fixture. A test that deletes a section itself
// clears sections_, so that TearDown does not delete a stale handle.
class PlatformGdiplusJpegSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before GdiplusStartup and compared after GdiplusShutdown, so handles left behind by
    // either would show up too.
    gdiBefore_ = GdiHandleCountForTesting();
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    // mkdtemp replaces the Xs in place, so this has to be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/tessoma-jpeg-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Images go first, while Gdiplus is still running. The image count must be zero before the
    // shutdown, and the handle count is compared last, when sections and library are both gone.
    for (GpBitmap* b : bitmaps_) EXPECT_EQ(GdipDisposeImage(b), Ok);
    for (HBITMAP h : sections_) DeleteObject(h);
    EXPECT_EQ(GdipImageCountForTesting(), 0u);
    GdiplusShutdown(token_);
    EXPECT_EQ(GdiHandleCountForTesting(), gdiBefore_);
    std::error_code ec;
    // The owner needs write access to the folder to remove its entries. The error code versions
    // keep a failed cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }

  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
  // Full paths of everything below the folder, subfolders included. Comparing two listings shows a
  // leftover temporary file whatever its name.
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) names.insert(e.path().string());
    return names;
  }

  Section NewSection(const DibFormat& format) {
    auto s = MakeSection(format);
    EXPECT_NE(s.handle, 0u);
    sections_.push_back(s.handle);
    return s;
  }
  GpBitmap* BitmapOf(HBITMAP hbm) {
    GpBitmap* b = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(hbm, 0, &b), Ok);
    // A failed creation is reported above and not recorded, so TearDown never disposes a null
    // image.
    if (b) bitmaps_.push_back(b);
    return b;
  }
  // Red, green, blue and white quarters, red at the top left.
  static void PaintQuarters(const Section& s) {
    // The height in the format is negative for top-down sections, so the loop uses Height(), the
    // number of rows. Here y counts from the top of the picture in both row orders.
    const std::int32_t w = s.format.width, h = s.Height();
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        bool left = x < w / 2, top = y < h / 2;
        s.Put(x, y, top ? (left ? 0xFF0000 : 0x00FF00) : (left ? 0x0000FF : 0xFFFFFF));
      }
  }
  static void ExpectQuarters(const testing::DecodedJpeg& d) {
    ASSERT_TRUE(d.ok);
    // The middle of each quarter, far from the edges where JPEG blurs neighbouring colours. For 64
    // by 48 these are (16, 12), (48, 12), (16, 36) and (48, 36), with the edges at x = 32 and y =
    // 24.
    const std::pair<int, int> centers[4] = {{d.width / 4, d.height / 4}, {3 * d.width / 4, d.height / 4},
                                            {d.width / 4, 3 * d.height / 4}, {3 * d.width / 4, 3 * d.height / 4}};
    const std::uint32_t expected[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int i = 0; i < 4; ++i) {
      std::uint32_t got = d.At(centers[i].first, centers[i].second);
      // Red, green and blue are compared one at a time, because a difference of the packed numbers
      // would weigh red far above blue. The margin of 12 allows for lossy coding, while swapped
      // channels or a flipped picture miss by about 255.
      for (int shift : {16, 8, 0}) {
        int a = static_cast<int>((got >> shift) & 0xFF), e = static_cast<int>((expected[i] >> shift) & 0xFF);
        EXPECT_NEAR(a, e, 12) << "quarter " << i << " is " << std::hex << got;
      }
    }
  }

  ULONG_PTR token_ = 0;
  std::string dir_;
  std::size_t gdiBefore_ = 0;
  // Images that TearDown disposes. A test that disposes one itself must keep it out of this list.
  std::vector<GpBitmap*> bitmaps_;
  std::vector<HBITMAP> sections_;
};

// One pixel layout to encode. The name becomes the suffix of the test name, where GoogleTest
// accepts only letters, digits and underscores.
struct FormatCase {
  const char* name;
  DibFormat format;
};
// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// structure.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class PlatformGdiplusJpegFormat : public PlatformGdiplusJpegSave, public ::testing::WithParamInterface<FormatCase> {};

// Upright here covers both row order and channel order: the four quarters differ in colour, so a
// vertical flip, a mirror image or a swap of red and blue each puts a wrong colour at some centre.
TEST_P(PlatformGdiplusJpegFormat, EncodesTheBitmapTheRightWayUp) {
  auto s = NewSection(GetParam().format);
  PaintQuarters(s);
  GpBitmap* bitmap = BitmapOf(s.handle);
  QualityParams q(90);
  const std::string path = PathOf("frame.jpg");
  ASSERT_EQ(GdipSaveImageToFile(bitmap, FromUtf8(path).c_str(), &CLSID_JpegEncoder, &q.params), Ok);
  auto decoded = DecodeJpeg(ReadBytes(path));
  EXPECT_EQ(decoded.width, s.format.width);
  EXPECT_EQ(decoded.height, s.Height());
  ExpectQuarters(decoded);
}

// The four colours PaintQuarters draws, so the palette case has an exact entry for each.
const std::vector<RGBQUAD> kTable = {Quad(0xFF0000), Quad(0x00FF00), Quad(0x0000FF), Quad(0xFFFFFF)};

// Negative heights are top-down. A width of 62 at 24 bits takes 186 bytes a row, which a DIB pads
// to 188, so a reader that ignores the padding slants the picture. The rgbx32 masks put red in the
// lowest byte, the reverse of the usual order. The 16-bit case without masks is 5-5-5, while the
// one with masks gives green six bits.
INSTANTIATE_TEST_SUITE_P(
    Formats, PlatformGdiplusJpegFormat,
    ::testing::Values(FormatCase{"bgrx32_bottom_up", {64, 48, 32}}, FormatCase{"bgrx32_top_down", {64, -48, 32}},
                      FormatCase{"bgr24_bottom_up_padded", {62, 48, 24}},
                      FormatCase{"bgr24_top_down_padded", {62, -46, 24}},
                      FormatCase{"rgbx32", {64, 48, 32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000}}},
                      FormatCase{"rgb565_top_down", {64, -48, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}}},
                      FormatCase{"rgb555_bottom_up", {64, 48, 16}},
                      FormatCase{"palette8_bottom_up", {64, 48, 8, BI_RGB, {}, kTable}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformGdiplusJpegSave, WritesABaselineJfifWithQuarterChroma) {
  auto s = NewSection(DibFormat{640, 480, 32});
  PaintQuarters(s);
  const std::string path = PathOf("snap.jpg");
  QualityParams q(80);
  ASSERT_EQ(GdipSaveImageToFile(BitmapOf(s.handle), FromUtf8(path).c_str(), &CLSID_JpegEncoder, &q.params), Ok);
  auto bytes = ReadBytes(path);
  auto markers = testing::JpegMarkers(bytes);
  ASSERT_FALSE(markers.empty());
  // JpegMarkers leaves out the start-of-image marker, so the first entry is the segment right
  // behind it.
  EXPECT_EQ(markers.front(), 0xE0);  // APP0, the JFIF header
  EXPECT_NE(std::find(markers.begin(), markers.end(), 0xC0), markers.end()) << "no baseline frame";
  // These frame types are extended sequential, progressive and lossless. None may appear beside
  // the baseline frame.
  for (std::uint8_t sof : {0xC1, 0xC2, 0xC3}) EXPECT_EQ(std::find(markers.begin(), markers.end(), sof), markers.end());
  // The file must end with the end-of-image marker, 0xFF 0xD9, which a truncated file would lack.
  EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
  EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
  EXPECT_EQ(DecodeJpeg(bytes).subsampling, TJSAMP_420);
  EXPECT_EQ(Listing(), std::set<std::string>{path});  // no temporary file left beside it
  // Any decoder opens it, not only the one that wrote it.
  if (std::system("command -v djpeg >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("djpeg '" + path + "' >/dev/null").c_str()), 0);
  }
}

TEST_F(PlatformGdiplusJpegSave, QualityReachesTheEncoder) {
  // Detail everywhere, so the quality shows in the file size.
  auto s = NewSection(DibFormat{320, 240, 32});
  for (std::int32_t y = 0; y < 240; ++y)
    for (std::int32_t x = 0; x < 320; ++x) {
      // The three copied bytes are blue, green and red. Since v fits in one byte, green and red
      // become 0, and green is then overwritten. At x = 10, y = 5 blue is 70 ^ 65 = 7, green is 15
      // and red stays 0.
      std::uint32_t v = ((x * 7) ^ (y * 13)) & 0xFF;
      std::memcpy(s.Row(y) + 4 * x, &v, 3);
      s.Row(y)[4 * x + 1] = static_cast<std::uint8_t>(x + y);
    }
  GpBitmap* bitmap = BitmapOf(s.handle);
  // Saves the same image under another name, so the files differ only through their parameters.
  auto save = [&](const std::string& name, const EncoderParameters* params) {
    const std::string path = PathOf(name);
    EXPECT_EQ(GdipSaveImageToFile(bitmap, FromUtf8(path).c_str(), &CLSID_JpegEncoder, params), Ok);
    return path;
  };
  QualityParams q80(80), q30(30), q0(0), q100(100);
  // A block whose Count is 0. It must act like a null pointer and select the default quality.
  EncoderParameters noParams{};
  const std::string p80 = save("q80.jpg", &q80.params), p30 = save("q30.jpg", &q30.params);
  const std::string pDefault = save("default.jpg", nullptr), pEmpty = save("empty.jpg", &noParams);
  // The two ends of the quality range. Only the status is checked, inside save.
  save("q0.jpg", &q0.params);
  save("q100.jpg", &q100.params);
  // Quality 80 must give more than one and a half times the bytes of quality 30. A parameter that
  // was ignored would give equal sizes.
  EXPECT_GT(fs::file_size(p80), fs::file_size(p30) * 3 / 2);
  EXPECT_EQ(ReadBytes(pDefault), ReadBytes(pEmpty));
  if (!testing::HaveIdentify()) {
    std::cout << "identify not found; quality estimates not checked\n";
    // The checks that need no outside tool are done by now, so a machine without ImageMagick still
    // runs the useful part.
    return;
  }
  EXPECT_EQ(testing::IdentifyQuality(p80), 80);
  EXPECT_EQ(testing::IdentifyQuality(p30), 30);
  EXPECT_EQ(testing::IdentifyQuality(pDefault), static_cast<int>(kDefaultJpegQuality));
}

TEST_F(PlatformGdiplusJpegSave, TheBitmapIsACopyTakenWhenItIsMade) {
  auto s = NewSection(DibFormat{64, 48, 32});
  PaintQuarters(s);
  GpBitmap* bitmap = BitmapOf(s.handle);
  // Changing the pixels and then deleting the section tells a copy from a view: an image still
  // reading the section would come out black.
  std::memset(s.bits, 0, s.Stride() * s.Height());  // black now, and then gone
  ASSERT_EQ(DeleteObject(s.handle), 1);
  // The section is already deleted, so TearDown must not see its handle again.
  sections_.clear();
  const std::string path = PathOf("copy.jpg");
  ASSERT_EQ(GdipSaveImageToFile(bitmap, FromUtf8(path).c_str(), &CLSID_JpegEncoder, nullptr), Ok);
  ExpectQuarters(DecodeJpeg(ReadBytes(path)));
  UINT w = 0, h = 0;
  EXPECT_EQ(GdipGetImageWidth(bitmap, &w), Ok);
  EXPECT_EQ(GdipGetImageHeight(bitmap, &h), Ok);
  EXPECT_EQ(w, 64u);
  EXPECT_EQ(h, 48u);
}

// For an owner that leaves its section alone: the bitmap reads the section's own pixels, and
// keeps them alive after the section is deleted; formats the encoder cannot read as they lie
// are copied.
TEST_F(PlatformGdiplusJpegSave, AReadingBitmapReadsTheSectionWhereItLies) {
  // The 32-bit and 24-bit sections are read in place, one of them bottom-up and the other
  // top-down. The 16-bit one stands for the formats that are copied.
  for (const DibFormat& format : {DibFormat{64, 48, 32}, DibFormat{64, -48, 24}, DibFormat{64, 48, 16}}) {
    SCOPED_TRACE(format.bitCount);
    auto s = NewSection(format);
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapReadingHBITMAP(s.handle, &bitmap), Ok);
    // Made without BitmapOf, so it has to be handed to the fixture by hand.
    bitmaps_.push_back(bitmap);
    // Painting this late separates the two behaviours: a view shows the quarters, a copy keeps the
    // black from before.
    PaintQuarters(s);  // after the bitmap was made
    ASSERT_EQ(DeleteObject(s.handle), 1);
    sections_.clear();
    const std::string path = PathOf("view-" + std::to_string(format.bitCount) + ".jpg");
    ASSERT_EQ(GdipSaveImageToFile(bitmap, FromUtf8(path).c_str(), &CLSID_JpegEncoder, nullptr), Ok);
    const testing::DecodedJpeg decoded = DecodeJpeg(ReadBytes(path));
    if (format.bitCount == 16) {
      // The copy was taken before the paint: all black.
      ASSERT_TRUE(decoded.ok);
      // Not an exact 0, since the coding is lossy, but far below the 255 that any painted quarter
      // would bring.
      EXPECT_LT(*std::max_element(decoded.rgb.begin(), decoded.rgb.end()), 8);
    } else {
      ExpectQuarters(decoded);
    }
  }
  GpBitmap* none = nullptr;
  // 0x1234 names no bitmap here. The call must fail and leave the output null.
  EXPECT_EQ(GdipCreateBitmapReadingHBITMAP(0x1234, &none), InvalidParameter);
  EXPECT_EQ(none, nullptr);
}

TEST_F(PlatformGdiplusJpegSave, AFileAlreadyThereIsReplacedWhole) {
  const std::string path = PathOf("old.jpg");
  { std::ofstream(path) << std::string(100000, 'x'); }
  auto s = NewSection(DibFormat{16, 16, 24});
  PaintQuarters(s);
  ASSERT_EQ(GdipSaveImageToFile(BitmapOf(s.handle), FromUtf8(path).c_str(), &CLSID_JpegEncoder, nullptr), Ok);
  auto bytes = ReadBytes(path);
  // Writing over the old file without truncating it would leave the length at 100000 bytes.
  EXPECT_LT(bytes.size(), 100000u);
  EXPECT_TRUE(DecodeJpeg(bytes).ok);
  EXPECT_EQ(Listing(), std::set<std::string>{path});
}

TEST_F(PlatformGdiplusJpegSave, WideTextPathsReachTheFileSystemAsUtf8) {
  auto s = NewSection(DibFormat{8, 8, 32});
  // The two Chinese characters are one UTF-16 unit each but three bytes each in UTF-8, so a
  // conversion that narrows each unit to a byte gives another name.
  const std::u16string name = u"拍照_20240102_030405.jpg";
  ASSERT_EQ(GdipSaveImageToFile(BitmapOf(s.handle), (FromUtf8(dir_) + u"/" + name).c_str(), &CLSID_JpegEncoder,
                                nullptr),
            Ok);
  EXPECT_TRUE(fs::exists(PathOf(ToUtf8(name))));
}

// A name no file name's bytes stand for fails and writes nothing, rather than another file.
TEST_F(PlatformGdiplusJpegSave, NamesReachTheFileSystemAsTheirBytesOrNotAtAll) {
  auto s = NewSection(DibFormat{8, 8, 32});
  GpBitmap* bitmap = BitmapOf(s.handle);
  // Bytes that are not UTF-8 travel as escaped bytes and come back as themselves.
  const std::string stray = PathOf("a\xFF.jpg");
  // The byte 0xFF never occurs in UTF-8. It must survive the trip to wide text and back, which the
  // listing below confirms by comparing the name byte for byte.
  ASSERT_EQ(GdipSaveImageToFile(bitmap, FromUtf8(stray).c_str(), &CLSID_JpegEncoder, nullptr), Ok);
  EXPECT_EQ(GdipLastSaveFailure(), u"");
  EXPECT_EQ(Listing(), std::set<std::string>{stray});
  EXPECT_TRUE(DecodeJpeg(ReadBytes(stray)).ok);
  // Both units are halves of a surrogate pair standing alone. 0xD800 is a first half with no
  // second half behind it. 0xDC41 is a second half, and its low byte 0x41 is plain ASCII, so it
  // does not pass as an escaped byte either.
  for (char16_t lone : {u'\xD800', u'\xDC41'}) {
    const std::u16string name = FromUtf8(PathOf("b")) + lone + u".jpg";
    EXPECT_EQ(GdipSaveImageToFile(bitmap, name.c_str(), &CLSID_JpegEncoder, nullptr), Win32Error);
    // The C library's text for EILSEQ, the error for characters that cannot be converted.
    EXPECT_EQ(GdipLastSaveFailure(), u"Invalid or incomplete multibyte or wide character");
  }
  EXPECT_EQ(Listing(), std::set<std::string>{stray});
}

// One path that cannot be written. prepare is a plain function pointer, so the lambdas in the
// table cannot capture and get the folder as an argument.
struct UnwritableCase {
  const char* name;
  // Prepares the folder and gives the path to save to.
  std::string (*prepare)(const std::string& dir);
  std::u16string reason;  // the system's, as GdipLastSaveFailure gives it
};
void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class PlatformGdiplusJpegUnwritable : public PlatformGdiplusJpegSave, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(PlatformGdiplusJpegUnwritable, GivesWin32ErrorAndItsReasonAndWritesNothing) {
  auto s = NewSection(DibFormat{8, 8, 32});
  GpBitmap* bitmap = BitmapOf(s.handle);
  const std::string path = GetParam().prepare(dir_);
  // Listed after prepare has run, so the files and folders it made count as already there and only
  // traces of the save would differ.
  auto before = Listing();
  EXPECT_EQ(GdipSaveImageToFile(bitmap, FromUtf8(path).c_str(), &CLSID_JpegEncoder, nullptr), Win32Error);
  EXPECT_EQ(GdipLastSaveFailure(), GetParam().reason);
  EXPECT_EQ(Listing(), before);
  // The reason is the last call's: a call that fails otherwise has none.
  EXPECT_EQ(GdipSaveImageToFile(bitmap, FromUtf8(path).c_str(), &kPngEncoder, nullptr), UnknownImageFormat);
  EXPECT_EQ(GdipLastSaveFailure(), u"");
}

// Each reason is the system's text for a different way to fail. The long name is 300 + 4 = 304
// bytes, above the usual Linux limit of 255 for one name. The cases ending in a folder or a
// separator check that the save does not turn such a path into a file name of its own.
INSTANTIATE_TEST_SUITE_P(
    Paths, PlatformGdiplusJpegUnwritable,
    ::testing::Values(
        UnwritableCase{"missing_folder", [](const std::string& d) { return d + "/missing/snap.jpg"; },
                       u"No such file or directory"},
        UnwritableCase{"folder_is_a_file",
                       [](const std::string& d) {
                         // The stream is a temporary, so the file is written and closed at the end
                         // of this statement, before the path is used.
                         std::ofstream(d + "/plain") << "x";
                         return d + "/plain/snap.jpg";
                       },
                       u"Not a directory"},
        UnwritableCase{"path_is_a_folder",
                       [](const std::string& d) {
                         fs::create_directory(d + "/sub");
                         return d + "/sub";
                       },
                       u"Is a directory"},
        UnwritableCase{"trailing_separator", [](const std::string& d) { return d + "/"; }, u"Is a directory"},
        UnwritableCase{"empty_path", [](const std::string&) { return std::string(); }, u"No such file or directory"},
        UnwritableCase{"name_too_long", [](const std::string& d) { return d + "/" + std::string(300, 'x') + ".jpg"; },
                       u"File name too long"},
        // Not even the superuser may create files here.
        UnwritableCase{"kernel_folder", [](const std::string&) { return std::string("/proc/tessoma-snap.jpg"); },
                       u"No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformGdiplusJpegSave, FolderOrFileWithoutWritePermissionGivesWin32Error) {
  auto s = NewSection(DibFormat{8, 8, 32});
  GpBitmap* bitmap = BitmapOf(s.handle);
  // mkdtemp makes the folder for its owner alone. Without this, the other user could not even
  // enter it, and every save would be denied for that reason and not for the permissions under
  // test.
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  const std::string ro = PathOf("readonly.jpg");
  { std::ofstream(ro) << "keep"; }
  ::chmod(ro.c_str(), 0444);
  fs::create_directory(PathOf("locked"));
  ::chmod(PathOf("locked").c_str(), 0555);
  // Permissions do not bind the superuser: the checks run as nobody.
  testing::RunAsNobody([&] {
    EXPECT_EQ(GdipSaveImageToFile(bitmap, FromUtf8(ro).c_str(), &CLSID_JpegEncoder, nullptr), Win32Error);
    EXPECT_EQ(GdipLastSaveFailure(), u"Permission denied");
    EXPECT_EQ(GdipSaveImageToFile(bitmap, FromUtf8(PathOf("locked/snap.jpg")).c_str(), &CLSID_JpegEncoder, nullptr),
              Win32Error);
    EXPECT_EQ(GdipLastSaveFailure(), u"Permission denied");
  });
  // The four bytes of "keep": the refused save neither truncated nor replaced the file.
  EXPECT_EQ(ReadBytes(ro).size(), 4u);
  EXPECT_TRUE(fs::is_empty(PathOf("locked")));
}

TEST_F(PlatformGdiplusJpegSave, AFullDiskGivesWin32ErrorAndKeepsTheEarlierFile) {
  auto s = NewSection(DibFormat{320, 240, 32});
  for (std::int32_t y = 0; y < 240; ++y)
    for (std::int32_t x = 0; x < 320; ++x) s.Put(x, y, static_cast<std::uint32_t>((x * 7919) ^ (y * 104729)));
  GpBitmap* bitmap = BitmapOf(s.handle);
  fs::create_directory(PathOf("disk"));
  testing::RunWithSmallDisk(PathOf("disk"), 16, [&] {
    const std::string path = PathOf("disk/snap.jpg");
    { std::ofstream(path) << "the earlier photo"; }
    QualityParams q(100);
    EXPECT_EQ(GdipSaveImageToFile(bitmap, FromUtf8(path).c_str(), &CLSID_JpegEncoder, &q.params), Win32Error);
    EXPECT_EQ(GdipLastSaveFailure(), u"No space left on device");
    const auto kept = ReadBytes(path);
    // The earlier content must be whole after the failure, so the save may not empty or overwrite
    // the old file before the new one is complete.
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the earlier photo");
    // Counts the entries of the folder. One means the earlier photo alone, with no partial file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("disk")), fs::directory_iterator()), 1);
  });
}

TEST_F(PlatformGdiplusJpegSave, WrongArgumentsGiveTheirStatusAndWriteNothing) {
  auto s = NewSection(DibFormat{8, 8, 32});
  GpBitmap* bitmap = BitmapOf(s.handle);
  const std::u16string path = FromUtf8(PathOf("bad.jpg"));
  std::uint32_t quality = 80;
  std::uint16_t shortQuality = 80;
  // Saves with a block holding just this parameter, so each call below differs from the valid one
  // at the end in a single field.
  auto with = [&](EncoderParameter p) {
    EncoderParameters params{1, {p}};
    return GdipSaveImageToFile(bitmap, path.c_str(), &CLSID_JpegEncoder, &params);
  };
  EXPECT_EQ(GdipSaveImageToFile(nullptr, path.c_str(), &CLSID_JpegEncoder, nullptr), InvalidParameter);
  // A real address, but of a number and not of an image. The call must recognise that it never
  // handed out this pointer.
  EXPECT_EQ(GdipSaveImageToFile(reinterpret_cast<GpImage*>(&quality), path.c_str(), &CLSID_JpegEncoder, nullptr),
            InvalidParameter);
  EXPECT_EQ(GdipSaveImageToFile(bitmap, nullptr, &CLSID_JpegEncoder, nullptr), InvalidParameter);
  EXPECT_EQ(GdipSaveImageToFile(bitmap, path.c_str(), nullptr, nullptr), InvalidParameter);
  EXPECT_EQ(GdipSaveImageToFile(bitmap, path.c_str(), &kPngEncoder, nullptr), UnknownImageFormat);
  // A valid GUID that names a parameter, not an encoder.
  EXPECT_EQ(GdipSaveImageToFile(bitmap, path.c_str(), &EncoderQuality, nullptr), UnknownImageFormat);
  // The first value above the range. 100 itself is accepted in the quality test.
  QualityParams over(101);
  EXPECT_EQ(GdipSaveImageToFile(bitmap, path.c_str(), &CLSID_JpegEncoder, &over.params), InvalidParameter);
  // The number 80 would be fine. Only the declared type is wrong, and it is refused, not
  // converted.
  EXPECT_EQ(with({EncoderQuality, 1, EncoderParameterValueTypeShort, &shortQuality}), InvalidParameter);
  // Quality takes exactly one value, so a count of 0 is refused here and a count of 2 next.
  EXPECT_EQ(with({EncoderQuality, 0, EncoderParameterValueTypeLong, &quality}), InvalidParameter);
  EXPECT_EQ(with({EncoderQuality, 2, EncoderParameterValueTypeLong, &quality}), InvalidParameter);
  EXPECT_EQ(with({EncoderQuality, 1, EncoderParameterValueTypeLong, nullptr}), InvalidParameter);
  // An unknown parameter id is an error and is not skipped.
  EXPECT_EQ(with({kPngEncoder, 1, EncoderParameterValueTypeLong, &quality}), InvalidParameter);
  EXPECT_TRUE(fs::is_empty(dir_));
  // Shows that the refusals came from the changed fields and not from the image or the path. It
  // runs after the check for an empty folder because it creates the file.
  EXPECT_EQ(with({EncoderQuality, 1, EncoderParameterValueTypeLong, &quality}), Ok);  // the same call, done right
}

TEST_F(PlatformGdiplusJpegSave, BitmapsComeOnlyFromLiveBitmapHandles) {
  HDC dc = CreateCompatibleDC(0);
  auto s = NewSection(DibFormat{8, 8, 32});
  // Starts as a non-null marker, so finding null after the failed call proves that the call
  // cleared it.
  GpBitmap* out = reinterpret_cast<GpBitmap*>(1);
  EXPECT_EQ(GdipCreateBitmapFromHBITMAP(0, 0, &out), InvalidParameter);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(GdipCreateBitmapFromHBITMAP(dc, 0, &out), InvalidParameter);
  EXPECT_EQ(GdipCreateBitmapFromHBITMAP(s.handle, 0, nullptr), InvalidParameter);
  // A bitmap still selected into a context can be read, as the picture's usually is not.
  HGDIOBJ stock = SelectObject(dc, s.handle);
  EXPECT_NE(BitmapOf(s.handle), nullptr);
  // The stock bitmap is a bitmap too.
  GpBitmap* mono = BitmapOf(stock);
  UINT w = 0;
  EXPECT_EQ(GdipGetImageWidth(mono, &w), Ok);
  EXPECT_EQ(w, 1u);
  // The section must leave the context first, or DeleteObject would refuse it.
  SelectObject(dc, stock);
  EXPECT_EQ(DeleteObject(s.handle), 1);
  sections_.clear();
  EXPECT_EQ(GdipCreateBitmapFromHBITMAP(s.handle, 0, &out), InvalidParameter);  // stale now
  EXPECT_EQ(DeleteDC(dc), 1);

  // Kept out of bitmaps_, because this test disposes the image itself and TearDown expects every
  // disposal to succeed.
  GpBitmap* once = nullptr;
  auto t = NewSection(DibFormat{8, 8, 32});
  ASSERT_EQ(GdipCreateBitmapFromHBITMAP(t.handle, 0, &once), Ok);
  EXPECT_EQ(GdipDisposeImage(once), Ok);
  // A pointer already disposed is refused like one that never was an image, and the save below
  // treats it the same way.
  EXPECT_EQ(GdipDisposeImage(once), InvalidParameter);
  EXPECT_EQ(GdipDisposeImage(nullptr), InvalidParameter);
  EXPECT_EQ(GdipSaveImageToFile(once, FromUtf8(PathOf("x.jpg")).c_str(), &CLSID_JpegEncoder, nullptr),
            InvalidParameter);
}

// Frames large enough to be encoded in strips on several threads decode to exactly the
// pixels of one single-pass encode, in either row order and at a height that ends part
// way through a block row, and keep the quality they were asked for.
TEST_F(PlatformGdiplusJpegSave, LargeFramesDecodeAsOneSinglePassEncode) {
  // With 4:2:0 chroma a block row is 16 lines high. 707 = 44 * 16 + 3, so the last one holds only
  // three lines of picture. The width, 1000 = 62 * 16 + 8, ends part way through a block as well.
  constexpr std::int32_t kWidth = 1000, kHeight = 707;
  for (std::int32_t height : {kHeight, -kHeight}) {
    SCOPED_TRACE(height);
    auto s = NewSection(DibFormat{kWidth, height, 32});
    for (std::int32_t y = 0; y < kHeight; ++y)
      for (std::int32_t x = 0; x < kWidth; ++x) {
        std::uint8_t* p = s.Row(y) + 4 * x;
        p[0] = static_cast<std::uint8_t>((x * 7) ^ (y * 13));
        p[1] = static_cast<std::uint8_t>(x + 3 * y);
        // Red follows one formula in the upper half and another below, so strips that were swapped
        // or repeated would show. Values wrap to a byte: at x = 300 in the upper half, 255 - 300 =
        // -45 becomes 211.
        p[2] = static_cast<std::uint8_t>(y < kHeight / 2 ? 255 - x : x * y);
      }
    const std::string path = PathOf(height > 0 ? "bottom-up.jpg" : "top-down.jpg");
    QualityParams q80(80);
    ASSERT_EQ(GdipSaveImageToFile(BitmapOf(s.handle), FromUtf8(path).c_str(), &CLSID_JpegEncoder, &q80.params), Ok);
    const auto bytes = ReadBytes(path);
    auto markers = testing::JpegMarkers(bytes);
    EXPECT_NE(std::find(markers.begin(), markers.end(), 0xC0), markers.end()) << "no baseline frame";

    // The same rows through TurboJPEG in one call.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(kWidth) * 4 * kHeight);
    // Row(y) counts from the top in both row orders, so the reference is upright and tightly
    // packed for either height.
    for (std::int32_t y = 0; y < kHeight; ++y)
      std::memcpy(rows.data() + static_cast<std::size_t>(y) * kWidth * 4, s.Row(y), kWidth * 4);
    tjhandle tj = tjInitCompress();
    unsigned char* ref = nullptr;
    unsigned long refSize = 0;
    // Colour order, chroma sampling and quality must match the save above, or the pixels would
    // differ for reasons unrelated to strips. The pitch of 0 means rows without padding, and the
    // null buffer lets TurboJPEG allocate the output.
    ASSERT_EQ(tjCompress2(tj, rows.data(), kWidth, 0, kHeight, TJPF_BGRX, &ref, &refSize, TJSAMP_420, 80, 0), 0);
    std::vector<std::uint8_t> reference(ref, ref + refSize);
    // The buffer came from TurboJPEG, so it goes back through tjFree once its bytes are copied.
    tjFree(ref);
    tjDestroy(tj);

    const auto got = DecodeJpeg(bytes), want = DecodeJpeg(reference);
    ASSERT_TRUE(got.ok);
    ASSERT_TRUE(want.ok);
    EXPECT_EQ(got.width, kWidth);
    EXPECT_EQ(got.height, kHeight);
    EXPECT_EQ(got.subsampling, TJSAMP_420);
    // Pixels are compared, not files, since an encode in strips may lay out its data differently.
    // Both pass through the same decoder, so all 1000 * 707 * 3 = 2,121,000 values must match
    // without a margin.
    EXPECT_TRUE(got.rgb == want.rgb) << "decoded pixels differ from a single-pass encode";
    if (testing::HaveIdentify()) {
      EXPECT_EQ(testing::IdentifyQuality(path), 80);
    }
    if (std::system("command -v djpeg >/dev/null 2>&1") == 0) {
      EXPECT_EQ(std::system(("djpeg '" + path + "' >/dev/null").c_str()), 0);
    }
  }
}

}  // namespace
}  // namespace tessoma
