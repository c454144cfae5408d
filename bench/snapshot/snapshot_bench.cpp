// SaveAsJpg on the running virtual camera at each size it offers, against two floors measured
// in the same run on the renderer's latest frame, alternating with it round by round:
//  - floor A, the same work: the frame in the camera's own format converted once to the DIB's
//    rows with the converter and the workers GetCurrentImage uses, encoded by TurboJPEG in the
//    strips and on the workers SaveAsJpg uses, and written to a new file as the JPEG writer
//    writes one (a temporary file synced and renamed, the folder synced);
//  - floor B, the physical limit: the camera's frame read once (de-interleaved straight into
//    the encoder's planes, strip by strip on the same workers), the same encode and write.
// Both are also run with one worker on both sides (the thread kept to one CPU, which the pool
// follows). Prints "snapshot ratio WxH: R", "snapshot ratio 1 worker WxH: R" and
// "snapshot ratio physical floor WxH: R" (median against median), the phases of SaveAsJpg,
// then the soak: 1000 snapshots must leave the GDI handle table where it started and the
// resident memory within 1 MiB of where it was after a warm-up. Exits 1 when a target is missed.
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "camera/clsCamera.h"
#include "platform/dshow/gstreamer/renderer_testing.h"
#include "platform/gdi.h"
#include "platform/gdiplus.h"
#include "platform/gdiplus/turbojpeg_handle.h"
#include "platform/gst/mapping.h"
#include "platform/handle/posix.h"
#include "platform/ole.h"
#include "platform/os.h"
#include "platform/parallel/batch.h"
#include "tests/support/clsCameraTestAccess.h"

