// The loader's tree search against find(1) on one generated tree of about 100,000 files in
// 10,000 folders, both warm, in the same run. Prints the ratio of their median times for a name
// found late and for a name that is not there.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/com/text.h"
#include "platform/handle/posix.h"
#include "regfree/clsRegFreeDll.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kTop = 10, kMiddle = 10, kLeaves = 100, kFilesPerLeaf = 10;
constexpr const char* kLateName = "late_target.dll";
constexpr const char* kAbsentName = "absent_target.dll";

struct Fixture {
  fs::path root;
  fs::path late;  // where kLateName lies
  tessoma::clsRegFreeDll loader;
};
Fixture* gFixture = nullptr;

void Touch(const fs::path& path) {
  (void)tessoma::UniqueFd::Adopt(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
}

std::string Padded(int value, int width) {
  std::string text = std::to_string(value);
  return std::string(static_cast<std::size_t>(width) - text.size(), '0') + text;
}

// Top folders t00.., middle m00.., leaves l000..; the files in the leaves only, so after the
// last folder find(1) enters, only that folder's own files remain for it to visit.
void Generate(const fs::path& root) {
  for (int t = 0; t < kTop; ++t)
    for (int m = 0; m < kMiddle; ++m)
      for (int l = 0; l < kLeaves; ++l) {
        fs::path leaf = root / ("t" + Padded(t, 2)) / ("m" + Padded(m, 2)) / ("l" + Padded(l, 3));
        fs::create_directories(leaf);
        for (int f = 0; f < kFilesPerLeaf; ++f)
          Touch(leaf / ((f % 3 == 0 ? "lib" : "file") + Padded(f, 2) + (f % 3 == 0 ? ".dll" : ".dat")));
      }
}

std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  pclose(pipe);
  return lines;
}

// "Late" for both searches: among the last hundred leaves find(1) enters, the one that comes
// last in the loader's order (names sorted, so the path order of these padded names).
fs::path LateFolder(const fs::path& root) {
  std::vector<std::string> leaves;
  for (const std::string& dir : Lines("find '" + root.string() + "' -mindepth 3 -type d")) leaves.push_back(dir);
  if (leaves.empty()) return {};
  std::size_t from = leaves.size() > 100 ? leaves.size() - 100 : 0;
  std::string best = leaves[from];
  for (std::size_t i = from; i < leaves.size(); ++i)
    if (leaves[i] > best) best = leaves[i];
  return best;
}

int RunFind(const fs::path& root, const char* name) {
  std::string rootText = root.string();
  std::vector<char*> argv{const_cast<char*>("find"), rootText.data(), const_cast<char*>("-name"),
                          const_cast<char*>(name), const_cast<char*>("-print"), const_cast<char*>("-quit"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::u16string Search(const char* name) {
  return gFixture->loader.FindFileInTreeForTesting(tessoma::FromUtf8(gFixture->root.string()), tessoma::FromUtf8(name));
}

void BM_TreeSearch(benchmark::State& state, const char* name, bool found) {
  std::u16string expected = found ? tessoma::FromUtf8((gFixture->late / name).string()) : u"";
  for (auto _ : state) {
    std::u16string path = Search(name);
    if (path != expected) {
      state.SkipWithError("the tree search found something else");
      break;
    }
    benchmark::DoNotOptimize(path);
  }
}

void BM_Find(benchmark::State& state, const char* name) {
  for (auto _ : state) {
    if (RunFind(gFixture->root, name) != 0) {
      state.SkipWithError("find failed");
      break;
    }
  }
}

// Keeps the median real time of each benchmark for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);

  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/tessoma-tree-bench-XXXXXX";
  if (!mkdtemp(templ.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  Fixture fixture;
  fixture.root = fs::canonical(templ);
  gFixture = &fixture;
  std::printf("generating %d files in %d folders under %s\n", kTop * kMiddle * kLeaves * kFilesPerLeaf,
              kTop + kTop * kMiddle + kTop * kMiddle * kLeaves, fixture.root.c_str());
  Generate(fixture.root);
  fixture.late = LateFolder(fixture.root);
  int status = 1;
  if (fixture.late.empty()) {
    std::fprintf(stderr, "find(1) listed no folders\n");
  } else {
    Touch(fixture.late / kLateName);
    std::printf("late name in %s\n", fixture.late.c_str());
    // Warm both, so each timing reads the same cached tree.
    (void)Search(kLateName);
    (void)RunFind(fixture.root, kLateName);

    for (auto [label, name, found] : {std::tuple{"late", kLateName, true}, std::tuple{"absent", kAbsentName, false}}) {
      benchmark::RegisterBenchmark((std::string("TreeSearch/") + label).c_str(), BM_TreeSearch, name, found)
          ->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
      benchmark::RegisterBenchmark((std::string("Find/") + label).c_str(), BM_Find, name)
          ->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    status = 0;
    for (const char* label : {"late", "absent"}) {
      auto ours = reporter.medians.find(std::string("TreeSearch/") + label);
      auto floor = reporter.medians.find(std::string("Find/") + label);
      if (ours == reporter.medians.end() || floor == reporter.medians.end() || floor->second <= 0) {
        std::printf("tree search ratio %s: not measured\n", label);
        status = 1;
        continue;
      }
      std::printf("tree search ratio %s: %.2f\n", label, ours->second / floor->second);
    }
  }
  std::error_code ec;
  fs::remove_all(fixture.root, ec);
  benchmark::Shutdown();
  return status;
}
