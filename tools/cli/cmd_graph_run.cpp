// tessoma-cli graph run FILE [--seconds S] [--offscreen]: runs a graph file, printing each
// state it reaches and the warnings its filters post; the first error stops it and fails.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "platform/dshow.h"
#include "platform/dshow/graph_messages.h"
#include "platform/dshow/graph_text.h"
#include "tools/cli/cmd_graph.h"
#include "tools/cli/command.h"

namespace tessoma::cli {
namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);
// Long enough for a live source to stop; a graph that takes longer is left as it is.
constexpr std::int32_t kStopTimeoutMs = 5000;

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) { g_interrupted = 1; }

struct RunOptions {
  std::string file;
  std::optional<double> seconds;
  bool offscreen = false;
};

std::u16string StateName(OAFilterState state) {
  return state == State_Running ? u"running" : state == State_Paused ? u"paused" : u"stopped";
}

std::u16string MessageText(const GraphMessage& m) {
  return m.Text + u" (" + m.Domain + u", " + FromUtf8(std::to_string(m.Code)) + u")";
}

// Prints each state the graph is seen in once, "changing to" while it is on its way.
class StateReporter {
 public:
  explicit StateReporter(IMediaControl* graph) : graph_(graph) {}

  // False when the graph reports that it failed.
  bool Report() {
    OAFilterState state = State_Stopped;
    const HRESULT hr = graph_->GetState(0, &state);
    if (FAILED(hr)) return false;
    const std::u16string shown = (hr == VFW_S_STATE_INTERMEDIATE ? u"changing to " : u"") + StateName(state);
    if (shown != last_) {
      last_ = shown;
      std::printf("state: %s\n", ToUtf8(shown).c_str());
      std::fflush(stdout);
    }
    return true;
  }

 private:
  IMediaControl* graph_;
  std::u16string last_;
};

// Warnings go to standard error as they come; the first error is returned.
std::optional<GraphMessage> DrainMessages(IMediaControl* graph) {
  std::optional<GraphMessage> error;
  for (GraphMessage& m : TakeGraphMessages(graph)) {
    if (m.IsError) {
      if (!error) error = std::move(m);
      continue;
    }
    std::fprintf(stderr, "tessoma-cli graph run: warning (%s): %s\n", ToUtf8(m.Filter).c_str(),
                 ToUtf8(MessageText(m)).c_str());
  }
  return error;
}

void ShowVideoWindows(IMediaControl* graph) {
  // A renderer no window hosts shows its video in a window of its own.
  HRESULT hr = S_OK;
  ComPtr<IVideoWindow> video = ComPtr<IMediaControl>(graph).As<IVideoWindow>(&hr);
  std::int32_t visible = OAFALSE;
  if (!video || FAILED(video->get_Visible(&visible)) || visible != OAFALSE) return;
  (void)video->put_Visible(OATRUE);
}

int RunGraph(const RunOptions& o) {
  RegisterDShowClasses();
  if (o.offscreen) SetVideoRenderingOffscreen(true);
  ComPtr<IMediaControl> graph = LoadGraph(o.file);
  StateReporter states(graph.get());
  (void)states.Report();

  g_interrupted = 0;
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);

  const HRESULT started = graph->Run();
  if (SUCCEEDED(started) && !o.offscreen) ShowVideoWindows(graph.get());
  const auto deadline =
      o.seconds ? std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(*o.seconds))
                : std::chrono::steady_clock::time_point::max();
  std::optional<GraphMessage> error = DrainMessages(graph.get());
  bool failed = FAILED(started);
  while (!error && !failed && !g_interrupted && std::chrono::steady_clock::now() < deadline) {
    failed = !states.Report();
    error = DrainMessages(graph.get());
    if (!error && !failed) std::this_thread::sleep_for(kPoll);
  }

  (void)graph->Stop();
  OAFilterState state = State_Stopped;
  (void)graph->GetState(kStopTimeoutMs, &state);
  // What the stopping itself brought up counts too; the cause comes first.
  if (std::optional<GraphMessage> late = DrainMessages(graph.get()); late && !error) error = std::move(late);
  (void)states.Report();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);

  if (error) Raise(err::kProgramError, MessageText(*error), error->Filter);
  if (FAILED(started)) Raise(started, u"the graph did not start: " + GraphResultText(started), u"graph");
  if (failed) Raise(err::kProgramError, u"the graph failed without saying why", u"graph");
  return kExitOk;
}

}  // namespace

void AddGraphRun(CLI::App& group, int* status) {
  auto* run = group.add_subcommand("run", "Run a graph file, printing each state it reaches and the warnings and "
                                          "errors its filters post; an error stops it and fails");
  auto o = std::make_shared<RunOptions>();
  run->add_option("FILE", o->file, "Graph file")->required();
  run->add_option("--seconds", o->seconds, "Stop after this many seconds (default: run until interrupted)")
      ->check(CLI::NonNegativeNumber);
  run->add_flag("--offscreen", o->offscreen, "Render video off screen instead of in a window of its own");
  run->callback([o, status] { *status = RunGraph(*o); });
}

}  // namespace tessoma::cli
