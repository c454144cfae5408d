// SaveAsJpg on the running virtual camera at each size it offers, against its floor in the same
// run: a bare TurboJPEG encode of the very frame SaveAsJpg stored, plus writing those bytes to a
// file in the same folder. Prints "snapshot ratio WxH: R" (median against median) per size, then
// the soak: 1000 snapshots must leave the GDI handle table where it started and the resident
// memory within 1 MiB of where it was after a warm-up. Exits 1 when a target is missed.
#include <fcntl.h>
#include <malloc.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "camera/clsCamera.h"
#include "platform/gdi.h"
#include "platform/gdiplus/turbojpeg_handle.h"
#include "platform/handle/posix.h"
#include "platform/ole.h"
#include "platform/os.h"
#include "tests/support/clsCameraTestAccess.h"

namespace {

namespace fs = std::filesystem;
using namespace tessoma;
using Clock = std::chrono::steady_clock;

struct Size {
  int width, height;
  double targetRatio;  // 0: measured and printed only
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
constexpr Size kSizes[] = {{640, 480, 0}, {1280, 720, 1.25}, {1920, 1080, 1.25}};
constexpr Size kSoakSize = {1280, 720, 0};
constexpr int kSamples = 60;
constexpr int kWarmUpSnapshots = 50;
constexpr auto kWarmUpTime = std::chrono::seconds(1);
constexpr int kSoakSnapshots = 1000;
constexpr long kSoakRssLimitKiB = 1024;

fs::path gFolder;  // the camera's control folder and the files written, removed at the end

// Median times of one size, in seconds.
struct Medians {
  double save = 0, floor = 0, snap = 0, toJpg = 0;
};
std::map<std::string, Medians> gMedians;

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

// The floor: TurboJPEG straight from the section's BGRx rows as they lie, then the file.
class Floor final {
 public:
  Floor() : tj_(gdiplus::TjHandle::Adopt(tjInitCompress())) {}

  bool Encode(const DIBSECTION& ds, const fs::path& path) {
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int flags = ds.dsBmih.biHeight > 0 ? TJFLAG_BOTTOMUP : 0;
    if (tjCompress2(tj_.get(), static_cast<const unsigned char*>(ds.dsBm.bmBits), ds.dsBm.bmWidth, ds.dsBm.bmWidthBytes,
                    ds.dsBm.bmHeight, TJPF_BGRX, &jpeg, &size, TJSAMP_420, 80, flags) != 0)
      return false;
    auto owned = gdiplus::TjBuffer::Adopt(jpeg);
    auto fd = UniqueFd::Adopt(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    bool ok = fd && ::write(fd.get(), jpeg, size) == static_cast<ssize_t>(size);
    if (fd) ok = ::close(fd.release()) == 0 && ok;  // close's report counts, as the platform's does
    return ok;
  }

 private:
  gdiplus::TjHandle tj_;
};

// The DIB section of a picture: the frame SaveAsJpg stored.
bool SectionOf(const ComPtr<IUnknown>& picture, DIBSECTION* ds) {
  ComPtr<IPicture> pic;
  OLE_HANDLE handle = 0;
  if (!picture || FAILED(picture->QueryInterface(IID_IPicture, pic.put_void())) || FAILED(pic->get_Handle(&handle)))
    return false;
  return GetObject(handle, sizeof *ds, ds) == static_cast<std::int32_t>(sizeof *ds) && ds->dsBm.bmBitsPixel == 32;
}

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
  Floor floor;
  std::vector<double> save, bare, snap, toJpg;
  int n = 0;
  for (auto _ : state) {
    // Each snapshot goes to a file of its own, as the window's snapshots do; both sides
    // create their file, and the files go after the iteration.
    const fs::path file = gFolder / ("snapshot-" + size.Name() + "-" + std::to_string(n) + ".jpg");
    const fs::path floorPath = gFolder / ("floor-" + size.Name() + "-" + std::to_string(n) + ".jpg");
    const fs::path partFile = gFolder / ("part-" + size.Name() + "-" + std::to_string(n++) + ".jpg");
    const std::u16string path = FromUtf8(file.string());
    ComPtr<IUnknown> picture;
    DIBSECTION ds{};
    double t = 0;
    try {
      t = Seconds([&] { picture = camera->SaveAsJpg(path, 80); });
    } catch (const RaisedError& e) {
      state.SkipWithError(e.what());
      break;
    }
    if (!SectionOf(picture, &ds)) {
      state.SkipWithError("SaveAsJpg gave no 32-bit picture");
      break;
    }
    bool encoded = false;
    bare.push_back(Seconds([&] { encoded = floor.Encode(ds, floorPath); }));
    if (!encoded) {
      state.SkipWithError("the bare encode failed");
      break;
    }
    save.push_back(t);
    state.SetIterationTime(t);
    // SaveAsJpg's two halves, for finding what dominates when the ratio is high.
    try {
      ComPtr<IUnknown> second;
      snap.push_back(Seconds([&] { second = camera->Snap(); }));
      toJpg.push_back(Seconds([&] { camera->StdPictureToJpg(second, FromUtf8(partFile.string()), 80); }));
    } catch (const RaisedError& e) {
      state.SkipWithError(e.what());
      break;
    }
    std::error_code ec;
    for (const fs::path& written : {file, floorPath, partFile}) fs::remove(written, ec);
  }
  camera->StopCamera();
  if (state.error_occurred()) return;
  Medians m{Median(save), Median(bare), Median(snap), Median(toJpg)};
  gMedians[size.Name()] = m;
  state.counters["floor_ms"] = m.floor * 1e3;
  state.counters["snap_ms"] = m.snap * 1e3;
  state.counters["to_jpg_ms"] = m.toJpg * 1e3;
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
    const bool ok = static_cast<bool>(camera->SaveAsJpg(path, 80));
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

  for (const Size& size : kSizes)
    benchmark::RegisterBenchmark(("Snapshot/" + size.Name()).c_str(), BM_Snapshot, size)
        ->UseManualTime()
        ->Iterations(kSamples)
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();

  int status = 0;
  for (const Size& size : kSizes) {
    auto m = gMedians.find(size.Name());
    if (m == gMedians.end() || m->second.floor <= 0) {
      std::printf("snapshot ratio %s: not measured\n", size.Name().c_str());
      status = 1;
      continue;
    }
    const double ratio = m->second.save / m->second.floor;
    std::printf("snapshot ratio %s: %.2f\n", size.Name().c_str(), ratio);
    if (size.targetRatio > 0 && ratio > size.targetRatio) {
      std::printf("  target %.2f missed: SaveAsJpg %.2f ms = Snap %.2f ms + StdPictureToJpg %.2f ms; floor %.2f ms\n",
                  size.targetRatio, m->second.save * 1e3, m->second.snap * 1e3, m->second.toJpg * 1e3,
                  m->second.floor * 1e3);
      status = 1;
    }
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