namespace {

namespace fs = std::filesystem;
using namespace tessoma;
using Clock = std::chrono::steady_clock;

// One row per mode of the virtual camera; modes that other cameras offer (larger sizes,
// compressed formats) are rows added here.
struct Size {
  int width, height;
  double targetA, targetB;  // 0: measured and printed only
  const char* format = "";  // the camera's format, as its mode file names it; "" for its first
  std::string Name() const {
    return std::to_string(width) + "x" + std::to_string(height) + (*format ? std::string(" ") + format : "");
  }
  std::string Tag() const { return std::to_string(width) + "x" + std::to_string(height) + format; }
};
constexpr Size kSizes[] = {
    {640, 480, 0, 0},
    {1280, 720, 1.3, 2.0},
    {1920, 1080, 1.3, 2.0},
    {3840, 2160, 1.3, 2.0},
    // A webcam sending MJPEG: the renderer gets each frame decoded once, upstream.
    {1920, 1080, 1.3, 2.0, "MJPG"},
    {3840, 2160, 1.3, 2.0, "MJPG"},
};
constexpr Size kSoakSize = {1280, 720, 0, 0};
constexpr Size kMemorySize = {1920, 1080, 0, 0};
constexpr int kRounds = 40;
constexpr int kWarmUpRounds = 3;
constexpr int kWarmUpSnapshots = 50;
constexpr auto kWarmUpTime = std::chrono::seconds(1);
constexpr int kSoakSnapshots = 1000;
constexpr long kSoakRssLimitKiB = 1024;
constexpr int kQuality = 80;

fs::path gFolder;  // the camera's control folder and the files written, removed at the end

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

template <typename F>
double Seconds(F&& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// While alive, the calling thread runs on one of its CPUs only, so the workers' pool and
// everything that sizes its work by it see one CPU.
class OneCpu final {
 public:
  OneCpu() {
    CPU_ZERO(&saved_);
    ok_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0;
    if (!ok_) return;
    int cpu = sched_getcpu();
    if (cpu < 0 || !CPU_ISSET(cpu, &saved_))
      for (cpu = 0; cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &saved_); ++cpu) {
      }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ok_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneCpu() {
    if (ok_) sched_setaffinity(0, sizeof saved_, &saved_);
  }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;

 private:
  cpu_set_t saved_;
  bool ok_ = false;
};

// A camera running on the virtual camera in the given mode, with its first frame at that size
// arrived. Null when there is no such camera.
std::unique_ptr<clsCamera> StartAt(const Size& size) {
  std::ofstream(gFolder / "mode") << size.Name() << "\n";
  auto camera = std::make_unique<clsCamera>();
  (void)camera->StartCamera(0, size.width, size.height, 0);
  const ComPtr<IBasicVideo2>& video = clsCameraTestAccess::BasicVideo(*camera);
  if (!video) return nullptr;
  // Asking only for the size reads the renderer's latest frame without pausing the graph.
  const std::int32_t expected = 40 + size.width * size.height * 4;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    std::int32_t bytes = 0;
    if (video->GetCurrentImage(&bytes, nullptr) == S_OK && bytes == expected) return camera;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// ---- The floors' encode: the strips SaveAsJpg cuts, on the same workers, written as one file

constexpr int kMcuSide = 16;
constexpr std::int64_t kParallelPixels = 256 * 1024;

struct StripPlan {
  int stripRows = 0, strips = 1;
  unsigned interval = 0;  // MCUs per strip: the restart interval
};
StripPlan PlanStrips(int width, int height) {
  StripPlan plan;
  plan.stripRows = height;
  if (std::int64_t{width} * height < kParallelPixels) return plan;
  const int threads = parallel::MaxParts();
  const int mcuRows = (height + kMcuSide - 1) / kMcuSide;
  const int rows = (mcuRows + threads - 1) / threads * kMcuSide;
  const int strips = (height + rows - 1) / rows;
  const unsigned interval = static_cast<unsigned>(rows / kMcuSide) * static_cast<unsigned>((width + kMcuSide - 1) / kMcuSide);
  if (strips < 2 || interval > 0xFFFF) return plan;
  plan.stripRows = rows;
  plan.strips = strips;
  plan.interval = interval;
  return plan;
}

tjhandle Compressor() {
  thread_local gdiplus::TjHandle handle = gdiplus::TjHandle::Adopt(tjInitCompress());
  return handle.get();
}

// A strip's JPEG in a buffer kept from round to round.
struct Piece {
  std::vector<unsigned char> buffer;
  unsigned long size = 0;
  int rc = -1;
  std::size_t sof = 0, sos = 0, scan = 0;  // where its markers and its scan data are
};

bool ParsePiece(Piece& p) {
  const unsigned char* b = p.buffer.data();
  const std::size_t n = p.size;
  for (std::size_t pos = 2; pos + 4 <= n && b[pos] == 0xFF;) {
    const std::size_t len = (std::size_t{b[pos + 2]} << 8) | b[pos + 3];
    if (b[pos + 1] == 0xC0) p.sof = pos;
    if (b[pos + 1] == 0xDA) {
      p.sos = pos;
      p.scan = pos + 2 + len;
      return p.sof != 0 && p.scan <= n - 2;
    }
    pos += 2 + len;
  }
  return false;
}

// A new file written as the JPEG writer writes one, in the same system calls and nothing
// more: the name looked up, the folder opened, a temporary file beside it written and synced,
// renamed over the name, and the folder synced. Close's report counts, as it does there.
bool WriteDurably(const std::vector<iovec>& parts, std::size_t total, const fs::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return false;  // every round writes a new name
  const fs::path folder = path.parent_path();
  UniqueFd folderFd = UniqueFd::Adopt(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folderFd) return false;
  const std::string name = path.filename().string();
  const std::string temporary = "." + name + ".tmp";
  UniqueFd fd = UniqueFd::Adopt(::openat(folderFd.get(), temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) return false;
  bool ok = ::writev(fd.get(), parts.data(), static_cast<int>(parts.size())) == static_cast<ssize_t>(total);
  ok = ::fsync(fd.get()) == 0 && ok;
  ok = ::close(fd.release()) == 0 && ok;
  if (!ok || ::renameat(folderFd.get(), temporary.c_str(), folderFd.get(), name.c_str()) != 0) {
    (void)::unlinkat(folderFd.get(), temporary.c_str(), 0);
    return false;
  }
  return ::fsync(folderFd.get()) == 0;
}

// The pieces as one JPEG, straight to a new file: the first piece's headers with the full
// height and a restart interval of one strip, then each piece's scan data after a marker.
bool WritePieces(std::vector<Piece>& pieces, int height, unsigned interval, const fs::path& path) {
  std::vector<iovec> parts;
  std::vector<unsigned char> head;
  static const unsigned char kRst[8][2] = {{0xFF, 0xD0}, {0xFF, 0xD1}, {0xFF, 0xD2}, {0xFF, 0xD3},
                                           {0xFF, 0xD4}, {0xFF, 0xD5}, {0xFF, 0xD6}, {0xFF, 0xD7}};
  if (pieces.size() == 1) {
    parts.push_back({pieces[0].buffer.data(), pieces[0].size});
  } else {
    for (Piece& p : pieces)
      if (!ParsePiece(p)) return false;
    const Piece& first = pieces[0];
    head.assign(first.buffer.data(), first.buffer.data() + first.scan);
    head[first.sof + 5] = static_cast<unsigned char>(height >> 8);
    head[first.sof + 6] = static_cast<unsigned char>(height & 0xFF);
    const unsigned char dri[6] = {0xFF, 0xDD, 0x00, 0x04, static_cast<unsigned char>(interval >> 8),
                                  static_cast<unsigned char>(interval & 0xFF)};
    head.insert(head.begin() + static_cast<std::ptrdiff_t>(first.sos), dri, dri + 6);
    parts.push_back({head.data(), head.size()});
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i) parts.push_back({const_cast<unsigned char*>(kRst[(i - 1) % 8]), 2});
      parts.push_back({pieces[i].buffer.data() + pieces[i].scan, pieces[i].size - 2 - pieces[i].scan});
    }
    static const unsigned char kEoi[2] = {0xFF, 0xD9};
    parts.push_back({const_cast<unsigned char*>(kEoi), 2});
  }
  std::size_t total = 0;
  for (const iovec& v : parts) total += v.iov_len;
  return WriteDurably(parts, total, path);
}

// Encodes the strips of a frame with encode(i, y0, rows, piece) on the workers, then writes.
bool EncodeAndWrite(std::vector<Piece>& pieces, int width, int height, const fs::path& path,
                    const std::function<int(int, int, int, Piece&)>& encode) {
  const StripPlan plan = PlanStrips(width, height);
  pieces.resize(static_cast<std::size_t>(plan.strips));
  for (int i = 0; i < plan.strips; ++i) {
    const int rows = std::min(plan.stripRows, height - i * plan.stripRows);
    Piece& p = pieces[static_cast<std::size_t>(i)];
    const unsigned long bound = tjBufSize(width, rows, TJSAMP_420);
    if (p.buffer.size() < bound) p.buffer.resize(bound);
  }
  parallel::RunBatch(plan.strips, [&](int i) {
    const int y0 = i * plan.stripRows;
    Piece& p = pieces[static_cast<std::size_t>(i)];
    p.size = p.buffer.size();
    p.rc = encode(i, y0, std::min(plan.stripRows, height - y0), p);
  });
  for (const Piece& p : pieces)
    if (p.rc != 0) return false;
  return WritePieces(pieces, height, plan.interval, path);
}

// True when the file is a JPEG of that size that decodes whole: the floors write real files.
bool DecodesAs(const fs::path& path, int width, int height) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gdiplus::TjHandle handle = gdiplus::TjHandle::Adopt(tjInitDecompress());
  tjhandle tj = handle.get();
  int w = 0, h = 0, sub = 0, space = 0;
  bool ok = tj && tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &sub, &space) == 0 && w == width &&
            h == height && sub == TJSAMP_420;
  if (ok) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
    ok = tjDecompress2(tj, bytes.data(), bytes.size(), pixels.data(), w, 0, h, TJPF_RGB, 0) == 0;
  }
  return ok;
}

