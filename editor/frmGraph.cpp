/*
 * Runs a window in which the user adds, connects, deletes and runs the filters of a live filter
 * graph. objGraph holds the real state; snapshot_ is a reading of it that the canvas, the lists
 * and the handlers index by position. An edit therefore goes to the graph first, and RefreshGraph
 * then reads it again, which ends the validity of earlier positions. Opening, importing and
 * starting anew build a second graph and pass it to ReplaceGraph, so a failure leaves the current
 * one in place. A timer carries the graph's messages and state into the log and the state box.
 */
#include "editor/frmGraph.h"

#include <algorithm>
#include <set>

#include "discovery/DeviceCategories.h"
#include "discovery/GetDevicesInCategory.h"
#include "discovery/SubCategoriesOf.h"
#include "editor/EditorTexts.h"
#include "editor/GraphLayout.h"
#include "graphtools/BuildFilterChain.h"
#include "graphtools/FilterLists.h"
#include "graphtools/GraphDot.h"
#include "graphtools/GraphFiles.h"
#include "graphtools/LaunchLine.h"
#include "graphtools/PropertyPages.h"
#include "graphtools/PropertyReads.h"
#include "graphtools/ShowFileDialog.h"
#include "platform/dshow/graph_messages.h"
#include "platform/dshow/graph_text.h"
#include "platform/ui/inputbox.h"
#include "platform/ui/menu.h"

