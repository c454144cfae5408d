// tessoma-cli graph ...: graph files built from a chain, shown, run, and turned into
// launch lines that gst-launch-1.0 runs and that come back as the same elements.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/platform/os/temp_tree.h"
#include "tests/support/VirtualCameraState.h"

// Drives the graph commands as child processes and compares their exit status, printed text and
// saved files with exact expectations. The fixture supplies a temporary folder and the virtual
// camera's state, and most tests first save a preview graph, then show, export, import or run it.
// Child output goes to files in that folder, which lets a test read it while the process is still
// running. Tables of cases cover chain building, runs with camera faults, and failures, where
// status 1 means one error line and status 2 a usage error.
extern char** environ;

namespace tessoma {
namespace {

using testing::TempTree;
using namespace std::chrono_literals;

// The preview graph: the virtual camera straight into a video renderer.
const std::string kCamera = "Tessoma virtual camera";
// A bar separates filters in a chain and also separates connections; a tilde joins an output pin
// to an input pin.
const std::string kPreviewFilters = kCamera + "|Video Renderer";
const std::string kPreviewConnections = "Output~Input";

// A file that cannot be opened reads as empty, so output may be polled before the child has
// written any.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Result {
  int status = -1;  // -1: killed at its deadline or not started
  std::string out, err;
  // From just before the spawn until the exit is noticed, so it includes startup and up to about
  // 10 ms of polling.
  std::chrono::steady_clock::duration took{};
};

// One child process with its output in files of the test's tree; killed if it outlives
// its deadline, so no test hangs on a graph that never stops.
class Child {
 public:
  // The output names are fixed and truncated at each start, so a second child on the same tree
  // overwrites the first one's output. Read a result before starting the next, and do not keep two
  // running on one tree.
  Child(const TempTree& tree, const std::vector<std::string>& argv) : out_(tree.Path("out.txt")), err_(tree.Path("err.txt")) {
    std::vector<char*> args;
    // posix_spawn takes non-const pointers but does not write through them. They point into argv,
    // which outlives the spawn call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens happen in the child, replacing its descriptors 1 and 2; the test's own output is
    // untouched.
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    start_ = std::chrono::steady_clock::now();
    // The error is returned, not put in errno, and the pid is unspecified after a failure. Zero
    // marks "nothing to wait for", which Wait turns into status -1.
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  // A zero limit kills a child still running when a test leaves early through an ASSERT. After an
  // earlier Wait this does nothing.
  ~Child() { (void)Wait(0s); }

  std::string OutSoFar() const { return ReadAll(out_); }

  // Polls so that it can give up at the limit, then collects status, time and both outputs. It
  // gives the result once: a later call finds pid_ zero and returns a default Result.
  Result Wait(std::chrono::seconds limit = 60s) {
    Result r;
    if (pid_ == 0) return r;
    int wait = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid_, &wait, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid_, SIGKILL);
        // After SIGKILL this wait is short, and it is needed to reap the child. The status is then
        // overwritten with -1 so a timeout is not taken for an exit.
        waitpid(pid_, &wait, 0);
        wait = -1;
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    pid_ = 0;
    r.took = std::chrono::steady_clock::now() - start_;
    // A child ended by a signal also counts as -1; an exit code such as 2 comes through as 2.
    r.status = wait != -1 && WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    r.out = ReadAll(out_);
    r.err = ReadAll(err_);
    return r;
  }

 private:
  std::filesystem::path out_, err_;
  pid_t pid_ = 0;
  std::chrono::steady_clock::time_point start_;
};

std::vector<std::string> Cli(std::vector<std::string> args) {
  args.insert(args.begin(), TESSOMA_CLI_PROGRAM);
  return args;
}

// The temporary Child lives until the full expression ends, after Wait has already filled the
// returned Result.
Result RunCli(const TempTree& tree, const std::vector<std::string>& args) { return Child(tree, Cli(args)).Wait(); }

// Keeps the lines that start with prefix; the empty default keeps all. "a\nb\n" gives two lines,
// with no empty third for the final newline, and empty text gives none, so the size can be used as
// a line count.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix = {}) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

// A failure is one line on standard error, in the companion's one form.
void ExpectOneErrorLine(const Result& r, const std::string& command, const std::string& part) {
  // The command is written as typed, for example "graph show". The code after "error " is not
  // compared here, and part may stand anywhere in the line.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.rfind("tessoma-cli " + command + ": error ", 0), 0u) << r.err;
  EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
}

class GraphCli : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return tree_.Path(name).string(); }
  // Saves the two-filter graph and returns its full path. It uses EXPECT because GoogleTest's
  // ASSERT macros return without a value and so do not compile in a function that returns one.
  std::string SavePreview(const char* name = "preview.grf") {
    Result r = RunCli(tree_, {"graph", "chain", kPreviewFilters, kPreviewConnections, "--save", Path(name)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "-1\n");
    return Path(name);
  }

  TempTree tree_;
  ScopedVirtualCameraState camera_;
};

