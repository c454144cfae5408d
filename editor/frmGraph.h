// frmGraph: the graph editor window. Lists the registered filters (narrowed by a search as
// you type) and adds them to the graph, draws the graph and edits its links, shows the
// filters in the graph and the pins of the one selected, opens and saves graph files,
// builds filter chains, runs the graph and logs what its filters report, and turns the
// graph into text and back. Form logic only; UI thread only.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "discovery/udtCallRecord.h"
#include "graphtools/GraphSnapshot.h"
#include "platform/com.h"
#include "platform/dshow.h"
#include "platform/ui.h"
#include "platform/ui/graphcanvas.h"
#include "platform/ui/listbox.h"
#include "platform/ui/textbox.h"
#include "platform/ui/timer.h"

namespace tessoma {

class frmGraph final {
  Form form_;  // first: the controls below belong to it

 public:
  frmGraph();
  ~frmGraph();
  frmGraph(const frmGraph&) = delete;
  frmGraph& operator=(const frmGraph&) = delete;

  Form& Window() { return form_; }

  TextBox& txtSearch;
  ListBox& lstRegFilters;
  CommandButton& cmdAdd;
  CommandButton& cmdAddDevice;
  GraphCanvas& picGraph;
  ListBox& lstFilters;
  ListBox& lstPins;
  TextBox& txtPinInfo;
  TextBox& txtState;
  TextBox& txtLog;
  CommandButton& cmdRun;
  CommandButton& cmdPause;
  CommandButton& cmdStop;

  // The graph being edited; never null.
  [[nodiscard]] IMediaControl* Graph() const { return objGraph.get(); }
  // The file the graph came from or went to last; empty for a new graph.
  [[nodiscard]] const std::u16string& FileName() const { return strFileName; }
  [[nodiscard]] bool IsDirty() const;

  // Opens the file as the graph being edited (asking first about unsaved changes); false
  // when the user kept the graph or the file could not be opened (the log says why).
  bool OpenFile(const std::u16string& path);
  // The caption as it should read now.
  [[nodiscard]] std::u16string CaptionText() const;

  // The handlers, public so the window tests can reach the state they leave.
  void mnuNew_Click();
  void mnuOpen_Click();
  bool mnuSave_Click();
  bool mnuSaveAs_Click();
  void mnuAddDevice_Click();
  void mnuBuildChain_Click();
  void mnuDelete_Click();
  void mnuExportLaunch_Click(bool standalone);
  void mnuExportDot_Click();
  void mnuImportLaunch_Click();
  void cmdAdd_Click();
  void cmdRun_Click();
  void cmdPause_Click();
  void cmdStop_Click();
  void txtSearch_Change();
  void lstFilters_Click();
  void lstFilters_DblClick();
  void lstPins_Click();
  void lstPins_DblClick();
  void picGraph_Connect(const CanvasLink& link);
  void picGraph_Select();
  std::u16string picGraph_LinkHover(const CanvasLink& link);
  void Timer_Tick();
  void Form_Unload(std::int16_t& Cancel);

  void Log(std::u16string_view prefix, std::u16string_view text);

 private:
  // Reads the graph again and redraws it; layOut places every box afresh, else boxes keep
  // their places and new ones go to the right.
  void RefreshGraph(bool layOut);
  void RefreshTitle();
  void ReplaceGraph(ComPtr<IMediaControl> graph, std::u16string fileName);
  // True when the graph may be dropped: nothing unsaved, or the user saved or chose No.
  bool ConfirmDiscard();
  bool SaveTo(const std::u16string& path);
  void FillPins(std::size_t filter);
  std::optional<std::size_t> SelectedFilter() const;
  std::optional<std::size_t> FilterIndex(const std::u16string& name) const;
  void ShowVideoWindow();
  // The name of the input pin a link ends at.
  std::u16string PinName(const CanvasLink& link) const;
  void ChangeState(HRESULT (IMediaControl::*change)(), std::u16string_view what);

  ComPtr<IMediaControl> objGraph;
  std::u16string strFileName;
  std::u16string strLastFileName;
  udtCallRecord udtCall;
  GraphSnapshot snapshot_;
  // Every registered filter as RefreshRegFilters listed it: name and ItemData.
  std::vector<std::pair<std::u16string, std::int32_t>> allRegFilters_;
  std::u16string lastState_;
  std::unique_ptr<Timer> timer_;
};

}  // namespace tessoma
