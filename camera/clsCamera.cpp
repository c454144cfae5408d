/*
 * Creates the camera's filter graph and passes most of the object's interface on to free functions
 * of the same names. The constructor makes the call record first and then the graph, and the
 * forwarding methods lend out these members along with the chosen filter, the chosen pin and the
 * last file name. The record is dereferenced without a test, so it must live as long as the
 * object. The graph may be absent after StopCamera or CloseCamera, and the state, frame and error
 * queries then answer with zero, null or empty text.
 */
#include "camera/clsCamera.h"

#include "camera/RaiseGraphFailure.h"
#include "discovery/CreateInstanceUnk.h"
#include "discovery/GetDevicesInCategory.h"
#include "discovery/SubCategoriesOf.h"
#include "discovery/vtblCall.h"
#include "graphtools/BStrFromLPWStr.h"
#include "graphtools/BuildFilterChain.h"
#include "graphtools/CastToUnkByIID.h"
#include "graphtools/FileSinks.h"
#include "graphtools/FilterLists.h"
#include "graphtools/GraphFiles.h"
#include "graphtools/PropertyPages.h"
#include "graphtools/ShowFileDialog.h"

namespace tessoma {

// If InitializeNew raises, no camera object comes into being, and the members built so far,
// udtCall among them, are released.
clsCamera::clsCamera() : udtCall(std::make_unique<udtCallRecord>()) { InitializeNew(); }

// Members release their references in reverse order; the graph is not stopped.
clsCamera::~clsCamera() = default;

void clsCamera::InitializeNew() {
  // The new graph is held locally until its creation has succeeded, so a failure here leaves the
  // fields as they were.
  ComPtr<IMediaControl> graph;
  RaiseIfFailed(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID,
                                 graph.put_void()));
  objGraph = graph;
  // Both fields refer to one graph object through different interfaces, so a filter added through
  // objGraphBuilder appears in objGraph's collection, where StartCamera looks for it.
  objGraphBuilder = objGraph.Query<IGraphBuilder>();
  // The chosen filter and pin belonged to the previous graph and mean nothing in the new one.
  objCaptureFilter = nullptr;
  objCapturePin = nullptr;
}

// Asks once and does not poll as WaitForState does. The 0 returned without a graph is also the
// value of State_Stopped, so the two cases look alike to the caller.
std::int32_t clsCamera::GraphState(const std::int32_t& msTimeOut) {
  if (!objGraph) return 0;
  OAFilterState state = 0;
  RaiseIfGraphFailed(objGraph->GetState(msTimeOut, &state), objGraph.get());
  return state;
}

// ---- The graph tools and discovery procedures, on this camera's graph and call record ----

void clsCamera::RefreshRegFilters(ComPtr<IUnknown> lstRegFilters) {
  // The namespace must be spelled out here and in the methods below, because inside the class the
  // plain name finds the member. In CreateGraphFromFile, whose arguments would fit, the call would
  // recurse without end.
  tessoma::RefreshRegFilters(lstRegFilters.get(), objGraph.get());
}

void clsCamera::RefreshFilters(ComPtr<IUnknown> lstFilters) {
  tessoma::RefreshFilters(lstFilters.get(), objGraph.get());
}

void clsCamera::lstPinsDblClick(OAHWND hWnd) { ShowPinPropertyPage(objCapturePin.get(), hWnd, *udtCall); }

void clsCamera::lstFiltersDblClick(OAHWND hWnd) { ShowFilterPropertyPage(objCaptureFilter.get(), hWnd, *udtCall); }

// strLastFileName is one field for this dialog and AddRegFilterClick.
VARIANT_BOOL clsCamera::ShowFileDlg(std::optional<std::u16string> Filter, VARIANT_BOOL ShowSave) {
  return tessoma::ShowFileDlg(std::move(Filter), ShowSave, strLastFileName);
}

void clsCamera::AddRegFilterClick(ComPtr<IUnknown> lstRegFilters) {
  tessoma::AddRegFilterClick(lstRegFilters.get(), objGraph.get(), strLastFileName, *udtCall);
}

ComPtr<IMediaControl> clsCamera::CreateGraphFromFile(const std::u16string& FileName) {
  return tessoma::CreateGraphFromFile(FileName);
}

void clsCamera::SaveGraphToFile(IMediaControl* Graph, const std::u16string& FileName) {
  tessoma::SaveGraphToFile(Graph, FileName);
}

Variant clsCamera::SubCategoriesOf(const std::u16string& CategoryClsID, Variant* SubCatClsIDs) {
  return tessoma::SubCategoriesOf(CategoryClsID, SubCatClsIDs);
}