namespace tessoma {

namespace T = editor_text;

namespace {

constexpr float kTwips = kTwipsPerPixel;
constexpr int kClientWidth = 1240;
constexpr int kClientHeight = 740;
constexpr int kTop = kMenuBarPixels + 4;  // below the menu bar
constexpr int kTickMilliseconds = 200;
constexpr std::int32_t kStateQueryTimeout = 0;
constexpr std::int32_t kVideoWindowLeft = 560;
constexpr std::int32_t kVideoWindowTop = 200;

FormDesign Design() {
  FormDesign d;
  d.Name = u"frmGraph";
  d.Caption = T::kTitle;
  // The form's size includes its frame, so a border on each side, and for the height the caption
  // too, is added to the wanted client area before the change to twips.
  d.Width = static_cast<float>(kClientWidth + 2 * kFormBorderPixels) * kTwips;
  d.Height = static_cast<float>(kClientHeight + 2 * kFormBorderPixels + kFormCaptionPixels) * kTwips;
  d.StartUpPosition = StartUpPositionConstants::Manual;
  return d;
}

// Designs are in twips; the editor thinks in pixels.
template <typename D>
D At(D design, int left, int top, int width, int height) {
  design.Left = static_cast<float>(left) * kTwips;
  design.Top = static_cast<float>(top) * kTwips;
  design.Width = static_cast<float>(width) * kTwips;
  design.Height = static_cast<float>(height) * kTwips;
  return design;
}

TextBoxDesign TextDesign(std::u16string name, bool multiLine, bool locked, std::u16string placeholder = {}) {
  TextBoxDesign d;
  d.Name = std::move(name);
  d.MultiLine = multiLine;
  d.Locked = locked;
  d.Placeholder = std::move(placeholder);
  return d;
}

CommandButtonDesign ButtonDesign(std::u16string name, std::u16string caption) {
  CommandButtonDesign d;
  d.Name = std::move(name);
  d.Caption = std::move(caption);
  return d;
}

// Only a forward slash separates here: /home/a/b.grf gives b.grf, and a text without a slash comes
// back whole.
std::u16string FileNamePart(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string Number(long long n) { return FromUtf8(std::to_string(n)); }

// Fills the first %1 only; a text without the mark comes back unchanged.
std::u16string Replace1(std::u16string text, const std::u16string& value) {
  const std::size_t at = text.find(u"%1");
  if (at != std::u16string::npos) text.replace(at, 2, value);
  return text;
}

// The description text with entry `index` of its "|"-separated entries marked.
std::u16string MarkEntry(const std::u16string& text, std::size_t index) {
  // For a|b|c and index 1 the result is a|【b】|c. Empty entries count too, so positions agree with
  // EntryAt, and an index past the last entry marks nothing.
  std::u16string out;
  std::size_t entry = 0, start = 0;
  for (;;) {
    const std::size_t end = text.find(u'|', start);
    const std::u16string part = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (entry) out += u"|";
    out += entry == index ? u"【" + part + u"】" : part;
    if (end == std::u16string::npos) return out;
    start = end + 1;
    ++entry;
  }
}

// Skips index bars and returns the text up to the next one, or an empty text when there are too
// few bars. For a|b|c and index 1, start becomes 2, the next bar is at 3, and one character is
// taken. For the last entry the search gives npos; npos - start is still longer than the rest, so
// substr runs to the end.
std::u16string EntryAt(const std::u16string& text, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    start = text.find(u'|', start);
    if (start == std::u16string::npos) return {};
    ++start;
  }
  return text.substr(start, text.find(u'|', start) - start);
}

// What lstPinsClick tells of a pin: its link, the link's media type and its direction.
std::u16string DescribePin(const GraphPin& pin, const std::u16string& format) {
  std::u16string text;
  try {
    ComPtr<IUnknown> peerUnknown;
    // Without a peer the whole block is passed over, and the text holds just the direction and,
    // when given, the format.
    if (SUCCEEDED(pin.Info->get_ConnectedTo(peerUnknown.put())) && peerUnknown) {
      ComPtr<IPinInfo> peer = peerUnknown.As<IPinInfo>();
      text = u"连接成功 pin: " + ReadText(peer.get(), &IPinInfo::get_Name) + u" ";
      ComPtr<IFilterInfo> peerFilter = ReadObject<IFilterInfo>(peer.get(), &IPinInfo::get_FilterInfo);
      text += u" on filter: " + ReadText(peerFilter.get(), &IFilterInfo::get_Name) + u" ";
      ComPtr<IMediaTypeInfo> type = ReadObject<IMediaTypeInfo>(pin.Info.get(), &IPinInfo::get_ConnectionMediaType);
      text += u"\r\n媒体类型: " + ReadText(type.get(), &IMediaTypeInfo::get_Type);
    }
  } catch (const RaisedError&) {
    // What could be read stays; the direction follows in any case.
  }
  text += pin.Output ? u" \r\n方向:输出" : u" \r\n方向:输入";
  if (!format.empty()) text += u"\r\n" + std::u16string(T::kFormatLabel) + format;
  return text;
}

}  // namespace

// The controls are made in the initializer list; the body then hooks up menus and events, creates
// the graph, fills the views from it and starts the timer last. The steps from the graph onward
// depend on this order, because each of them takes objGraph.
frmGraph::frmGraph()
    : form_(Design()),
      txtSearch(AddTextBox(form_, At(TextDesign(u"txtSearch", false, false, T::kSearchPlaceholder), 8, kTop + 34, 280, 26))),
      lstRegFilters(AddListBox(form_, At(ListBoxDesign{u"lstRegFilters"}, 8, kTop + 64, 280, 396))),
      cmdAdd(form_.AddCommandButton(At(ButtonDesign(u"cmdAdd", T::kAddFilter), 8, kTop + 464, 136, 28))),
      cmdAddDevice(form_.AddCommandButton(At(ButtonDesign(u"cmdAddDevice", T::kAddDevice), 148, kTop + 464, 140, 28))),
      picGraph(AddGraphCanvas(form_, At(GraphCanvasDesign{u"picGraph"}, 296, kTop + 34, 700, 496))),
      lstFilters(AddListBox(form_, At(ListBoxDesign{u"lstFilters"}, 1004, kTop + 34, 228, 200))),
      lstPins(AddListBox(form_, At(ListBoxDesign{u"lstPins"}, 1004, kTop + 238, 228, 140))),
      txtPinInfo(AddTextBox(form_, At(TextDesign(u"txtPinInfo", true, true), 1004, kTop + 382, 228, 148))),
      txtState(AddTextBox(form_, At(TextDesign(u"txtState", false, true), 260, kTop + 2, 300, 26))),
      txtLog(AddTextBox(form_, At(TextDesign(u"txtLog", true, true), 8, kTop + 536, 1224, kClientHeight - kTop - 544))),
      cmdRun(form_.AddCommandButton(At(ButtonDesign(u"cmdRun", T::kRun), 8, kTop + 2, 76, 26))),
      cmdPause(form_.AddCommandButton(At(ButtonDesign(u"cmdPause", T::kPause), 90, kTop + 2, 76, 26))),
      cmdStop(form_.AddCommandButton(At(ButtonDesign(u"cmdStop", T::kStop), 172, kTop + 2, 76, 26))) {
  AddMenuItem(form_, T::kMenuFile, {u"mnuNew", T::kNew, u"Ctrl+N"}, [this] { mnuNew_Click(); });
  AddMenuItem(form_, T::kMenuFile, {u"mnuOpen", T::kOpen, u"Ctrl+O"}, [this] { mnuOpen_Click(); });
  // The result of saving matters to ConfirmDiscard alone, so the menu drops it.
  AddMenuItem(form_, T::kMenuFile, {u"mnuSave", T::kSave, u"Ctrl+S"}, [this] { (void)mnuSave_Click(); });
  AddMenuItem(form_, T::kMenuFile, {u"mnuSaveAs", T::kSaveAs, u"Ctrl+Shift+S"}, [this] { (void)mnuSaveAs_Click(); });
  AddMenuSeparator(form_, T::kMenuFile);
  AddMenuItem(form_, T::kMenuFile, {u"mnuExit", T::kExit, u"Ctrl+Q"}, [this] { form_.Unload(); });
  AddMenuItem(form_, T::kMenuGraph, {u"mnuAddDevice", T::kAddDevice, {}}, [this] { mnuAddDevice_Click(); });
  AddMenuItem(form_, T::kMenuGraph, {u"mnuBuildChain", T::kBuildChain, {}}, [this] { mnuBuildChain_Click(); });
  AddMenuItem(form_, T::kMenuGraph, {u"mnuDelete", T::kDelete, {}}, [this] { mnuDelete_Click(); });
  AddMenuSeparator(form_, T::kMenuGraph);
  AddMenuItem(form_, T::kMenuGraph, {u"mnuRun", T::kRun, u"F5"}, [this] { cmdRun_Click(); });
  AddMenuItem(form_, T::kMenuGraph, {u"mnuPause", T::kPause, u"F6"}, [this] { cmdPause_Click(); });
  AddMenuItem(form_, T::kMenuGraph, {u"mnuStop", T::kStop, u"F7"}, [this] { cmdStop_Click(); });
  AddMenuItem(form_, T::kMenuText, {u"mnuExportLaunch", T::kExportLaunch, {}}, [this] { mnuExportLaunch_Click(true); });
  AddMenuItem(form_, T::kMenuText, {u"mnuExportOwnLaunch", T::kExportOwnLaunch, {}},
              [this] { mnuExportLaunch_Click(false); });
  AddMenuItem(form_, T::kMenuText, {u"mnuExportDot", T::kExportDot, {}}, [this] { mnuExportDot_Click(); });
  AddMenuItem(form_, T::kMenuText, {u"mnuImportLaunch", T::kImportLaunch, {}}, [this] { mnuImportLaunch_Click(); });

  txtSearch.OnChange([this] { txtSearch_Change(); });
  txtSearch.OnEnter([this] { cmdAdd_Click(); });
  lstRegFilters.OnDblClick([this] { cmdAdd_Click(); });
  lstRegFilters.OnEnter([this] { cmdAdd_Click(); });
  cmdAdd.OnClick([this] { cmdAdd_Click(); });
  cmdAddDevice.OnClick([this] { mnuAddDevice_Click(); });
  cmdRun.OnClick([this] { cmdRun_Click(); });
  cmdPause.OnClick([this] { cmdPause_Click(); });
  cmdStop.OnClick([this] { cmdStop_Click(); });
  lstFilters.OnClick([this] { lstFilters_Click(); });
  lstFilters.OnDblClick([this] { lstFilters_DblClick(); });
  lstPins.OnClick([this] { lstPins_Click(); });
  lstPins.OnDblClick([this] { lstPins_DblClick(); });
  picGraph.OnConnect([this](const CanvasLink& link) { picGraph_Connect(link); });
  picGraph.OnDelete([this] { mnuDelete_Click(); });
  picGraph.OnSelect([this] { picGraph_Select(); });
  picGraph.OnBoxDblClick([this](const std::u16string& key) {
    // A box's key is its filter's name, which the current snapshot turns back into a position; a
    // key no longer found does nothing.
    if (auto index = FilterIndex(key)) ShowFilterPropertyPage(snapshot_.Filters[*index].Info.get(), form_.hWnd(), udtCall);
  });
  picGraph.OnLinkHover([this](const CanvasLink& link) { return picGraph_LinkHover(link); });
  form_.OnUnload([this](std::int16_t& Cancel) { Form_Unload(Cancel); });

  // Must come before the refresh calls and the first tick: Timer_Tick calls into objGraph without
  // testing it.
  RaiseIfFailed(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID,
                                 objGraph.put_void()));
  RefreshRegFilters(lstRegFilters.Object().get(), objGraph.get());
  // Keeps the complete list with each entry's place in the collection, because txtSearch_Change
  // clears the list box and refills it from this copy.
  for (std::int32_t i = 0; i < lstRegFilters.ListCount(); ++i)
    allRegFilters_.emplace_back(lstRegFilters.List(i), lstRegFilters.ItemData(i));
  RefreshGraph(true);
  // The first tick is run by hand below, so the state box is filled at once instead of after 200
  // milliseconds.
  timer_ = std::make_unique<Timer>(kTickMilliseconds, [this] { Timer_Tick(); });
  Timer_Tick();
}