// ---- chain ------------------------------------------------------------------------

struct ChainCase {
  const char* label;
  std::string filters, connections;
  std::string out;   // the result code printed; empty when the graph refused a link
  std::string part;  // of the one error line; empty for success
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.label; }

class GraphCliChain : public GraphCli, public ::testing::WithParamInterface<ChainCase> {};

// An empty part selects the success branch. The output is compared in both, since a chain that
// fails on a filter or pin name still prints its code before the error line.
TEST_P(GraphCliChain, PrintsTheResultCodeAndSavesOnlyAWholeChain) {
  const ChainCase& c = GetParam();
  const std::string file = Path("chain.grf");
  Result r = RunCli(tree_, {"graph", "chain", c.filters, c.connections, "--save", file});
  EXPECT_EQ(r.out, c.out);
  if (c.part.empty()) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::exists(file));
  } else {
    ExpectOneErrorLine(r, "graph chain", c.part);
    // A chain that failed partway must leave no graph file behind.
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// -1 is success. A bad filter entry prints its index from zero, so the unknown second filter gives
// 1 and the missing pin on the first gives 0. A missing pin in connection entry 1 gives 101. A
// refused link has found both its pins, and prints no code at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphCliChain,
    ::testing::Values(
        ChainCase{"Whole", kPreviewFilters, kPreviewConnections, "-1\n", ""},
        ChainCase{"AnyLetterCase", "TESSOMA VIRTUAL CAMERA|identity|fake sink", "output~input|OUTPUT~INPUT", "-1\n", ""},
        ChainCase{"UnknownFilter", kCamera + "|No Such Filter", kPreviewConnections, "1\n",
                  "filter entry 1 \"No Such Filter\" not satisfied"},
        ChainCase{"FilterLacksThePin", kCamera + "~Input|Video Renderer", kPreviewConnections, "0\n",
                  "filter entry 0 \"" + kCamera + "~Input\" not satisfied"},
        ChainCase{"SecondConnectionLacksAPin", kCamera + "|Identity|Fake Sink", "Output~Input|Output~Nope", "101\n",
                  "connection entry 1 \"Output~Nope\" not satisfied"},
        ChainCase{"LinkRefused", kCamera + "|Identity|Audio converter", "Output~Input|Output~Input", "",
                  "connection entry 1 \"Output~Input\" refused: The pins have no format in common."}));

// ---- show, export, import -----------------------------------------------------------

// "name (factory)" of each element of a launch line.
std::vector<std::string> LineElements(const std::string& line) {
  // Rewrites a launch line in the form show prints, so the two can be compared directly: "fakesink
  // name=only sync=true" becomes "filter only (fakesink)".
  std::vector<std::string> out;
  // Group 2 is the factory and group 3 the name. The leading start or space makes the factory a
  // whole word, and properties and links do not match because " name=" has to follow it.
  static const std::regex element(R"((^| )([a-z0-9]+) name=([A-Za-z0-9_-]+))");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), element); it != std::sregex_iterator(); ++it)
    out.push_back("filter " + (*it)[3].str() + " (" + (*it)[2].str() + ")");
  return out;
}

