// Frames of camera formats turned into a DIB's bottom-up BGRx rows: the same pixels as one
// videoconvert pass over the whole frame, whether the frame is cut into bands or not.
#include "platform/dshow/gstreamer/dib_rows.h"

#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gst/handle.h"
#include "platform/gst/mapping.h"

namespace tessoma::testing {
namespace {

struct Case {
  const char* format;
  int width, height;
  bool decoded = false;  // as a JPEG decoder gives it: full range, chroma sited as JPEG has it
};

// gtest allows only letters, digits and underscores in these names and needs each to be unique.
// The suffix marks decoder-style frames, as in I420_1920x1080_decoded.
std::string Name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.format) + "_" + std::to_string(info.param.width) + "x" +
         std::to_string(info.param.height) + (info.param.decoded ? "_decoded" : "");
}

class dshowDibRows : public ::testing::TestWithParam<Case> {
 protected:
  // GStreamer has to be initialised before any buffer or converter is made. The plain test at the
  // end does not use this fixture and so calls gst_init itself, which may be repeated.
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
};

// Noise exposes a band that reads or writes a row of its neighbour.
gst::Buffer NoiseFrame(const GstVideoInfo& info) {
  gst::Buffer buffer = gst::Buffer::Adopt(gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr));
  gst::BufferMapping bytes(buffer.get(), GST_MAP_WRITE);
  // The fixed seed gives the same noise on every run, so a failing case can be repeated.
  std::mt19937 random(7);
  for (gsize i = 0; i < bytes.size(); ++i) bytes.data()[i] = static_cast<guint8>(random());
  return buffer;
}

// One single-threaded converter over the whole frame, top row first.
std::vector<std::uint8_t> Reference(const GstVideoInfo& in, gst::VideoFrameMapping& source) {
  GstVideoInfo out;
  gst_video_info_set_format(&out, GST_VIDEO_FORMAT_BGRx, GST_VIDEO_INFO_WIDTH(&in), GST_VIDEO_INFO_HEIGHT(&in));
  gst::Buffer target = gst::Buffer::Adopt(gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&out), nullptr));
  std::vector<std::uint8_t> rows;
  {
    gst::VideoFrameMapping frame(out, target.get(), GST_MAP_WRITE);
    // With one thread the frame is not split up, which makes this the yardstick for banded output.
    // The converter takes ownership of the options structure, so only the converter is freed.
    GstVideoConverter* converter = gst_video_converter_new(
        &in, &out, gst_structure_new("config", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, 1u, nullptr));
    gst_video_converter_frame(converter, source.get(), frame.get());
    gst_video_converter_free(converter);
    for (int y = 0; y < frame.height(); ++y) rows.insert(rows.end(), frame.row(0, y), frame.row(0, y) + frame.width() * 4);
  }
  return rows;
}

TEST_P(dshowDibRows, MatchesOneConversionOfTheWholeFrameRowForRow) {
  const Case c = GetParam();
  GstVideoInfo in;
  ASSERT_TRUE(gst_video_info_set_format(&in, gst_video_format_from_string(c.format), static_cast<guint>(c.width),
                                        static_cast<guint>(c.height)));
  // gst_video_info_set_format has already filled in default colours. They are replaced before the
  // frame is mapped, because the mapped frame is all that DibRows is given to learn the format
  // from.
  if (c.decoded) {
    ASSERT_TRUE(gst_video_colorimetry_from_string(&in.colorimetry, "1:4:0:0"));
    in.chroma_site = GST_VIDEO_CHROMA_SITE_JPEG;
  }
  gst::Buffer buffer = NoiseFrame(in);
  gst::VideoFrameMapping source(in, buffer.get(), GST_MAP_READ);
  ASSERT_TRUE(source);
  const std::vector<std::uint8_t> reference = Reference(in, source);

  const std::size_t rowBytes = static_cast<std::size_t>(c.width) * 4;
  // Guard bytes after the rows catch a write past them.
  std::vector<std::uint8_t> dib(rowBytes * static_cast<std::size_t>(c.height) + 64, 0xAB);
  dshow::DibRows rows;
  for (int pass = 0; pass < 2; ++pass) {  // the second pass reuses the converters made by the first
    ASSERT_TRUE(rows.Write(source.get(), dib.data()));
    int wrongRows = 0;
    for (int y = 0; y < c.height; ++y) {
      const std::uint8_t* got = dib.data() + static_cast<std::size_t>(y) * rowBytes;
      // The DIB runs bottom-up and the reference top-down, so for 120 rows DIB row 0 is compared
      // with reference row 119.
      const std::uint8_t* want = reference.data() + static_cast<std::size_t>(c.height - 1 - y) * rowBytes;
      // Only three bytes of each pixel count, the fourth being padding, and a row is counted once
      // however many of its pixels differ.
      for (int x = 0; x < c.width; ++x)
        if (std::memcmp(got + 4 * x, want + 4 * x, 3) != 0) {
          ++wrongRows;
          break;
        }
    }
    EXPECT_EQ(wrongRows, 0) << "pass " << pass;
    EXPECT_TRUE(std::all_of(dib.end() - 64, dib.end(), [](std::uint8_t b) { return b == 0xAB; })) << "pass " << pass;
  }
}

// The odd sizes matter for formats with halved chroma: in 4:2:0 one chroma row serves two picture
// rows, so 723 rows need 362 chroma rows and the last one serves a single row. A band that starts
// or ends at the wrong chroma row shows up as wrong rows.
INSTANTIATE_TEST_SUITE_P(Formats, dshowDibRows,
                         ::testing::Values(Case{"YUY2", 160, 120}, Case{"YUY2", 1280, 720}, Case{"YUY2", 1282, 723},
                                           Case{"UYVY", 1920, 1080}, Case{"BGRx", 1280, 720}, Case{"RGB", 1280, 720},
                                           Case{"I420", 1280, 720}, Case{"I420", 1920, 1080, true},
                                           Case{"I420", 1281, 723}, Case{"YV12", 1282, 720}, Case{"NV12", 1281, 721}),
                         Name);

TEST(dshowDibRowsFormat, AFrameOfANewFormatGetsConvertersOfItsOwn) {
  gst_init(nullptr, nullptr);
  dshow::DibRows rows;
  // The size stays the same, so the format alone tells the frames apart. YUY2 comes round again to
  // check that returning to an earlier format works as well as the first change.
  for (const char* format : {"YUY2", "I420", "YUY2"}) {
    GstVideoInfo in;
    gst_video_info_set_format(&in, gst_video_format_from_string(format), 1280, 720);
    gst::Buffer buffer = NoiseFrame(in);
    gst::VideoFrameMapping source(in, buffer.get(), GST_MAP_READ);
    const std::vector<std::uint8_t> reference = Reference(in, source);
    // 720 rows of 5120 bytes each, 3686400 in all, with no padding between them.
    std::vector<std::uint8_t> dib(1280 * 4 * 720);
    ASSERT_TRUE(rows.Write(source.get(), dib.data()));
    // Bottom row first.
    EXPECT_EQ(std::memcmp(dib.data(), reference.data() + 1280 * 4 * 719, 1280 * 4), 0) << format;
    // The DIB's last row, at byte 5120 * 719 = 3681280, is the picture's top row. Checking just
    // the two outer rows shows both the order and the format, and here the padding byte is
    // compared too.
    EXPECT_EQ(std::memcmp(dib.data() + 1280 * 4 * 719, reference.data(), 1280 * 4), 0) << format;
  }
}

}  // namespace
}  // namespace tessoma::testing