frmGraph::~frmGraph() {
  // The timer goes first, so that no tick meets a graph that is being taken down.
  timer_.reset();
  if (objGraph) objGraph->Stop();
}

// ---- The graph and its views ------------------------------------------------------

bool frmGraph::IsDirty() const {
  // IsDirty answers S_OK for changed and S_FALSE for unchanged. Both are success codes, so the
  // result is compared with S_OK and not tested with SUCCEEDED. A graph without this interface
  // counts as unchanged.
  ComPtr<IPersistStream> persist = objGraph.As<IPersistStream>();
  return persist && persist->IsDirty() == S_OK;
}

std::u16string frmGraph::CaptionText() const {
  const std::u16string name = strFileName.empty() ? std::u16string(T::kUntitled) : FileNamePart(strFileName);
  return name + (IsDirty() ? T::kDirtyMark : u"") + u" - " + T::kTitle;
}

void frmGraph::RefreshTitle() {
  const std::u16string caption = CaptionText();
  // This runs on every tick, so the caption is set only when its text differs.
  if (form_.Caption() != caption) form_.SetCaption(caption);
}

// Names link the canvas to the snapshot. The position returned holds until the next RefreshGraph,
// so callers look it up afresh for each event.
std::optional<std::size_t> frmGraph::FilterIndex(const std::u16string& name) const {
  for (std::size_t i = 0; i < snapshot_.Filters.size(); ++i)
    if (snapshot_.Filters[i].Name == name) return i;
  return std::nullopt;
}