// ---- The floors

class Floors final {
 public:
  explicit Floors(IUnknown* graph) : renderer_(RendererForTesting(graph)) {}

  // Floor A: GetCurrentImage's conversion of the latest frame into bottom-up BGRx rows, then
  // the encode from those rows as SaveAsJpg's encoder reads them.
  bool EqualWork(const fs::path& path) {
    gst::Sample sample = renderer_ ? renderer_->LatestSample() : gst::Sample();
    GstVideoInfo info;
    if (!sample || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()))) return false;
    gst::VideoFrameMapping frame(info, gst_sample_get_buffer(sample.get()), GST_MAP_READ);
    if (!frame) return false;
    const int width = frame.width(), height = frame.height();
    const std::size_t pitch = static_cast<std::size_t>(width) * 4;
    if (rows_.size() < pitch * static_cast<std::size_t>(height)) rows_.resize(pitch * static_cast<std::size_t>(height));
    if (GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_BGRx) {
      for (int y = 0; y < height; ++y) std::memcpy(rows_.data() + y * pitch, frame.row(0, height - 1 - y), pitch);
    } else {
      const auto start = Clock::now();
      if (!renderer_->Converter().Write(frame.get(), rows_.data())) return false;
      converted_ = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return EncodeAndWrite(pieces_, width, height, path, [&](int, int y0, int rows, Piece& p) {
      unsigned char* out = p.buffer.data();
      const std::size_t memoryRow = static_cast<std::size_t>(height - y0 - rows);
      return tjCompress2(Compressor(), rows_.data() + memoryRow * pitch, width, static_cast<int>(pitch), rows,
                         TJPF_BGRX, &out, &p.size, TJSAMP_420, kQuality, TJFLAG_NOREALLOC | TJFLAG_BOTTOMUP);
    });
  }

  // Floor B: each strip of the renderer's frame read once, and encoded from 4:2:0 planes on
  // the same worker: YUY2 is de-interleaved into them, I420 (a decoded MJPEG frame) is them
  // already. False for formats it has no reader for.
  bool PhysicalLimit(const fs::path& path) {
    gst::Sample sample = renderer_ ? renderer_->LatestSample() : gst::Sample();
    GstVideoInfo info;
    if (!sample || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()))) return false;
    const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&info);
    if (format != GST_VIDEO_FORMAT_YUY2 && format != GST_VIDEO_FORMAT_I420) {
      std::printf("floor B: no reader for %s frames\n", gst_video_format_to_string(format));
      return false;
    }
    gst::VideoFrameMapping frame(info, gst_sample_get_buffer(sample.get()), GST_MAP_READ);
    if (!frame) return false;
    const int width = frame.width(), height = frame.height();
    const int chromaWidth = (width + 1) / 2;
    const StripPlan plan = PlanStrips(width, height);
    planes_.resize(static_cast<std::size_t>(plan.strips));
    return EncodeAndWrite(pieces_, width, height, path, [&](int i, int y0, int rows, Piece& p) {
      unsigned char* out = p.buffer.data();
      if (format == GST_VIDEO_FORMAT_I420) {
        // Strips start on even rows, so their chroma rows start at y0 / 2.
        const unsigned char* src[3] = {frame.row(0, y0), frame.row(1, y0 / 2), frame.row(2, y0 / 2)};
        const int strides[3] = {GST_VIDEO_FRAME_PLANE_STRIDE(frame.get(), 0), GST_VIDEO_FRAME_PLANE_STRIDE(frame.get(), 1),
                                GST_VIDEO_FRAME_PLANE_STRIDE(frame.get(), 2)};
        return tjCompressFromYUVPlanes(Compressor(), src, width, strides, rows, TJSAMP_420, &out, &p.size, kQuality,
                                       TJFLAG_NOREALLOC);
      }
      const int chromaRows = (rows + 1) / 2;
      std::vector<unsigned char>& buf = planes_[static_cast<std::size_t>(i)];
      const std::size_t lumaBytes = static_cast<std::size_t>(width) * rows;
      const std::size_t chromaBytes = static_cast<std::size_t>(chromaWidth) * chromaRows;
      if (buf.size() < lumaBytes + 2 * chromaBytes) buf.resize(lumaBytes + 2 * chromaBytes);
      unsigned char* luma = buf.data();
      unsigned char* cb = luma + lumaBytes;
      unsigned char* cr = cb + chromaBytes;
      for (int y = 0; y < rows; y += 2) {
        const guint8* a = frame.row(0, y0 + y);
        const guint8* b = y + 1 < rows ? frame.row(0, y0 + y + 1) : a;
        unsigned char* la = luma + static_cast<std::size_t>(y) * width;
        unsigned char* lb = y + 1 < rows ? la + width : nullptr;
        unsigned char* u = cb + static_cast<std::size_t>(y / 2) * chromaWidth;
        unsigned char* v = cr + static_cast<std::size_t>(y / 2) * chromaWidth;
        for (int x = 0; x < chromaWidth; ++x) {
          const guint8* pa = a + 4 * x;
          const guint8* pb = b + 4 * x;
          la[2 * x] = pa[0];
          if (2 * x + 1 < width) la[2 * x + 1] = pa[2];
          if (lb) {
            lb[2 * x] = pb[0];
            if (2 * x + 1 < width) lb[2 * x + 1] = pb[2];
          }
          u[x] = static_cast<unsigned char>((pa[1] + pb[1] + 1) >> 1);
          v[x] = static_cast<unsigned char>((pa[3] + pb[3] + 1) >> 1);
        }
      }
      const unsigned char* src[3] = {luma, cb, cr};
      const int strides[3] = {width, chromaWidth, chromaWidth};
      return tjCompressFromYUVPlanes(Compressor(), src, width, strides, rows, TJSAMP_420, &out, &p.size, kQuality,
                                     TJFLAG_NOREALLOC);
    });
  }

  // The last conversion of floor A, timed on its own, in seconds.
  double LastConversion() const { return converted_; }

 private:
  dshow::VideoRenderer* renderer_;
  std::vector<std::uint8_t> rows_;
  double converted_ = 0;
  std::vector<std::vector<unsigned char>> planes_;
  std::vector<Piece> pieces_;
};