TEST_F(GraphCli, PreviewGraph_ExportedLineRunsInGstLaunch_AndImportsAsTheSameElements) {
  const std::string preview = SavePreview();
  Result shown = RunCli(tree_, {"graph", "show", preview});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The full text is compared, so filter order, pin names and the link form are all fixed by this
  // test.
  EXPECT_EQ(shown.out,
            "filter Tessoma virtual camera (tessomavcamsrc)\n"
            "  output Output (src)\n"
            "filter Video Renderer (tessomavideorenderer)\n"
            "  input Input (Input)\n"
            "link Tessoma virtual camera.Output -> Video Renderer.Input\n");

  Result exported = RunCli(tree_, {"graph", "export", preview, "--launch"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  ASSERT_EQ(Lines(exported.out).size(), 1u) << exported.out;
  const std::string line = Lines(exported.out)[0];
  // The plain export names autovideosink where the graph holds tessomavideorenderer, and turns
  // spaces in names into underscores.
  EXPECT_EQ(LineElements(line), (std::vector<std::string>{"filter Tessoma_virtual_camera (tessomavcamsrc)",
                                                          "filter Video_Renderer (autovideosink)"}))
      << line;

  // gst-launch-1.0 itself, with the video in a window of the test's display for about a
  // second; interrupted, it ends the stream and exits 0 only when nothing failed.
  Result launched =
      Child(tree_, {"/bin/sh", "-c",
                    "exec timeout --preserve-status -s INT 1 " TESSOMA_GST_LAUNCH " -e " + line})
          .Wait();
  // With --preserve-status, timeout passes on the exit status of gst-launch-1.0; without it a run
  // stopped by the time limit would report 124.
  EXPECT_EQ(launched.status, 0) << line << "\n" << launched.out << launched.err;
  EXPECT_NE(launched.out.find("Setting pipeline to PLAYING"), std::string::npos) << launched.out;
  EXPECT_NE(launched.out.find("Got EOS"), std::string::npos) << launched.out;
  EXPECT_EQ(launched.out.find("ERROR"), std::string::npos) << launched.out;

  // Here import takes the line with the program name in front, as copied from a shell; the other
  // tests pass it without.
  Result imported = RunCli(tree_, {"graph", "import", "gst-launch-1.0 " + line, "--save", Path("imported.grf")});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "");
  Result again = RunCli(tree_, {"graph", "show", Path("imported.grf")});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Lines(again.out, "filter "), LineElements(line)) << again.out;
  // The pins must come back as Output and Input although the renderer is now a different element.
  EXPECT_EQ(Lines(again.out, "link "),
            (std::vector<std::string>{"link Tessoma_virtual_camera.Output -> Video_Renderer.Input"}));
}

TEST_F(GraphCli, OwnLine_RebuildsThisVeryGraph) {
  const std::string preview = SavePreview();
  // With --own the line keeps this program's renderer element, so the rebuilt graph can be
  // compared with the original in full.
  Result own = RunCli(tree_, {"graph", "export", preview, "--launch", "--own"});
  ASSERT_EQ(own.status, 0) << own.err;
  EXPECT_NE(own.out.find("tessomavideorenderer name=Video_Renderer"), std::string::npos) << own.out;
  ASSERT_EQ(RunCli(tree_, {"graph", "import", Lines(own.out)[0], "--save", Path("own.grf")}).status, 0);
  Result original = RunCli(tree_, {"graph", "show", preview});
  Result rebuilt = RunCli(tree_, {"graph", "show", Path("own.grf")});
  // The same but for the names, which a launch line writes without spaces.
  std::string expected = original.out;
  // The loop ends because the replacement has no spaces and so never contains the text being
  // searched for.
  for (auto [from, to] : {std::pair{"Tessoma virtual camera", "Tessoma_virtual_camera"},
                          std::pair{"Video Renderer", "Video_Renderer"}})
    for (std::size_t at; (at = expected.find(from)) != std::string::npos;) expected.replace(at, std::string(from).size(), to);
  EXPECT_EQ(rebuilt.out, expected);
}

TEST_F(GraphCli, Show_ListsChangedSettingsAndExportKeepsThem_DotDrawsPinToPin) {
  const std::string file = Path("settings.grf");
  // Changed against what a new element of the factory has: fakesink starts with sync off
  // (its property's default is on), so sync on is a change and videoconvert's qos is not.
  Result imported = RunCli(tree_, {"graph", "import", "videotestsrc name=src num-buffers=5 pattern=ball ! "
                                   "videoconvert name=conv ! fakesink name=sink sync=true", "--save", file});
  ASSERT_EQ(imported.status, 0) << imported.err;
  Result shown = RunCli(tree_, {"graph", "show", file});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The match on two leading spaces picks out setting lines. Three are expected, and qos on
  // videoconvert must not be among them.
  EXPECT_EQ(Lines(shown.out, "  setting "), (std::vector<std::string>{"  setting num-buffers=5", "  setting pattern=ball",
                                                                     "  setting sync=true"}))
      << shown.out;
  Result line = RunCli(tree_, {"graph", "export", file, "--launch"});
  // Export writes the elements first with quoted values, then the links by element and pin name,
  // so "a ! b ! c" comes back in a different but equivalent form.
  EXPECT_EQ(line.out, "videotestsrc name=src num-buffers=\"5\" pattern=\"ball\" videoconvert name=conv "
                      "fakesink name=sink sync=\"true\" src.src ! conv.sink conv.src ! sink.sink\n");
  Result dot = RunCli(tree_, {"graph", "export", file, "--dot"});
  ASSERT_EQ(dot.status, 0) << dot.err;
  EXPECT_EQ(dot.out.rfind("digraph tessoma {\n", 0), 0u) << dot.out;
  // Filters and their pins are numbered from zero. The converter f1 has its input as p0 and its
  // output as p1, hence f0:p0 to f1:p0 and then f1:p1 to f2:p0.
  EXPECT_NE(dot.out.find("  f0:p0 -> f1:p0;\n  f1:p1 -> f2:p0;\n}\n"), std::string::npos) << dot.out;
}