// Reads the graph anew and rebuilds the canvas, the lists and the title from it. With layOut each
// box is placed by LayOutLeftToRight; without it, boxes already on the canvas keep their place and
// new ones are stacked below them, so an edit does not disturb the user's arrangement.
void frmGraph::RefreshGraph(bool layOut) {
  // Taken before the first SetGraph below, which replaces the boxes these positions come from.
  std::vector<CanvasBox> previous = picGraph.Boxes();
  try {
    snapshot_ = ReadGraph(objGraph.get());
  } catch (const RaisedError& e) {
    // After a failed read the canvas shows no boxes, rather than filters that may be gone.
    snapshot_ = {};
    Log(T::kLogError, e.Description());
  }
  std::vector<CanvasBox> boxes;
  for (const GraphFilter& filter : snapshot_.Filters) {
    CanvasBox box{filter.Name, filter.Name, {}, {}, 0, 0};
    for (const GraphPin& pin : filter.Pins) (pin.Output ? box.Outputs : box.Inputs).push_back({pin.Id, pin.Name});
    boxes.push_back(std::move(box));
  }
  std::vector<CanvasLink> links;
  std::vector<std::pair<std::size_t, std::size_t>> edges;
  for (const GraphLink& link : snapshot_.Links) {
    // The snapshot links by position, the canvas by filter name and pin identifier, so each link
    // is translated here. The layout takes the positions as they are.
    links.push_back({snapshot_.Filters[link.From].Name, snapshot_.Filters[link.From].Pins[link.FromPin].Id,
                     snapshot_.Filters[link.To].Name, snapshot_.Filters[link.To].Pins[link.ToPin].Id});
    edges.emplace_back(link.From, link.To);
  }
  // Boxes are measured where they stand, then placed.
  picGraph.SetGraph(boxes, links);
  std::vector<float> widths, heights;
  for (const CanvasBox& box : boxes) {
    const CanvasBoxGeometry g = picGraph.Geometry(box.Key);
    widths.push_back(g.Width);
    heights.push_back(g.Height);
  }
  if (layOut) {
    const std::vector<LayoutPlace> places = LayOutLeftToRight(widths, heights, edges);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      boxes[i].Left = places[i].Left;
      boxes[i].Top = places[i].Top;
    }
  } else {
    // New boxes go below all others, where the canvas shows them.
    float nextTop = 20;
    // A lowest box at top 100 with height 60 puts the first new box at 190; if that one is 50
    // high, the next goes to 270.
    for (const CanvasBox& old : previous) nextTop = std::max(nextTop, old.Top + picGraph.Geometry(old.Key).Height + 30);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      // A box is recognised by its key, the filter name, so one whose filter returns under another
      // name is placed as new.
      auto kept = std::find_if(previous.begin(), previous.end(), [&](const CanvasBox& b) { return b.Key == boxes[i].Key; });
      if (kept != previous.end()) {
        boxes[i].Left = kept->Left;
        boxes[i].Top = kept->Top;
      } else {
        boxes[i].Left = 20;
        boxes[i].Top = nextTop;
        nextTop += heights[i] + 30;
      }
    }
  }
  // The second call carries the final positions. Both lists are moved away here and must not be
  // used below.
  picGraph.SetGraph(std::move(boxes), std::move(links));

  // The list is refilled next, so the canvas's selection is read first and then found again in the
  // list by name.
  const std::optional<std::u16string> selected = picGraph.SelectedBox();
  RefreshFilters(lstFilters.Object().get(), objGraph.get());
  if (selected)
    for (std::int32_t i = 0; i < lstFilters.ListCount(); ++i)
      if (lstFilters.List(i) == *selected) lstFilters.SetListIndex(i);
  // Called directly so that the pin list and pin text follow the new snapshot; with no filter
  // selected it clears both.
  lstFilters_Click();
  RefreshTitle();
}

// The row's ItemData, not the row number, is the position in snapshot_.Filters. A position outside
// the snapshot counts as no selection, which covers a list that still has rows after a failed read
// has emptied the snapshot.
std::optional<std::size_t> frmGraph::SelectedFilter() const {
  const std::int32_t index = lstFilters.ListIndex();
  if (index < 0) return std::nullopt;
  const std::int32_t position = lstFilters.ItemData(index);
  if (position < 0 || static_cast<std::size_t>(position) >= snapshot_.Filters.size()) return std::nullopt;
  return static_cast<std::size_t>(position);
}

// The caller must pass a valid position, as SelectedFilter gives it. Each row's ItemData holds the
// pin's position in Pins, which lstPins_Click and lstPins_DblClick read back.
void frmGraph::FillPins(std::size_t filter) {
  lstPins.Clear();
  txtPinInfo.SetText({});
  const GraphFilter& f = snapshot_.Filters[filter];
  for (std::size_t p = 0; p < f.Pins.size(); ++p) {
    lstPins.AddItem(f.Pins[p].Name + (f.Pins[p].Output ? u" (输出)" : u" (输入)"));
    lstPins.SetItemData(lstPins.NewIndex(), static_cast<std::int32_t>(p));
  }
}

void frmGraph::Log(std::u16string_view prefix, std::u16string_view text) {
  txtLog.AppendLine(std::u16string(prefix) + std::u16string(text));
}

// Takes over a finished graph: the old one is stopped before its reference is let go, and the new
// one is laid out from scratch because old box positions mean nothing for it. graph must not be
// null, since Timer_Tick calls into it. An empty fileName makes the graph untitled.
void frmGraph::ReplaceGraph(ComPtr<IMediaControl> graph, std::u16string fileName) {
  if (objGraph) objGraph->Stop();
  objGraph = std::move(graph);
  strFileName = std::move(fileName);
  picGraph.SetGraph({}, {});
  RefreshGraph(true);
  Timer_Tick();
}

// True means the caller may drop the current graph: it is unchanged, has just been saved, or the
// user declined to save. A failed save or a cancelled file dialog comes back from mnuSave_Click as
// false, so the changes are kept.
bool frmGraph::ConfirmDiscard() {
  if (!IsDirty()) return true;
  switch (MsgBoxYesNoCancel(T::kAskSave)) {
    case vbYes: return mnuSave_Click();
    case vbNo: return true;
    default: return false;
  }
}

// ---- Files ------------------------------------------------------------------------