// ---- SaveAsJpg's phases, each on its own

struct Phases {
  std::vector<double> save, snap, toJpg, pauseRun, getImage, readingBitmap, encodeWrite, floorConvert;
  std::vector<double> copyPicture, copyBitmap;  // the public calls that copy, which SaveAsJpg does not make
};

// The quality parameter as StdPictureToJpg passes it.
struct JpegParams {
  JpegParams() {
    (void)CLSIDFromString(u"{557CF401-1A04-11D3-9A73-0000F81EF32E}", &encoder);
    params.Count = 1;
    params.Parameter[0].Guid = EncoderQuality;
    params.Parameter[0].NumberOfValues = 1;
    params.Parameter[0].Type = EncoderParameterValueTypeLong;
    params.Parameter[0].Value = &quality;
  }
  JpegParams(const JpegParams&) = delete;
  CLSID encoder{};
  std::uint32_t quality = kQuality;
  EncoderParameters params{};
};

std::uint32_t HandleOf(const ComPtr<IUnknown>& picture) {
  ComPtr<IPicture> pic;
  OLE_HANDLE handle = 0;
  if (!picture || FAILED(picture->QueryInterface(IID_IPicture, pic.put_void())) || FAILED(pic->get_Handle(&handle)))
    return 0;
  return handle;
}

