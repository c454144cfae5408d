// How long the camera object takes to list the video input devices, from the first call of a
// process (plugin and provider loading included) to the steady state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "camera/clsCamera.h"

namespace tessoma {
namespace {

constexpr char16_t kVideoInput[] = u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}";

// The filters collection is declared before the clock starts and outlives its stop, so releasing
// it is not timed.
double TimeOneListing(clsCamera& camera, std::int32_t* count) {
  std::shared_ptr<Collection> filters;
  const auto start = std::chrono::steady_clock::now();
  Variant names = camera.GetDevicesInCategory(kVideoInput, filters);
  const auto end = std::chrono::steady_clock::now();
  *count = names.UBound() + 1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// One camera object serves all iterations, so its construction is not timed. By the time this
// runs, main has already listed the devices ten times, so it shows the steady state.
void BM_GetDevicesInCategory(benchmark::State& state) {
  clsCamera camera;
  for (auto _ : state) {
    std::shared_ptr<Collection> filters;
    benchmark::DoNotOptimize(camera.GetDevicesInCategory(kVideoInput, filters));
  }
}
BENCHMARK(BM_GetDevicesInCategory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessoma

int main(int argc, char** argv) {
  using namespace tessoma;
  RegisterDShowClasses();
  clsCamera camera;
  std::int32_t count = 0;
  // Has to be the first listing of the process, since the one-time loading cost falls here.
  const double first = TimeOneListing(camera, &count);
  std::vector<double> runs;
  for (int i = 0; i < 9; ++i) runs.push_back(TimeOneListing(camera, &count));
  std::sort(runs.begin(), runs.end());
  std::printf("devices found: %d\n", count);
  std::printf("device discovery first ms: %.3f\n", first);
  // With nine sorted runs this is index 4, the middle one.
  std::printf("device discovery median ms: %.3f\n", runs[runs.size() / 2]);
  // Comes after the hand-timed listings, so no benchmark iteration can warm things up before the
  // first one.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