void frmGraph::mnuNew_Click() {
  if (!ConfirmDiscard()) return;
  ComPtr<IMediaControl> graph;
  // Created before anything is replaced, so a failure raises with the current graph still in the
  // window.
  RaiseIfFailed(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID,
                                 graph.put_void()));
  ReplaceGraph(std::move(graph), {});
}

bool frmGraph::OpenFile(const std::u16string& path) {
  if (!ConfirmDiscard()) return false;
  ComPtr<IMediaControl> graph;
  try {
    graph = CreateGraphFromFile(path);
  } catch (const RaisedError& e) {
    Log(T::kLogError, T::kOpenFailed + path + u": " + e.Description());
    MsgBox(T::kOpenFailed + path + u": " + e.Description());
    return false;
  }
  ReplaceGraph(std::move(graph), path);
  Log(T::kLogInfo, T::kOpened + path);
  return true;
}

void frmGraph::mnuOpen_Click() {
  if (!ConfirmDiscard()) return;
  // The flag tells the dialog's two uses apart: false here for opening, true in mnuSaveAs_Click
  // for saving. The chosen path arrives in strLastFileName, which is separate from strFileName, so
  // choosing a file does not yet rename the current graph.
  if (!ShowFileDlg(std::u16string(T::kGraphFileFilter), VARIANT_FALSE, strLastFileName)) return;
  OpenFile(strLastFileName);
}

bool frmGraph::SaveTo(const std::u16string& path) {
  try {
    SaveGraphToFile(objGraph.get(), path);
  } catch (const RaisedError& e) {
    Log(T::kLogError, T::kSaveFailed + path + u": " + e.Description());
    MsgBox(T::kSaveFailed + path + u": " + e.Description());
    return false;
  }
  // Set only after the write has succeeded, so a failed save under a new name leaves the caption
  // and the next plain save with the old file.
  strFileName = path;
  Log(T::kLogInfo, T::kSaved + path);
  RefreshTitle();
  return true;
}

bool frmGraph::mnuSave_Click() {
  if (strFileName.empty()) return mnuSaveAs_Click();
  return SaveTo(strFileName);
}

// Returns false when the dialog is cancelled, which ConfirmDiscard passes on as a refusal. The
// extension test looks at the file name alone, so a dot in a folder name does not count:
// /a.b/scene becomes /a.b/scene.grf, while scene.txt stays as typed.
bool frmGraph::mnuSaveAs_Click() {
  if (!ShowFileDlg(std::u16string(T::kGraphFileFilter), VARIANT_TRUE, strLastFileName)) return false;
  std::u16string path = strLastFileName;
  // A name typed without an extension gets the graph files' own.
  if (FileNamePart(path).find(u'.') == std::u16string::npos) path += u".grf";
  return SaveTo(path);
}

void frmGraph::Form_Unload(std::int16_t& Cancel) {
  if (!ConfirmDiscard()) {
    // A nonzero value keeps the window open.
    Cancel = 1;
    return;
  }
  objGraph->Stop();
}

// ---- Filters ----------------------------------------------------------------------

void frmGraph::txtSearch_Change() {
  // Both sides are put in upper case, so the search ignores case, and the wanted text may stand
  // anywhere in a name. An empty search brings back the full list.
  const std::u16string wanted = ToUpper(txtSearch.Text());
  lstRegFilters.Clear();
  // Each entry keeps the ItemData RefreshRegFilters gave it: its place in the collection.
  for (const auto& [name, position] : allRegFilters_) {
    if (!wanted.empty() && ToUpper(name).find(wanted) == std::u16string::npos) continue;
    lstRegFilters.AddItem(name);
    lstRegFilters.SetItemData(lstRegFilters.NewIndex(), position);
  }
  // Selecting the first hit lets Enter in the search box add it without a click in the list.
  if (lstRegFilters.ListCount() > 0) lstRegFilters.SetListIndex(0);
}

void frmGraph::cmdAdd_Click() {
  // The call below does not report here what it added, so the names before and after are compared.
  // That finds the new filter under whatever name it received and logs nothing when none was
  // added.
  std::set<std::u16string> before;
  for (const GraphFilter& f : snapshot_.Filters) before.insert(f.Name);
  AddRegFilterClick(lstRegFilters.Object().get(), objGraph.get(), strLastFileName, udtCall);
  RefreshGraph(false);
  for (const GraphFilter& f : snapshot_.Filters)
    if (!before.count(f.Name)) {
      Log(T::kLogInfo, T::kAdded + f.Name);
      picGraph.SelectBox(f.Name);
      // Moves the filter list to the new box as well.
      picGraph_Select();
    }
}