// One pass of each phase as SaveAsJpg runs them, timed apart; false when one fails.
bool MeasurePhases(clsCamera& camera, const Size& size, const fs::path& file, Phases* ph) {
  const std::u16string path = FromUtf8(file.string());
  std::error_code ec;
  ComPtr<IUnknown> picture;
  ph->save.push_back(Seconds([&] { picture = camera.SaveAsJpg(path, kQuality); }));
  fs::remove(file, ec);
  if (!picture) return false;
  ComPtr<IUnknown> second;
  ph->snap.push_back(Seconds([&] { second = camera.Snap(); }));
  const std::uint32_t snapped = HandleOf(second);
  if (snapped == 0) return false;

  // The save as SaveAsJpg makes it: GDI+ reading the picture it alone holds, the encode and
  // the write.
  JpegParams jpeg;
  GpStatus status = Gdiplus::Ok;
  ph->toJpg.push_back(Seconds([&] {
    GdiplusStartupInput input;
    GdiplusSession session(input);
    GpBitmap* bitmap = nullptr;
    ph->readingBitmap.push_back(Seconds([&] { status = GdipCreateBitmapReadingHBITMAP(snapped, &bitmap); }));
    if (status != Gdiplus::Ok) return;
    ph->encodeWrite.push_back(
        Seconds([&] { status = GdipSaveImageToFile(bitmap, path.c_str(), &jpeg.encoder, &jpeg.params); }));
    (void)GdipDisposeImage(bitmap);
  }));
  fs::remove(file, ec);
  if (status != Gdiplus::Ok) return false;

  // Snap's pause and run, as it makes them: the pause, the wait for it, and the run.
  const ComPtr<IMediaControl>& graph = clsCameraTestAccess::Graph(camera);
  bool paused = false;
  ph->pauseRun.push_back(Seconds([&] {
    (void)graph->Pause();
    OAFilterState state = -1;
    for (int i = 0; i < 500 && !paused; ++i) paused = SUCCEEDED(graph->GetState(10, &state)) && state == State_Paused;
    (void)graph->Run();
  }));
  if (!paused) return false;

  const ComPtr<IBasicVideo2>& video = clsCameraTestAccess::BasicVideo(camera);
  const std::size_t words = static_cast<std::size_t>(size.width) * size.height + 40;
  auto frame = std::make_unique_for_overwrite<std::int32_t[]>(words);
  std::int32_t bytes = static_cast<std::int32_t>(words * 4);
  HRESULT hr = S_OK;
  ph->getImage.push_back(Seconds([&] { hr = video->GetCurrentImage(&bytes, frame.get()); }));
  if (hr != S_OK) return false;

  // The public calls that copy, for a caller that keeps its array and its picture.
  ComPtr<IUnknown> third;
  ph->copyPicture.push_back(Seconds([&] { third = camera.LongDIB2Picture({frame.get(), words}); }));
  frame.reset();
  const std::uint32_t handle = HandleOf(third);
  if (handle == 0) return false;
  GdiplusStartupInput input;
  GdiplusSession session(input);
  GpBitmap* bitmap = nullptr;
  ph->copyBitmap.push_back(Seconds([&] { status = GdipCreateBitmapFromHBITMAP(handle, 0, &bitmap); }));
  if (status == Gdiplus::Ok) (void)GdipDisposeImage(bitmap);
  return status == Gdiplus::Ok;
}

