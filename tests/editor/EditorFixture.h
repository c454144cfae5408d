// What the editor suites share: the graph service and the application, modal windows
// answered and recorded, a temporary folder, and graphs built from filter chains.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphtools/BuildFilterChain.h"
#include "graphtools/GraphFiles.h"
#include "graphtools/GraphSnapshot.h"
#include "platform/dshow.h"
#include "platform/ui.h"
#include "platform/ui/testing.h"
#include "platform/ui/testing_controls.h"

namespace tessoma {

// The virtual camera feeding the renderer through a converter, as a saved chain gives it.
inline constexpr char16_t kPreviewFilters[] = u"Tessoma virtual camera|Video colorspace converter|Video Renderer";
// One entry per joint, output pin before "~" and input pin after it: entry 0 joins filters 0 and
// 1, entry 1 joins filters 1 and 2.
inline constexpr char16_t kPreviewConnections[] = u"Output~Input|Output~Input";

// Base of the editor suites. GoogleTest makes a new object for each test, so records and answers
// start empty. A derived SetUp calls this one first and a derived TearDown calls this one last, so
// that the handlers cover the life of its windows.
class EditorFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ApplicationForTesting();
    RegisterDShowClasses();
  }
  void SetUp() override {
    // Process id and test name keep processes running at the same time apart; anything left under
    // that name is removed first, so a test starts with an empty folder.
    folder = std::filesystem::temp_directory_path() /
             ("tessoma_editor_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Reads answer when the box opens, so a test can set it anew between two steps.
    boxes = std::make_unique<ScopedMessageBoxHandlerForTesting>([this](const MessageBoxRecord& r) {
      messages.push_back(r);
      return answer;
    });
    inputs = std::make_unique<ScopedInputBoxHandlerForTesting>([this](const InputBoxRecord& r) -> std::optional<std::u16string> {
      prompts.push_back(r);
      // No answers left, or an answer of nullopt, cancels the box.
      if (answers.empty()) return std::nullopt;
      std::optional<std::u16string> next = answers.front();
      answers.erase(answers.begin());
      return next;
    });
  }
  void TearDown() override {
    // Both handlers capture this, so they are removed here, while the fixture still stands.
    inputs.reset();
    boxes.reset();
    std::filesystem::remove_all(folder);
  }

  static ComPtr<IMediaControl> NewGraph() {
    ComPtr<IMediaControl> graph;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID,
                               graph.put_void()),
              S_OK);
    return graph;
  }
  static ComPtr<IMediaControl> ChainGraph(const std::u16string& filters, const std::u16string& connections) {
    ComPtr<IMediaControl> graph = NewGraph();
    // -1 is the result for a chain built whole.
    EXPECT_EQ(BuildFilterChain(graph, filters, connections), -1);
    return graph;
  }
  // A graph file as a chain saved gives it.
  std::u16string ChainFile(const std::u16string& filters = kPreviewFilters,
                           const std::u16string& connections = kPreviewConnections) {
    const std::u16string path = FromUtf8((folder / "chain.grf").string());
    // The temporary graph lives until the call returns, so the raw pointer holds for the save.
    SaveGraphToFile(ChainGraph(filters, connections).get(), path);
    return path;
  }
  std::u16string PathIn(const char* name) const { return FromUtf8((folder / name).string()); }

  // Factories in graph order, and links as "factory.pad>factory.pad".
  static std::vector<std::u16string> Factories(IMediaControl* graph) {
    std::vector<std::u16string> out;
    for (const GraphFilter& f : ReadGraph(graph).Filters) out.push_back(f.Description.Factory);
    return out;
  }
  static std::vector<std::u16string> Links(IMediaControl* graph) {
    const GraphSnapshot s = ReadGraph(graph);
    std::vector<std::u16string> out;
    // A link holds indexes: From picks the filter, FromPin the pin within that filter's own list.
    for (const GraphLink& l : s.Links)
      out.push_back(s.Filters[l.From].Name + u"." + s.Filters[l.From].Pins[l.FromPin].Id + u">" + s.Filters[l.To].Name +
                    u"." + s.Filters[l.To].Pins[l.ToPin].Id);
    return out;
  }

  std::filesystem::path folder;
  std::vector<MessageBoxRecord> messages;
  int answer = vbOK;
  std::vector<InputBoxRecord> prompts;
  std::vector<std::optional<std::u16string>> answers;
  std::unique_ptr<ScopedMessageBoxHandlerForTesting> boxes;
  std::unique_ptr<ScopedInputBoxHandlerForTesting> inputs;
};

}  // namespace tessoma