void frmGraph::mnuAddDevice_Click() {
  Variant categoryIds;
  // Names and identifiers come back in the same order, so the position chosen among the names also
  // picks the identifier.
  const Variant names = SubCategoriesOf(kActiveMovieCategories, &categoryIds);
  std::vector<std::u16string> categories;
  for (const Variant& name : names.AsArray()) categories.push_back(name.AsString());
  const std::optional<std::int32_t> category = ChooseBox(T::kChooseCategory, T::kAddDevice, categories);
  if (!category) return;
  const std::u16string clsid = categoryIds.AsArray()[static_cast<std::size_t>(*category)].AsString();
  std::shared_ptr<Collection> devices;
  const Variant deviceNames = GetDevicesInCategory(clsid, devices, udtCall);
  std::vector<std::u16string> friendly;
  for (const Variant& name : deviceNames.AsArray()) friendly.push_back(name.AsString());
  if (friendly.empty()) {
    MsgBox(T::kNoDevices);
    return;
  }
  const std::optional<std::int32_t> device = ChooseBox(T::kChooseDevice, categories[static_cast<std::size_t>(*category)], friendly);
  if (!device) return;
  // ChooseBox counts from 0 and the collection from 1, so device 0 is item 1. The collection holds
  // the filters in the order of the names shown.
  ComPtr<IBaseFilter> filter = devices->Item(*device + 1).AsObject().As<IBaseFilter>();
  ComPtr<IGraphBuilder> builder = objGraph.As<IGraphBuilder>();
  if (!filter || !builder) Raise(err::kObjectNotSet);
  std::set<std::u16string> before;
  for (const GraphFilter& f : snapshot_.Filters) before.insert(f.Name);
  // A filter graph may alter a name that is already taken and reports this with a success code. So
  // only real failures end the method, and the new filter is found by comparing names instead of
  // by its friendly name.
  const HRESULT hr = builder->AddFilter(filter.get(), friendly[static_cast<std::size_t>(*device)].c_str());
  if (FAILED(hr)) {
    Log(T::kLogError, friendly[static_cast<std::size_t>(*device)] + u": " + GraphResultText(hr));
    return;
  }
  RefreshGraph(false);
  for (const GraphFilter& f : snapshot_.Filters)
    if (!before.count(f.Name)) Log(T::kLogInfo, T::kAdded + f.Name);
}

void frmGraph::mnuBuildChain_Click() {
  const std::optional<std::u16string> filters = InputBox(T::kChainFilters, T::kBuildChain);
  if (!filters) return;
  const std::optional<std::u16string> connections = InputBox(T::kChainConnections, T::kBuildChain);
  if (!connections) return;
  std::int16_t result = -1;
  // Counted before the chain is built; the handler below needs it to work out how far the
  // connections got.
  const std::size_t linksBefore = snapshot_.Links.size();
  try {
    result = BuildFilterChain(objGraph, *filters, *connections);
  } catch (const RaisedError& e) {
    // The refresh must come first, because the snapshot has to include the links made before the
    // failure. With 2 links before and 5 now, 3 connections succeeded, so entry 3, the fourth, was
    // refused. Taking the smaller count keeps the unsigned subtraction from wrapping when the
    // snapshot has fewer links than before.
    RefreshGraph(false);
    // The filter phase links nothing and each connection made adds one link, so the links
    // added tell which connection the graph refused.
    const std::size_t j = snapshot_.Links.size() - std::min(linksBefore, snapshot_.Links.size());
    // Negative numbers are failure HRESULTs and get the graph's text for them; other errors bring
    // their own description.
    const std::u16string why = e.Number() < 0 ? GraphResultText(e.Number()) : e.Description();
    const std::u16string text = Replace1(T::kChainConnectionRefused, Number(static_cast<long long>(j))) + u"\"" +
                                EntryAt(*connections, j) + u"\": " + why + u"\r\n" + MarkEntry(*connections, j);
    Log(T::kLogError, text);
    MsgBox(text);
    return;
  }
  RefreshGraph(true);
  if (result == -1) {
    Log(T::kLogInfo, T::kChainBuilt);
    return;
  }
  std::u16string text;
  // The result encodes what went wrong: -1 is success, a value below 100 is the position of the
  // filter entry not met, and 100 or more is a connection entry's position plus 100. So 2 is the
  // third filter and 103 the fourth connection.
  if (result >= 100) {
    const auto j = static_cast<std::size_t>(result - 100);
    text = Replace1(T::kChainConnectionFailed, Number(static_cast<long long>(j))) + u"\"" + EntryAt(*connections, j) +
           u"\"\r\n" + MarkEntry(*connections, j);
  } else {
    const auto i = static_cast<std::size_t>(result);
    text = Replace1(T::kChainFilterFailed, Number(static_cast<long long>(i))) + u"\"" + EntryAt(*filters, i) + u"\"\r\n" +
           MarkEntry(*filters, i);
  }
  Log(T::kLogError, text);
  MsgBox(text);
}

// Gives the name of the link's input pin for the log, or its identifier when the filter or pin is
// not in the snapshot.
std::u16string frmGraph::PinName(const CanvasLink& link) const {
  if (auto to = FilterIndex(link.ToBox))
    for (const GraphPin& pin : snapshot_.Filters[*to].Pins)
      if (pin.Id == link.ToPin) return pin.Name;
  return link.ToPin;
}

void frmGraph::mnuDelete_Click() {
  ComPtr<IGraphBuilder> builder = objGraph.As<IGraphBuilder>();
  // A selected link takes precedence; the selected box is removed only when no link is selected.
  // With neither, the method returns without a refresh.
  if (std::optional<CanvasLink> link = picGraph.SelectedLink()) {
    auto from = FilterIndex(link->FromBox);
    if (!from) return;
    for (const GraphPin& pin : snapshot_.Filters[*from].Pins)
      if (pin.Id == link->FromPin) {
        // IPinInfo::Disconnect separates both ends of the link, so asking the output pin is
        // enough.
        const HRESULT hr = pin.Info->Disconnect();
        if (FAILED(hr))
          Log(T::kLogError, GraphResultText(hr));
        else
          Log(T::kLogInfo, T::kDisconnected + link->FromBox + u"." + pin.Name + u" → " + link->ToBox + u"." +
                               PinName(*link));
      }
  } else if (std::optional<std::u16string> box = picGraph.SelectedBox()) {
    auto index = FilterIndex(*box);
    if (!index || !builder) return;
    ComPtr<IBaseFilter> filter = ReadObject<IBaseFilter>(snapshot_.Filters[*index].Info.get(), &IFilterInfo::get_Filter);
    const HRESULT hr = builder->RemoveFilter(filter.get());
    if (FAILED(hr))
      Log(T::kLogError, *box + u": " + GraphResultText(hr));
    else
      Log(T::kLogInfo, T::kRemoved + *box);
  } else {
    return;
  }
  // Left until here because the loop above holds references into the snapshot, which this
  // replaces.
  RefreshGraph(false);
}