// ---- The benchmark: all sides of one size, round by round

struct Result {
  double save = 0, floorA = 0, floorB = 0, save1 = 0, floorA1 = 0;
  Phases phases;
};
std::map<std::string, Result> gResults;

void BM_Snapshot(benchmark::State& state, Size size) {
  std::unique_ptr<clsCamera> camera;
  try {
    camera = StartAt(size);
  } catch (const RaisedError& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (!camera) {
    state.SkipWithError("the virtual camera gave no frame at this size");
    return;
  }
  Floors floors(clsCameraTestAccess::BasicVideo(*camera).get());
  std::vector<double> save, floorA, floorB, save1, floorA1;
  Result result;
  int n = 0;
  const char* failure = nullptr;
  for (auto _ : state) {
    // Every side writes a new file, as the window's snapshots do; the files go after the round.
    const std::string tag = size.Tag() + "-" + std::to_string(n);
    const fs::path files[5] = {gFolder / ("save-" + tag + ".jpg"), gFolder / ("a-" + tag + ".jpg"),
                               gFolder / ("b-" + tag + ".jpg"), gFolder / ("save1-" + tag + ".jpg"),
                               gFolder / ("a1-" + tag + ".jpg")};
    const bool counted = n++ >= kWarmUpRounds;
    double times[5] = {};
    bool ok[5] = {};
    auto side = [&](int which) {
      switch (which) {
        case 0:
          times[0] = Seconds([&] { ok[0] = static_cast<bool>(camera->SaveAsJpg(FromUtf8(files[0].string()), kQuality)); });
          break;
        case 1:
          times[1] = Seconds([&] { ok[1] = floors.EqualWork(files[1]); });
          if (counted) result.phases.floorConvert.push_back(floors.LastConversion());
          break;
        case 2: times[2] = Seconds([&] { ok[2] = floors.PhysicalLimit(files[2]); }); break;
        case 3: {
          OneCpu one;
          times[3] = Seconds([&] { ok[3] = static_cast<bool>(camera->SaveAsJpg(FromUtf8(files[3].string()), kQuality)); });
          break;
        }
        case 4: {
          OneCpu one;
          times[4] = Seconds([&] { ok[4] = floors.EqualWork(files[4]); });
          break;
        }
      }
    };
    try {
      // The order turns from round to round, so no side always follows another.
      for (int k = 0; k < 5; ++k) side((k + n) % 5);
      if (counted && !MeasurePhases(*camera, size, gFolder / ("phase-" + tag + ".jpg"), &result.phases))
        failure = "a phase of SaveAsJpg failed";
    } catch (const RaisedError& e) {
      state.SkipWithError(e.what());
      break;
    }
    if (n == 1)
      for (const fs::path& written : files)
        if (!DecodesAs(written, size.width, size.height)) failure = "a file written does not decode at its size";
    std::error_code ec;
    for (const fs::path& written : files) fs::remove(written, ec);
    if (!ok[0] || !ok[3]) failure = "SaveAsJpg gave no picture";
    if (!ok[1] || !ok[4]) failure = "floor A failed";
    if (!ok[2]) failure = "floor B failed";
    if (failure) {
      state.SkipWithError(failure);
      break;
    }
    state.SetIterationTime(times[0]);
    if (!counted) continue;
    save.push_back(times[0]);
    floorA.push_back(times[1]);
    floorB.push_back(times[2]);
    save1.push_back(times[3]);
    floorA1.push_back(times[4]);
  }
  camera->StopCamera();
  if (state.error_occurred()) return;
  result.save = Median(save);
  result.floorA = Median(floorA);
  result.floorB = Median(floorB);
  result.save1 = Median(save1);
  result.floorA1 = Median(floorA1);
  state.counters["floor_a_ms"] = result.floorA * 1e3;
  state.counters["floor_b_ms"] = result.floorB * 1e3;
  state.counters["save_1w_ms"] = result.save1 * 1e3;
  state.counters["floor_a_1w_ms"] = result.floorA1 * 1e3;
  gResults[size.Name()] = std::move(result);
}

void PrintPhases(const std::string& name, const Phases& p) {
  auto ms = [](const std::vector<double>& v) { return Median(v) * 1e3; };
  std::printf("snapshot phases %s (ms, medians): SaveAsJpg %.2f = Snap %.2f (pause and run %.2f, "
              "GetCurrentImage %.2f, the rest %.2f) + save %.2f (GdipCreateBitmapReadingHBITMAP %.2f, "
              "GdipSaveImageToFile %.2f); floor A's conversion %.2f; public copying calls: LongDIB2Picture %.2f, "
              "GdipCreateBitmapFromHBITMAP %.2f\n",
              name.c_str(), ms(p.save), ms(p.snap), ms(p.pauseRun), ms(p.getImage),
              ms(p.snap) - ms(p.pauseRun) - ms(p.getImage), ms(p.toJpg), ms(p.readingBitmap), ms(p.encodeWrite),
              ms(p.floorConvert), ms(p.copyPicture), ms(p.copyBitmap));
}

long RssKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = -1;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 10, '\n');
  }
  return -1;
}