TEST_F(GraphCli, Import_ALineOfOneElementIsAGraphOfOneFilter) {
  // GStreamer's parser gives such a line as the element itself, with no bin around it.
  for (const char* line : {"fakesink name=only sync=true", "autovideosink name=only"}) {
    // Both lines save to the same path, so the second pass also needs import to replace an
    // existing file.
    Result imported = RunCli(tree_, {"graph", "import", line, "--save", Path("one.grf")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, "");
    Result shown = RunCli(tree_, {"graph", "show", Path("one.grf")});
    EXPECT_EQ(Lines(shown.out, "filter "), LineElements(line)) << shown.out;
  }
}

// ---- run ----------------------------------------------------------------------------

struct RunCase {
  // An empty err means the run should succeed; otherwise err is compared exactly, up to the
  // closing newline.
  const char* label;
  const char* fault;  // the virtual camera's, or none
  std::vector<std::string> options;
  int status;
  std::string err;  // the one error line after "error 80040000 (Tessoma virtual camera): "
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.label; }

class GraphCliRun : public GraphCli, public ::testing::WithParamInterface<RunCase> {};

TEST_P(GraphCliRun, PrintsEachStateAndFailsOnTheSourcesError) {
  const RunCase& c = GetParam();
  const std::string preview = SavePreview();
  // Set after the graph is saved, so the fault meets the run and not the building of the chain.
  if (c.fault) camera_.Set(c.fault);
  std::vector<std::string> args{"graph", "run", preview, "--seconds", "1"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  Result r = RunCli(tree_, args);
  const std::vector<std::string> states = Lines(r.out);
  // Has to stop the test here, because front and back on an empty vector are undefined.
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), "state: stopped");
  EXPECT_EQ(states.back(), "state: stopped");
  if (c.err.empty()) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(std::find(states.begin(), states.end(), "state: running"), states.end()) << r.out;
    // The run may not end before its one second is up; the upper bound leaves room for startup on
    // a slow machine.
    EXPECT_GE(r.took, 1s);
    EXPECT_LT(r.took, 20s);
  } else {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tessoma-cli graph run: error 80040000 (Tessoma virtual camera): " + c.err + "\n");
    // A source that fails at the start must not be reported as running, even briefly.
    EXPECT_EQ(std::find(states.begin(), states.end(), "state: running"), states.end()) << r.out;
  }
}

// Unplugged and busy differ in the text and in the resource error code at its end, 3 against 4, so
// one fault reported as the other is caught.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphCliRun,
    ::testing::Values(
        RunCase{"InAWindow", nullptr, {}, 0, ""},
        RunCase{"Offscreen", nullptr, {"--offscreen"}, 0, ""},
        RunCase{"Unplugged", "unplugged", {}, 1,
                "Device \"Tessoma Virtual Camera\" was disconnected. (gst-resource-error-quark, 3)"},
        RunCase{"Busy", "busy", {}, 1,
                "Device \"Tessoma Virtual Camera\" is busy: it is in use by another program. "
                "(gst-resource-error-quark, 4)"}));