void frmGraph::lstFilters_Click() {
  const std::optional<std::size_t> filter = SelectedFilter();
  if (!filter) {
    lstPins.Clear();
    txtPinInfo.SetText({});
    return;
  }
  // The canvas is told only when its selection differs, and picGraph_Select sets the list only
  // when its row differs. These two tests keep list and canvas from setting each other off without
  // end.
  if (picGraph.SelectedBox() != snapshot_.Filters[*filter].Name) picGraph.SelectBox(snapshot_.Filters[*filter].Name);
  FillPins(*filter);
  if (lstPins.ListCount() > 0) lstPins.SetListIndex(0);
}

void frmGraph::lstFilters_DblClick() {
  if (const std::optional<std::size_t> filter = SelectedFilter())
    ShowFilterPropertyPage(snapshot_.Filters[*filter].Info.get(), form_.hWnd(), udtCall);
}

void frmGraph::lstPins_Click() {
  const std::optional<std::size_t> filter = SelectedFilter();
  const std::int32_t index = lstPins.ListIndex();
  // Both selections are needed: the filter picks the snapshot entry, and the row's ItemData then
  // picks the pin within it.
  if (!filter || index < 0) return;
  const GraphPin& pin = snapshot_.Filters[*filter].Pins[static_cast<std::size_t>(lstPins.ItemData(index))];
  ComPtr<IPin> raw;
  // Stays empty when the pin object cannot be had, and DescribePin then leaves out the format
  // line.
  std::u16string format;
  if (SUCCEEDED(pin.Info->get_Pin(reinterpret_cast<IUnknown**>(raw.put()))) && raw) format = PinConnectionFormat(raw.get());
  txtPinInfo.SetText(DescribePin(pin, format));
}

void frmGraph::lstPins_DblClick() {
  const std::optional<std::size_t> filter = SelectedFilter();
  const std::int32_t index = lstPins.ListIndex();
  if (!filter || index < 0) return;
  ShowPinPropertyPage(snapshot_.Filters[*filter].Pins[static_cast<std::size_t>(lstPins.ItemData(index))].Info.get(),
                      form_.hWnd(), udtCall);
}

// ---- The canvas -------------------------------------------------------------------

void frmGraph::picGraph_Connect(const CanvasLink& link) {
  // The canvas names boxes and pins by key, so both ends are looked up in the snapshot first; if
  // either is missing, nothing is attempted.
  auto from = FilterIndex(link.FromBox), to = FilterIndex(link.ToBox);
  if (!from || !to) return;
  const GraphPin *out = nullptr, *in = nullptr;
  for (const GraphPin& pin : snapshot_.Filters[*from].Pins)
    if (pin.Id == link.FromPin) out = &pin;
  for (const GraphPin& pin : snapshot_.Filters[*to].Pins)
    if (pin.Id == link.ToPin) in = &pin;
  if (!out || !in) return;
  const std::u16string what = link.FromBox + u"." + out->Name + u" → " + link.ToBox + u"." + in->Name;
  // ConnectDirect puts no other filters between the two pins, so a pair without a common media
  // type is refused rather than bridged by a converter.
  const HRESULT hr = out->Info->ConnectDirect(ComPtr<IUnknown>(in->Info).get());
  if (FAILED(hr)) {
    // The canvas draws only what the graph holds, so a refused link is not drawn.
    Log(T::kLogError, T::kConnectRefused + what + u": " + GraphResultText(hr));
    return;
  }
  Log(T::kLogInfo, T::kConnected + what);
  // Comes last, since out and in point into the snapshot that this replaces.
  RefreshGraph(false);
}

void frmGraph::picGraph_Select() {
  const std::optional<std::u16string> box = picGraph.SelectedBox();
  if (!box) return;
  for (std::int32_t i = 0; i < lstFilters.ListCount(); ++i)
    if (lstFilters.List(i) == *box && lstFilters.ListIndex() != i) lstFilters.SetListIndex(i);
}

// Builds the two-line hint for a link: output filter and pin, an arrow and the receiving filter,
// then the format. The pin is found by identifier on the sending side; a link not in the snapshot
// gives an empty text.
std::u16string frmGraph::picGraph_LinkHover(const CanvasLink& link) {
  auto from = FilterIndex(link.FromBox);
  if (!from) return {};
  for (const GraphPin& pin : snapshot_.Filters[*from].Pins) {
    if (pin.Id != link.FromPin) continue;
    ComPtr<IPin> raw;
    std::u16string format;
    if (SUCCEEDED(pin.Info->get_Pin(reinterpret_cast<IUnknown**>(raw.put()))) && raw)
      format = PinConnectionFormat(raw.get());
    return link.FromBox + u"." + pin.Name + u" → " + link.ToBox + u"\n" + T::kFormatLabel +
           (format.empty() ? std::u16string(T::kNotNegotiated) : format);
  }
  return {};
}