// StartCamera's plain call lands here, which is how its device search gets this camera's call
// record.
Variant clsCamera::GetDevicesInCategory(std::u16string CatClsID, std::shared_ptr<Collection>& IBaseFiltersCol) {
  return tessoma::GetDevicesInCategory(std::move(CatClsID), IBaseFiltersCol, *udtCall);
}

ComPtr<IUnknown> clsCamera::CreateInstanceUnk(const std::u16string& ClsID, const std::u16string& IID) {
  return tessoma::CreateInstanceUnk(ClsID, IID, *udtCall);
}

ComPtr<IUnknown> clsCamera::CastToUnkByIID(ComPtr<IUnknown> ObjToCastFrom, const std::u16string& IID) {
  // The parameter is already this call's own reference, so moving it hands it on without counting
  // it up and down again.
  return tessoma::CastToUnkByIID(std::move(ObjToCastFrom), IID);
}

std::u16string clsCamera::BStrFromLPWStr(std::intptr_t& lpWStr, VARIANT_BOOL CleanupLPWStr) {
  return tessoma::BStrFromLPWStr(lpWStr, CleanupLPWStr);
}

VARIANT_BOOL clsCamera::CheckForFileSinkAndSetFileName(ComPtr<IUnknown> Flt,
                                                       const std::optional<std::u16string>& FileName) {
  return tessoma::CheckForFileSinkAndSetFileName(std::move(Flt), FileName, *udtCall);
}

VARIANT_BOOL clsCamera::CheckForFileSinkAndGetFileName(ComPtr<IUnknown> Flt, std::u16string& FileName) {
  return tessoma::CheckForFileSinkAndGetFileName(std::move(Flt), FileName, *udtCall);
}

VARIANT_BOOL clsCamera::ShowPropertyPage(ComPtr<IUnknown> FilterOrPin, std::optional<std::u16string> Caption,
                                         OAHWND hWndOwner) {
  return tessoma::ShowPropertyPage(std::move(FilterOrPin), std::move(Caption), hWndOwner, *udtCall);
}

// pUnk is a bare address, not a counted reference. The caller must keep the object alive until the
// call returns.
Variant clsCamera::vtblCall(std::intptr_t pUnk, std::int32_t vtblIdx, std::vector<Variant> P) {
  return tessoma::vtblCall(pUnk, vtblIdx, std::move(P), *udtCall);
}

std::u16string clsCamera::ShowFileDialog(VARIANT_BOOL OpenMode, std::int32_t Flags,
                                         std::optional<std::u16string> DefaultFolder,
                                         std::optional<std::u16string> DialogTitle,
                                         std::optional<std::u16string> FileNameDefault,
                                         std::optional<std::u16string> FilterWithPipes,
                                         std::optional<std::u16string> ExtDefault, OAHWND hWndOwner) {
  return tessoma::ShowFileDialog(OpenMode, Flags, std::move(DefaultFolder), std::move(DialogTitle),
                                 std::move(FileNameDefault), std::move(FilterWithPipes), std::move(ExtDefault),
                                 hWndOwner);
}

// Works on the graph passed in, which need not be objGraph.
std::int16_t clsCamera::BuildFilterChain(ComPtr<IMediaControl> graph, std::u16string FilterDesc,
                                         std::u16string ConnectionDesc) {
  return tessoma::BuildFilterChain(std::move(graph), std::move(FilterDesc), std::move(ConnectionDesc));
}

void clsCamera::SetCaptureSize(std::int32_t width, std::int32_t height) {
  // The size is stored whole or not at all: 1280 by 720 is kept, while 640 by 0 or a negative side
  // becomes 0 by 0. It takes effect at the next StartCamera, not on a running graph.
  lngCaptureWidth = width > 0 && height > 0 ? width : 0;
  lngCaptureHeight = width > 0 && height > 0 ? height : 0;
}

ComPtr<IRendererFrames> clsCamera::RendererFrames() const {
  HRESULT hr = S_OK;
  // The outcome in hr is left unread, so a graph lacking this interface gives null instead of an
  // error. The result is a counted reference of its own and may outlive objGraph.
  return objGraph ? objGraph.As<IRendererFrames>(&hr) : nullptr;
}

std::u16string clsCamera::GraphErrorText() const {
  // Uses the same text source as RaiseIfGraphFailed. It has to be read before StopCamera or
  // CloseCamera, which drop objGraph.
  return objGraph ? GetGraphErrorTextForUser(objGraph.get()) : std::u16string();
}

}  // namespace tessoma