TEST_F(GraphCli, Run_UnpluggedWhileRunning_StopsAtOnceWithTheError) {
  const std::string preview = SavePreview();
  // Started without waiting, because the camera has to be unplugged while the graph is running.
  Child run(tree_, Cli({"graph", "run", preview, "--seconds", "30"}));
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // The newline is part of the search, so a half-written line does not count. If the state never
  // appears the loop gives up after 20 seconds, and the checks below report it.
  while (run.OutSoFar().find("state: running\n") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  camera_.Set("unplugged");
  Result r = run.Wait();
  const std::vector<std::string> states = Lines(r.out);
  // Guards the size() - 2 index below, which would wrap with fewer than two lines.
  ASSERT_GE(states.size(), 2u) << r.out;
  EXPECT_EQ(states[states.size() - 2], "state: running") << r.out;
  EXPECT_EQ(states.back(), "state: stopped") << r.out;
  ExpectOneErrorLine(r, "graph run", "(Tessoma virtual camera): Device \"Tessoma Virtual Camera\" was disconnected.");
  // The time counts from the start of the process. Under 20 seconds is well short of the 30 asked
  // for, so the error must have ended the run.
  EXPECT_LT(r.took, 20s) << "the run ends with the error, not at --seconds";
}

// ---- failures -----------------------------------------------------------------------

struct FailureCase {
  const char* label;
  // The folder is not known until the test runs, so the table carries a placeholder that the test
  // fills in.
  std::vector<std::string> args;  // "{dir}" stands for the test's folder
  int status;
  std::string command;  // for status 1: the command in the line, and a part of it
  std::string part;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class GraphCliFailure : public GraphCli, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GraphCliFailure, FailsWithOneLineOrAsAUsageError) {
  const FailureCase& c = GetParam();
  // Written for all cases: it exists and can be read, so a failure to load it comes from its
  // content.
  tree_.WriteFile("text.grf", "not a graph file");
  std::vector<std::string> args;
  for (std::string a : c.args) {
    // Replaces the first occurrence in an argument; 5 is the length of "{dir}". The loop variable
    // is a copy, so the shared parameter stays as it was.
    if (auto at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, tree_.Root().string());
    args.push_back(a);
  }
  Result r = RunCli(tree_, args);
  EXPECT_EQ(r.out, "");
  // For a usage error the wording is left open; there just has to be some on standard error.
  if (c.status == 2) {
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_FALSE(r.err.empty());
  } else {
    std::string part = c.part;
    if (auto at = part.find("{dir}"); at != std::string::npos) part.replace(at, 5, tree_.Root().string());
    ExpectOneErrorLine(r, c.command, part);
  }
}

// The status 2 cases that name text.grf also show that arguments are checked before the file is
// loaded, since loading it would give status 1. NegativeSeconds is one: the same file with no
// --seconds fails in RunNoGraphFile with status 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphCliFailure,
    ::testing::Values(
        FailureCase{"ShowMissingFile", {"graph", "show", "{dir}/none.grf"}, 1, "graph show", "{dir}/none.grf: no such file"},
        FailureCase{"ShowNoGraphFile", {"graph", "show", "{dir}/text.grf"}, 1, "graph show",
                    "{dir}/text.grf: Not a valid FilterGraph-File"},
        FailureCase{"RunNoGraphFile", {"graph", "run", "{dir}/text.grf"}, 1, "graph run", "{dir}/text.grf: Not a valid"},
        FailureCase{"ExportMissingFile", {"graph", "export", "{dir}/none.grf", "--dot"}, 1, "graph export", "no such file"},
        FailureCase{"ImportUnknownElement", {"graph", "import", "videotestsrc ! nosuchelement", "--save", "{dir}/a.grf"},
                    1, "graph import", "nosuchelement"},
        FailureCase{"ImportSaveIntoMissingFolder",
                    {"graph", "import", "videotestsrc ! fakesink", "--save", "{dir}/none/a.grf"}, 1, "graph import",
                    "{dir}/none/a.grf: "},
        FailureCase{"NoGraphCommand", {"graph"}, 2, "", ""},
        FailureCase{"ExportWithoutForm", {"graph", "export", "{dir}/text.grf"}, 2, "", ""},
        FailureCase{"ExportBothForms", {"graph", "export", "{dir}/text.grf", "--launch", "--dot"}, 2, "", ""},
        FailureCase{"OwnWithoutLaunch", {"graph", "export", "{dir}/text.grf", "--dot", "--own"}, 2, "", ""},
        FailureCase{"ImportWithoutSave", {"graph", "import", "videotestsrc ! fakesink"}, 2, "", ""},
        FailureCase{"NegativeSeconds", {"graph", "run", "{dir}/text.grf", "--seconds", "-1"}, 2, "", ""}));

}  // namespace
}  // namespace tessoma