// What the first snapshots leave resident: after the camera has run a while and before the
// first snapshot, and after twenty, untrimmed,
// with the last picture still held as the window holds the one it shows.
void FirstSnapshotsMemory() {
  std::unique_ptr<clsCamera> camera = StartAt(kMemorySize);
  if (!camera) return;
  const fs::path file = gFolder / "memory.jpg";
  // The camera's own ring of frames is filled within its first second; what it touches is
  // not the snapshots'.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const long before = RssKiB();
  ComPtr<IUnknown> shown;  // the window keeps the last picture on show
  for (int i = 0; i < 20; ++i) {
    shown = camera->SaveAsJpg(FromUtf8(file.string()), kQuality);
    std::error_code ec;
    fs::remove(file, ec);
  }
  const long after = RssKiB();
  std::fflush(stdout);
  std::printf("snapshot rss %s first 20 snapshots KiB: %ld -> %ld (+%ld)\n", kMemorySize.Name().c_str(), before,
              after, after - before);
  shown = nullptr;
  camera->StopCamera();
}

// 1000 snapshots after a warm-up; false when the table or the memory did not come back.
bool Soak() {
  const std::size_t handlesAtStart = GdiHandleCountForTesting();
  std::unique_ptr<clsCamera> camera = StartAt(kSoakSize);
  if (!camera) {
    std::printf("snapshot soak: the virtual camera gave no frame at %s\n", kSoakSize.Name().c_str());
    return false;
  }
  const fs::path file = gFolder / "soak.jpg";
  const std::u16string path = FromUtf8(file.string());
  auto snapshot = [&] {
    const bool ok = static_cast<bool>(camera->SaveAsJpg(path, kQuality));
    std::error_code ec;
    fs::remove(file, ec);
    return ok;
  };
  // The warm-up lasts long enough for the camera to have cycled through its whole ring of
  // frames, whose pages are first touched when a frame is first filled.
  const auto warmUpEnd = Clock::now() + kWarmUpTime;
  for (int i = 0; i < kWarmUpSnapshots || Clock::now() < warmUpEnd; ++i)
    if (!snapshot()) {
      std::printf("snapshot soak: warm-up snapshot %d failed (Error %d)\n", i, camera->Error);
      return false;
    }
  // Frame-sized blocks the allocator keeps free or gives back decide the raw figure by a frame
  // or two either way, so the allocator returns what it can before each reading; memory that
  // is still held, a leak among it, stays resident.
  const long rawBefore = RssKiB();
  malloc_trim(0);
  const long rssBefore = RssKiB();
  for (int i = 0; i < kSoakSnapshots; ++i)
    if (!snapshot()) {
      std::printf("snapshot soak: snapshot %d failed (Error %d)\n", i, camera->Error);
      return false;
    }
  const long rawAfter = RssKiB();
  malloc_trim(0);
  const long rssAfter = RssKiB();
  camera->StopCamera();
  camera.reset();
  const std::size_t handles = GdiHandleCountForTesting();
  std::printf("snapshot soak handles: %zu\n", handles);
  std::printf("snapshot soak rss growth KiB: %ld\n", rssAfter - rssBefore);
  std::printf("  (untrimmed: %ld KiB, from %ld to %ld KiB)\n", rawAfter - rawBefore, rawBefore, rawAfter);
  return handles == handlesAtStart && rssBefore > 0 && rssAfter - rssBefore <= kSoakRssLimitKiB;
}

