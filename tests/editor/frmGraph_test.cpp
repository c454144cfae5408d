// The graph editor driven as a user drives it, through the UI service's test seams: every
// modal window is answered, none is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "editor/frmGraph.h"
#include "platform/dshow/graph_text.h"
#include "platform/ui/testing_controls.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/VirtualCameraState.h"

namespace tessoma {
namespace {

// Adds file dialogs to what the base fixture answers, and owns the editor under test. Tests queue
// paths in dialogPaths and texts in answers, act on the controls, and read the outcome from the
// canvas, lists, log and records.
class FrmGraphTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    dialogs = std::make_unique<ScopedFileDialogHandlerForTesting>([this](const FileDialogRecord& r) {
      dialogRecords.push_back(r);
      // With no path queued the dialog counts as cancelled.
      if (dialogPaths.empty()) return FileDialogChoice::Cancelled();
      std::u16string path = dialogPaths.front();
      dialogPaths.erase(dialogPaths.begin());
      return FileDialogChoice::Choose({path});
    });
  }
  void TearDown() override {
    // The editor goes first, while the handlers are still in place, so whatever it asks while
    // closing gets an answer instead of a real window.
    editor.reset();
    dialogs.reset();
    EditorFixture::TearDown();
  }
  // Shows the window, loads the file and lets pending events run, so that a test starts from a
  // settled editor. The reference holds until editor is reset or replaced.
  frmGraph& Open(const std::u16string& path) {
    editor = std::make_unique<frmGraph>();
    editor->Window().Show();
    EXPECT_TRUE(editor->OpenFile(path));
    DoEvents();
    return *editor;
  }
  std::vector<std::u16string> ListEntries(ListBox& list) {
    std::vector<std::u16string> out;
    for (std::int32_t i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
  }
  std::u16string LogText() { return editor->txtLog.Text(); }
  // Polls the window until the state text reads `state` (a few seconds at most).
  bool WaitForState(const std::u16string& state) {
    for (int i = 0; i < 100; ++i) {
      // The tick is called directly, so the state does not depend on the timer firing; 100 rounds
      // of 50 ms wait about 5 seconds.
      editor->Timer_Tick();
      if (editor->txtState.Text() == u"状态: " + state) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Search(const std::u16string& text, const std::u16string& pick) {
    TypeForTesting(editor->txtSearch, text);
    for (std::int32_t i = 0; i < editor->lstRegFilters.ListCount(); ++i)
      if (editor->lstRegFilters.List(i) == pick) editor->lstRegFilters.SetListIndex(i);
    ASSERT_EQ(editor->lstRegFilters.List(editor->lstRegFilters.ListIndex()), pick);
  }

  std::unique_ptr<frmGraph> editor;
  std::vector<FileDialogRecord> dialogRecords;
  std::vector<std::u16string> dialogPaths;
  std::unique_ptr<ScopedFileDialogHandlerForTesting> dialogs;
};

TEST_F(FrmGraphTest, OpenChainFile_ShowsFiltersLinksAndPinsLaidOutLeftToRight) {
  frmGraph& w = Open(ChainFile());
  const std::vector<CanvasBox> boxes = w.picGraph.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Caption, u"Tessoma virtual camera");
  EXPECT_LT(boxes[0].Left, boxes[1].Left);
  EXPECT_LT(boxes[1].Left, boxes[2].Left);
  EXPECT_EQ(boxes[1].Inputs.size(), 1u);
  EXPECT_EQ(boxes[1].Outputs.size(), 1u);
  EXPECT_EQ(w.picGraph.Links().size(), 2u);
  EXPECT_EQ(ListEntries(w.lstFilters),
            (std::vector<std::u16string>{u"Video Renderer", u"Video colorspace converter", u"Tessoma virtual camera"}));
  // Choosing a filter shows its pins, and the first pin's link as lstPinsClick tells it.
  w.lstFilters.SetListIndex(1);
  // Row 1 is the converter; its first pin is the input, so the text below names the camera's
  // output as the other end.
  EXPECT_EQ(ListEntries(w.lstPins), (std::vector<std::u16string>{u"Input (输入)", u"Output (输出)"}));
  EXPECT_NE(w.txtPinInfo.Text().find(u"连接成功 pin: Output  on filter: Tessoma virtual camera"), std::u16string::npos)
      << ToUtf8(w.txtPinInfo.Text());
  EXPECT_EQ(w.picGraph.SelectedBox(), u"Video colorspace converter");
  EXPECT_EQ(w.CaptionText(), u"chain.grf - Tessoma 图形编辑器");
}

TEST_F(FrmGraphTest, RunsWithTheVirtualCamera_ShowsStateFormatOnHoverAndVideoInItsOwnWindow) {
  frmGraph& w = Open(ChainFile());
  ClickForTesting(w.cmdRun);
  ASSERT_TRUE(WaitForState(u"运行中"));
  ComPtr<IVideoWindow> video = ComPtr<IMediaControl>(w.Graph()).As<IVideoWindow>();
  std::int32_t visible = 0;
  ASSERT_EQ(video->get_Visible(&visible), S_OK);
  EXPECT_EQ(visible, OATRUE);
  const CanvasLink last = w.picGraph.Links().back();
  std::u16string hover;
  // The format may not be known at once, so the hover text is read again, up to 100 times 30 ms,
  // about 3 seconds.
  for (int i = 0; i < 100 && hover.find(u"video/x-raw") == std::u16string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    hover = HoverLinkForTesting(w.picGraph, last);
  }
  EXPECT_NE(hover.find(u"格式: video/x-raw"), std::u16string::npos) << ToUtf8(hover);
  ClickForTesting(w.cmdPause);
  EXPECT_TRUE(WaitForState(u"已暂停"));
  ClickForTesting(w.cmdStop);
  EXPECT_TRUE(WaitForState(u"已停止"));
}

TEST_F(FrmGraphTest, SearchAddConnectSave_ANewEditorOpensTheSameGraph) {
  frmGraph& w = Open(ChainFile());
  // Make room for a filter between the converter and the renderer.
  const CanvasLink toRenderer = w.picGraph.Links().back();
  ClickLinkForTesting(w.picGraph, toRenderer);
  PressKeyForTesting(w.picGraph, u"Delete");
  EXPECT_EQ(w.picGraph.Links().size(), 1u);

  TypeForTesting(w.txtSearch, u"identi");
  EXPECT_EQ(ListEntries(w.lstRegFilters), std::vector<std::u16string>{u"Identity"}) << "narrowed as typed";
  // Return in the search box adds the entry, which turns three boxes into four.
  PressKeyForTesting(w.txtSearch, u"Return");
  ASSERT_EQ(w.picGraph.Boxes().size(), 4u);
  EXPECT_NE(LogText().find(u"已添加滤镜: Identity"), std::u16string::npos);

  // Canvas pins are keyed by names such as "src" and "sink", not by their captions; the renderer's
  // input goes by "Input".
  DragPinForTesting(w.picGraph, {u"Video colorspace converter", u"src", u"Identity", u"sink"});
  DragPinForTesting(w.picGraph, {u"Identity", u"src", u"Video Renderer", u"Input"});
  // One link was left after the deletion and two were drawn, which makes three.
  ASSERT_EQ(w.picGraph.Links().size(), 3u) << ToUtf8(LogText());
  EXPECT_NE(w.CaptionText().find(u"chain.grf *"), std::u16string::npos) << "marked while unsaved";

  ClickMenuForTesting(w.Window(), u"mnuSave");
  EXPECT_EQ(w.CaptionText(), u"chain.grf - Tessoma 图形编辑器");
  // Read after saving, to compare with what the second editor loads from the file.
  const std::vector<std::u16string> links = Links(w.Graph());

  auto second = std::make_unique<frmGraph>();
  ASSERT_TRUE(second->OpenFile(w.FileName()));
  EXPECT_EQ(Factories(second->Graph()), Factories(w.Graph()));
  EXPECT_EQ(Links(second->Graph()), links);
  EXPECT_EQ(second->picGraph.Links().size(), 3u);
}

TEST_F(FrmGraphTest, RefusedLink_LogsTheGraphsReasonAndDrawsNothing) {
  // The empty connection text leaves the two filters unlinked, so the drag makes the first
  // attempt: video against audio.
  frmGraph& w = Open(ChainFile(u"Tessoma virtual camera|Audio converter", u""));
  DragPinForTesting(w.picGraph, {u"Tessoma virtual camera", u"src", u"Audio converter", u"sink"});
  EXPECT_TRUE(w.picGraph.Links().empty());
  // The log names the pins Output and Input, where the drag used the keys "src" and "sink".
  EXPECT_NE(LogText().find(u"无法连接 Tessoma virtual camera.Output → Audio converter.Input: The pins have no format in common."),
            std::u16string::npos)
      << ToUtf8(LogText());
}

TEST_F(FrmGraphTest, UnsavedChanges_AreAskedAboutBeforeNewAndClose) {
  frmGraph& w = Open(ChainFile());
  ClickBoxForTesting(w.picGraph, u"Video Renderer");
  // Deleting one of three filters marks the graph as changed and leaves two boxes, the count
  // checked after the cancel.
  ClickMenuForTesting(w.Window(), u"mnuDelete");
  ASSERT_TRUE(w.IsDirty());

  answer = vbCancel;  // keeps the graph
  ClickMenuForTesting(w.Window(), u"mnuNew");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Kind, MessageBoxKind::Question);
  EXPECT_EQ(messages[0].Text, u"图形已更改。是否保存更改?");
  EXPECT_EQ(messages[0].Buttons, (std::vector<int>{vbYes, vbNo, vbCancel}));
  EXPECT_EQ(w.picGraph.Boxes().size(), 2u);

  w.Window().Unload();  // Cancel again: the window stays
  EXPECT_TRUE(w.Window().Loaded());

  answer = vbYes;  // saves under a new name, then starts anew
  // Given without an extension; the file name comes out with ".grf" added.
  const std::u16string saved = PathIn("saved");
  dialogPaths = {saved};
  ClickMenuForTesting(w.Window(), u"mnuSaveAs");
  EXPECT_EQ(w.FileName(), saved + u".grf");
  EXPECT_FALSE(w.IsDirty());
  EXPECT_EQ(dialogRecords.back().Filters.front().second, u"*.grf");

  answer = vbNo;
  TypeForTesting(w.txtSearch, u"identity");
  // Adds Identity, so that the graph has a change for the next question to be about.
  PressKeyForTesting(w.txtSearch, u"Return");
  ClickMenuForTesting(w.Window(), u"mnuNew");  // No: drops the change
  EXPECT_TRUE(w.picGraph.Boxes().empty());
  EXPECT_EQ(w.CaptionText(), u"未命名 - Tessoma 图形编辑器");
}

TEST_F(FrmGraphTest, BuildChain_FailureNamesAndMarksTheEntry) {
  editor = std::make_unique<frmGraph>();
  // The first text answers the prompt for filters, the second the one for connections.
  answers = {u"Video test source|No such filter|Fake Sink", u"Output~Input"};
  ClickMenuForTesting(editor->Window(), u"mnuBuildChain");
  ASSERT_EQ(prompts.size(), 2u);
  ASSERT_FALSE(messages.empty());
  // Entries are counted from 0, so 1 is "No such filter", and the brackets 【】 mark that entry
  // within the whole text.
  EXPECT_NE(messages.back().Text.find(u"滤镜项 1 未满足"), std::u16string::npos) << ToUtf8(messages.back().Text);
  EXPECT_NE(messages.back().Text.find(u"Video test source|【No such filter】|Fake Sink"), std::u16string::npos);

  answers = {u"Video test source|Fake Sink", u"Output~Nope"};
  ClickMenuForTesting(editor->Window(), u"mnuBuildChain");
  // The filters are found this time; "Nope" is not a pin, so the failure lies with connection 0.
  EXPECT_NE(messages.back().Text.find(u"连接项 0 未满足"), std::u16string::npos) << ToUtf8(messages.back().Text);
  EXPECT_NE(messages.back().Text.find(u"【Output~Nope】"), std::u16string::npos);

  answers = {u"Video test source|Fake Sink", u"Output~Input"};
  ClickMenuForTesting(editor->Window(), u"mnuBuildChain");
  EXPECT_NE(LogText().find(u"滤镜链已建立"), std::u16string::npos);

  // Both pins found, the link refused: the graph's reason, and the connection marked.
  answers = {u"Tessoma virtual camera|Identity|Audio converter", u"Output~Input|Output~Input"};
  ClickMenuForTesting(editor->Window(), u"mnuBuildChain");
  // Connection 0, camera to Identity, is accepted. Connection 1 is refused, because Identity
  // passes on what it receives and the audio converter does not take video.
  EXPECT_NE(messages.back().Text.find(u"连接项 1 被滤镜图拒绝: \"Output~Input\": The pins have no format in common."),
            std::u16string::npos)
      << ToUtf8(messages.back().Text);
  // Both entries read the same, so the mark on the second is what tells which one was refused.
  EXPECT_NE(messages.back().Text.find(u"Output~Input|【Output~Input】"), std::u16string::npos);
}

TEST_F(FrmGraphTest, AddDevice_AddsTheChosenDeviceUnderItsFriendlyName) {
  editor = std::make_unique<frmGraph>();
  // The category first, then the device within it.
  answers = {u"Video Capture Sources", u"Tessoma Virtual Camera"};
  ClickMenuForTesting(editor->Window(), u"mnuAddDevice");
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_NE(std::find(prompts[0].Items.begin(), prompts[0].Items.end(), u"Video Capture Sources"), prompts[0].Items.end());
  ASSERT_EQ(editor->picGraph.Boxes().size(), 1u);
  // The device's friendly name, with capitals, not the "Tessoma virtual camera" that a filter
  // chain uses.
  EXPECT_EQ(editor->picGraph.Boxes()[0].Caption, u"Tessoma Virtual Camera");
  EXPECT_EQ(editor->picGraph.Boxes()[0].Outputs.at(0).Caption, u"Capture");
}

TEST_F(FrmGraphTest, TextForms_ExportShowsTheLineAndImportMakesANewGraph) {
  frmGraph& w = Open(ChainFile());
  // Cancels the box: the export text is its default, and the test reads it from the record.
  answers = {std::nullopt};
  ClickMenuForTesting(w.Window(), u"mnuExportLaunch");
  ASSERT_EQ(prompts.size(), 1u);
  // rfind with position 0 can match at the start alone, so this is a prefix check. The spaces of
  // the filter name have become underscores after "name=".
  EXPECT_EQ(prompts[0].Default.rfind(u"gst-launch-1.0 tessomavcamsrc name=Tessoma_virtual_camera", 0), 0u)
      << ToUtf8(prompts[0].Default);
  EXPECT_TRUE(prompts[0].MultiLine);

  answers = {u"gst-launch-1.0 videotestsrc name=src ! identity name=id ! fakesink name=out"};
  ClickMenuForTesting(w.Window(), u"mnuImportLaunch");
  EXPECT_EQ(Factories(w.Graph()), (std::vector<std::u16string>{u"videotestsrc", u"identity", u"fakesink"}));
  EXPECT_EQ(w.picGraph.Links().size(), 2u);
  EXPECT_EQ(w.FileName(), u"");

  answers = {u"videotestsrc ! nosuchthing"};
  // Turns down saving, should the editor ask about the imported graph before the next import.
  answer = vbNo;
  ClickMenuForTesting(w.Window(), u"mnuImportLaunch");
  EXPECT_NE(LogText().find(u"无法导入命令行"), std::u16string::npos);
  EXPECT_EQ(Factories(w.Graph()).size(), 3u) << "a refused line leaves the graph";
}

TEST_F(FrmGraphTest, Log_ListsTheGraphsErrorsWithDomainAndCode) {
  ScopedVirtualCameraState camera;
  frmGraph& w = Open(ChainFile());
  ClickForTesting(w.cmdRun);
  ASSERT_TRUE(WaitForState(u"运行中"));
  // Changed while the graph runs, so the error comes from streaming and not from starting.
  camera.Set("unplugged");
  bool logged = false;
  for (int i = 0; i < 100 && !logged; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The tick brings the graph's errors into the log; it is called by hand, up to 100 times 50 ms
    // apart, about 5 seconds.
    w.Timer_Tick();
    logged = LogText().find(u"[错误] Tessoma virtual camera: ") != std::u16string::npos;
  }
  EXPECT_TRUE(logged) << ToUtf8(LogText());
  EXPECT_NE(LogText().find(u"gst-resource-error-quark"), std::u16string::npos) << ToUtf8(LogText());
  EXPECT_EQ(w.txtState.Text(), u"状态: 出错");
}

}  // namespace
}  // namespace tessoma