// ---- Running ----------------------------------------------------------------------

void frmGraph::ChangeState(HRESULT (IMediaControl::*change)(), std::u16string_view what) {
  // change selects Run, Pause or Stop. A change that has started but not finished still returns a
  // success code, so only failures are logged, and the tick below shows the state reached so far
  // at once.
  const HRESULT hr = (objGraph.get()->*change)();
  if (FAILED(hr)) Log(T::kLogError, T::kStateFailedLog + std::u16string(what) + u": " + GraphResultText(hr));
  Timer_Tick();
}

void frmGraph::cmdRun_Click() {
  ChangeState(&IMediaControl::Run, T::kRun);
  ShowVideoWindow();
}

void frmGraph::ShowVideoWindow() {
  // A renderer that no window hosts shows its video in a window of its own, beside the
  // editor rather than over it.
  ComPtr<IVideoWindow> video = objGraph.As<IVideoWindow>();
  // The window is placed and shown only if the graph has a video interface, no owner is set and it
  // is not visible yet. Pressing Run again therefore does not move a window that is already
  // showing.
  OAHWND owner = 0;
  std::int32_t visible = OAFALSE;
  if (!video || FAILED(video->get_Owner(&owner)) || owner != 0 || FAILED(video->get_Visible(&visible)) ||
      visible != OAFALSE)
    return;
  (void)video->put_Left(kVideoWindowLeft);
  (void)video->put_Top(kVideoWindowTop);
  (void)video->put_Visible(OATRUE);
}
void frmGraph::cmdPause_Click() { ChangeState(&IMediaControl::Pause, T::kPause); }
void frmGraph::cmdStop_Click() { ChangeState(&IMediaControl::Stop, T::kStop); }

// Besides the timer, ChangeState and ReplaceGraph call this directly, so their effect shows
// without waiting for the next tick.
void frmGraph::Timer_Tick() {
  for (const GraphMessage& m : TakeGraphMessages(objGraph.get())) {
    // A message "lost" from filter Cam in domain d with code 5 reads "Cam: lost (d, 5)"; without a
    // filter name the front part is dropped.
    std::u16string text = (m.Filter.empty() ? u"" : m.Filter + u": ") + m.Text + u" (" + m.Domain + u", " +
                          Number(m.Code) + u")";
    Log(m.IsError ? T::kLogError : T::kLogWarning, text);
  }
  OAFilterState state = State_Stopped;
  // With a timeout of 0 the query does not wait for a pending change, which would hold up the
  // window on each tick. An unfinished change comes back as VFW_S_STATE_INTERMEDIATE, a success
  // code, so it is handled among the successes and only adds a note to the state.
  const HRESULT hr = objGraph->GetState(kStateQueryTimeout, &state);
  std::u16string shown = T::kStatePrefix;
  if (FAILED(hr)) {
    shown += T::kStateFailed;
  } else {
    shown += state == State_Running ? T::kStateRunning : state == State_Paused ? T::kStatePaused : T::kStateStopped;
    if (hr == VFW_S_STATE_INTERMEDIATE) shown += T::kStateChanging;
  }
  // The box is rewritten only when the text changes, not five times a second.
  if (shown != lastState_) {
    lastState_ = shown;
    txtState.SetText(shown);
  }
  // Also catches changes that do not pass through RefreshGraph, so the mark for unsaved changes
  // appears within a tick.
  RefreshTitle();
}

// ---- Text forms -------------------------------------------------------------------

void frmGraph::mnuExportLaunch_Click(bool standalone) {
  // Both forms begin with the command name, which mnuImportLaunch_Click takes off again, so a
  // copied line can be pasted there whole.
  const std::u16string line = u"gst-launch-1.0 " + ExportLaunchLine(objGraph.get(), standalone);
  (void)InputBox(T::kLaunchPrompt, standalone ? T::kExportLaunch : T::kExportOwnLaunch, line, true);
}

void frmGraph::mnuExportDot_Click() {
  (void)InputBox(T::kDotPrompt, T::kExportDot, ExportGraphDot(objGraph.get()), true);
}

void frmGraph::mnuImportLaunch_Click() {
  std::optional<std::u16string> line = InputBox(T::kLaunchPrompt, T::kImportLaunch, {}, true);
  if (!line) return;
  // A line copied with its command in front reads the same.
  std::u16string text = *line;
  // Line breaks become spaces before the command is looked for, so leading empty lines do not hide
  // it.
  for (char16_t& c : text)
    if (c == u'\n' || c == u'\r') c = u' ';
  const std::u16string command = u"gst-launch-1.0 ";
  const std::size_t start = text.find_first_not_of(u' ');
  // The command must match exactly, including the space behind it, and is removed once: "
  // gst-launch-1.0 a ! b" becomes "a ! b", while "a ! b" stays as it is.
  if (start != std::u16string::npos && text.compare(start, command.size(), command) == 0)
    text = text.substr(start + command.size());
  // Asked only once there is a line to import, so cancelling the prompt brings up no question
  // about saving.
  if (!ConfirmDiscard()) return;
  ComPtr<IMediaControl> graph;
  try {
    graph = ImportLaunchLine(text);
  } catch (const RaisedError& e) {
    Log(T::kLogError, T::kImportFailed + e.Description());
    MsgBox(T::kImportFailed + e.Description());
    return;
  }
  // No file name is passed, so the imported graph is untitled and its first save asks for a path.
  ReplaceGraph(std::move(graph), {});
}

}  // namespace tessoma