bool Report(const char* label, const std::string& name, double value, double floor, double target) {
  if (floor <= 0) {
    std::printf("snapshot ratio %s%s: not measured\n", label, name.c_str());
    return false;
  }
  const double ratio = value / floor;
  std::printf("snapshot ratio %s%s: %.2f\n", label, name.c_str(), ratio);
  if (target > 0 && ratio > target) {
    std::printf("  target %.2f missed: %.2f ms against %.2f ms\n", target, value * 1e3, floor * 1e3);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  KeepFrameMemoryResident();  // as the programs do
  benchmark::Initialize(&argc, argv);
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/tessoma-snapshot-bench-XXXXXX";
  if (!mkdtemp(templ.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  gFolder = templ;
  // The camera reads its mode from here, so other runs on this machine are not disturbed.
  setenv("TESSOMA_VCAM_STATE_DIR", gFolder.c_str(), 1);
  RegisterDShowClasses();

  // Before anything else has used frame-sized memory, so the growth is the snapshots' own.
  try {
    FirstSnapshotsMemory();
  } catch (const RaisedError& e) {
    std::printf("snapshot rss: %s\n", e.what());
  }
  for (const Size& size : kSizes)
    benchmark::RegisterBenchmark(("Snapshot/" + size.Tag()).c_str(), BM_Snapshot, size)
        ->UseManualTime()
        ->Iterations(kWarmUpRounds + kRounds)
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();

  int status = 0;
  std::printf("workers: %d\n", parallel::MaxParts());
  for (const Size& size : kSizes) {
    const std::string name = size.Name();
    auto r = gResults.find(name);
    if (r == gResults.end()) {
      std::printf("snapshot ratio %s: not measured\n", name.c_str());
      status = 1;
      continue;
    }
    const Result& m = r->second;
    if (!Report("", name, m.save, m.floorA, size.targetA)) status = 1;
    if (!Report("1 worker ", name, m.save1, m.floorA1, size.targetA)) status = 1;
    if (!Report("physical floor ", name, m.save, m.floorB, size.targetB)) status = 1;
    PrintPhases(name, m.phases);
  }
  try {
    if (!Soak()) status = 1;
  } catch (const RaisedError& e) {
    std::printf("snapshot soak: %s\n", e.what());
    status = 1;
  }

  std::error_code ec;
  fs::remove_all(gFolder, ec);
  benchmark::Shutdown();
  return status;
}
