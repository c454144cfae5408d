// One-shot snap: `tessoma-cli snap --skip 0 FILE` against its floor, a gst-launch-1.0
// pipeline from the same virtual camera at the same size into a JPEG file of the same
// quality and subsampling (YUY2 -> I420 -> jpegenc, 4:2:0, quality 80). Both run as whole
// processes, side by side and alternating which goes first; each row is the median of its
// rounds. Prints "snap ratio WxH: R" per size and exits 1 when a ratio is above 1.3.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 21;
constexpr double kTargetRatio = 1.3;
constexpr int kQuality = 80;

struct Size {
  int width, height;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
constexpr Size kSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};

struct Samples {
  std::vector<double> snap, floor;
};
std::map<std::string, Samples> gSamples;
std::filesystem::path gWork;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The process's wall time in seconds, from spawn to exit; negative when it failed.
double TimeProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string errPath = (gWork / "stderr.txt").string();
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// A JPEG of the given size: its start-of-frame marker says so.
bool IsJpegOfSize(const std::filesystem::path& path, const Size& size) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  for (std::size_t i = 2; i + 9 < data.size();) {
    if (data[i] != 0xFF) return false;
    const unsigned marker = data[i + 1];
    const std::size_t length = (data[i + 2] << 8) | data[i + 3];
    if (marker >= 0xC0 && marker <= 0xC2) {
      const int h = (data[i + 5] << 8) | data[i + 6], w = (data[i + 7] << 8) | data[i + 8];
      return w == size.width && h == size.height;
    }
    i += 2 + length;
  }
  return false;
}

std::vector<std::string> SnapCommand(const std::filesystem::path& out) {
  return {TESSOMA_CLI_PROGRAM, "snap", "--skip", "0", "--quality", std::to_string(kQuality), out.string()};
}

std::vector<std::string> FloorCommand(const Size& size, const std::filesystem::path& out) {
  return {GST_LAUNCH_PROGRAM,
          "-q",
          "tessomavcamsrc",
          "num-buffers=1",
          "!",
          "video/x-raw,format=YUY2,width=" + std::to_string(size.width) + ",height=" + std::to_string(size.height),
          "!",
          "videoconvert",
          "!",
          "video/x-raw,format=I420",
          "!",
          "jpegenc",
          "quality=" + std::to_string(kQuality),
          "!",
          "filesink",
          "location=" + out.string()};
}

void SetMode(const Size& size) {
  std::ofstream(gWork / "vcam" / "mode") << size.Name() << " YUY2\n";
}

void BM_Snap(benchmark::State& state, Size size) {
  SetMode(size);
  const auto snapFile = gWork / ("snap-" + size.Name() + ".jpg");
  const auto floorFile = gWork / ("floor-" + size.Name() + ".jpg");
  // One of each first, so both find the plugin registry and the files in the page cache.
  if (TimeProcess(SnapCommand(snapFile)) < 0 || TimeProcess(FloorCommand(size, floorFile)) < 0) {
    state.SkipWithError("a first run failed");
    return;
  }
  if (!IsJpegOfSize(snapFile, size) || !IsJpegOfSize(floorFile, size)) {
    state.SkipWithError("a photo is not a JPEG of the camera's size");
    return;
  }
  Samples& samples = gSamples[size.Name()];
  int round = 0;
  for (auto _ : state) {
    double snap = 0, floor = 0;
    if (round++ % 2 == 0) {
      snap = TimeProcess(SnapCommand(snapFile));
      floor = TimeProcess(FloorCommand(size, floorFile));
    } else {
      floor = TimeProcess(FloorCommand(size, floorFile));
      snap = TimeProcess(SnapCommand(snapFile));
    }
    if (snap < 0 || floor < 0) {
      state.SkipWithError("a run failed");
      return;
    }
    samples.snap.push_back(snap);
    samples.floor.push_back(floor);
    state.SetIterationTime(snap);
  }
  state.counters["floor_ms"] = Median(samples.floor) * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char folder[] = "/tmp/snap_bench.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  gWork = folder;
  std::filesystem::create_directories(gWork / "vcam");
  // The virtual camera from this build, with a control folder of this run's own.
  setenv("GST_PLUGIN_PATH", TESSOMA_VCAM_DIR, 1);
  setenv("TESSOMA_VCAM_STATE_DIR", (gWork / "vcam").c_str(), 1);
  if (!getenv("GST_REGISTRY_1_0")) setenv("GST_REGISTRY_1_0", (gWork / "registry.bin").c_str(), 1);

  for (const Size& size : kSizes)
    benchmark::RegisterBenchmark(("Snap/" + size.Name()).c_str(), BM_Snap, size)
        ->UseManualTime()
        ->Iterations(kRounds)
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();

  int status = 0;
  for (const Size& size : kSizes) {
    const Samples& s = gSamples[size.Name()];
    if (s.snap.size() != static_cast<std::size_t>(kRounds)) {
      std::printf("snap ratio %s: not measured\n", size.Name().c_str());
      status = 1;
      continue;
    }
    const double ratio = Median(s.snap) / Median(s.floor);
    std::printf("snap ratio %s: %.2f\n", size.Name().c_str(), ratio);
    std::printf("  (snap median %.1f ms, floor median %.1f ms, %d rounds)\n", Median(s.snap) * 1e3,
                Median(s.floor) * 1e3, kRounds);
    if (ratio > kTargetRatio) status = 1;
  }
  std::filesystem::remove_all(gWork);
  return status;
}
