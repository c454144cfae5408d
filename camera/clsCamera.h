// clsCamera: the camera object. Owns one filter graph and the references into it, puts a
// capture device's live picture into a host window, grabs frames and stores them as JPEG.
// Used on the window's user-interface thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <vector>

#include "camera/CameraStatus.h"
#include "discovery/udtCallRecord.h"
#include "platform/com.h"
#include "platform/dshow.h"
#include "platform/handle/posix.h"

namespace tessoma {

class clsCamera final {
 public:
  // Creation runs InitializeNew.
  clsCamera();
  clsCamera(const clsCamera&) = delete;
  clsCamera& operator=(const clsCamera&) = delete;
  ~clsCamera();

  // Status of the last operation that reports through it: one of camera/CameraStatus.h.
  std::int16_t Error = camera_status::kOk;

  // ---- Public operations, in the order of the object's interface ----
  void InitializeNew();
  [[nodiscard]] std::int32_t GraphState(const std::int32_t& msTimeOut = 0);
  VARIANT_BOOL PauseCamera();
  VARIANT_BOOL ResumeCamera();
  ComPtr<IUnknown> Snap();
  ComPtr<IUnknown> SaveAsJpg(const std::u16string& strJpgFilePath, std::uint8_t quality = 80);
  void StopCamera();
  // The list controls are any objects answering Clear, AddItem, NewIndex, ListCount,
  // ItemData and ListIndex by name. Failures end these three quietly.
  void RefreshRegFilters(ComPtr<IUnknown> lstRegFilters);
  void RefreshFilters(ComPtr<IUnknown> lstFilters);
  void SetLocalPreviewBoxTo(const OAHWND& PBhWnd, IVideoWindow* GraphVW, const std::int32_t& pWidth,
                            const std::int32_t& pHeight);
  Variant StartCamera(const OAHWND& hWnd, const std::int32_t& pWidth, const std::int32_t& pHeight,
                      std::int32_t lngCameraIndex = 0);
  std::u16string lstPinsClick(std::optional<std::u16string> lstPins = std::u16string(u"捕获"));
  void lstPinsDblClick(OAHWND hWnd);
  void lstFiltersDblClick(OAHWND hWnd);
  VARIANT_BOOL ShowFileDlg(std::optional<std::u16string> Filter = std::nullopt, VARIANT_BOOL ShowSave = VARIANT_FALSE);
  void AddRegFilterClick(ComPtr<IUnknown> lstRegFilters);
  // A new graph manager holding the graph of a graph file; the camera's own graph is untouched.
  ComPtr<IMediaControl> CreateGraphFromFile(const std::u16string& FileName);
  // Writes Graph into a graph file, replacing a file of that name; clears Graph's dirty state.
  void SaveGraphToFile(IMediaControl* Graph, const std::u16string& FileName);
  Variant SubCategoriesOf(const std::u16string& CategoryClsID, Variant* SubCatClsIDs = nullptr);
  Variant GetDevicesInCategory(std::u16string CatClsID, std::shared_ptr<Collection>& IBaseFiltersCol);
  ComPtr<IUnknown> CreateInstanceUnk(const std::u16string& ClsID, const std::u16string& IID);
  ComPtr<IUnknown> CastToUnkByIID(ComPtr<IUnknown> ObjToCastFrom, const std::u16string& IID);
  // lpWStr holds the address of a NUL-terminated UTF-16 text (0: none); addresses are 64-bit here.
  std::u16string BStrFromLPWStr(std::intptr_t& lpWStr, VARIANT_BOOL CleanupLPWStr = VARIANT_TRUE);
  VARIANT_BOOL CheckForFileSinkAndSetFileName(ComPtr<IUnknown> Flt, const std::optional<std::u16string>& FileName);
  VARIANT_BOOL CheckForFileSinkAndGetFileName(ComPtr<IUnknown> Flt, std::u16string& FileName);
  VARIANT_BOOL ShowPropertyPage(ComPtr<IUnknown> FilterOrPin, std::optional<std::u16string> Caption = std::nullopt,
                                OAHWND hWndOwner = 0);
  Variant vtblCall(std::intptr_t pUnk, std::int32_t vtblIdx, std::vector<Variant> P = {});
  void StdPictureToJpg(ComPtr<IUnknown> StdPicture, std::u16string FileName, std::uint8_t quality = 80);
  ComPtr<IUnknown> LongDIB2Picture(std::span<const std::int32_t> LongDIB);
  std::u16string ShowFileDialog(VARIANT_BOOL OpenMode, std::int32_t Flags = 0,
                                std::optional<std::u16string> DefaultFolder = std::nullopt,
                                std::optional<std::u16string> DialogTitle = std::nullopt,
                                std::optional<std::u16string> FileNameDefault = std::nullopt,
                                std::optional<std::u16string> FilterWithPipes = std::nullopt,
                                std::optional<std::u16string> ExtDefault = std::nullopt, OAHWND hWndOwner = 0);

  // ---- Beyond the object's interface ----
  // Why the graph cannot go on, as its filters reported it: "<device name>: <cause>", for
  // example after the camera was unplugged. Empty without a graph or while nothing failed;
  // cleared when the graph is stopped.
  [[nodiscard]] std::u16string GraphErrorText() const;
  // Whether that failure is a camera another program holds, which may come free again.
  [[nodiscard]] bool CameraBusy() const;
  // Frames the preview has received since StartCamera rendered it; a running graph whose
  // count stands still shows no moving picture. 0 without a graph.
  [[nodiscard]] std::uint64_t FramesArrived() const;
  // Lets go of the camera: stops the graph, takes its video window out of the host window
  // and hides it, and releases every reference into the graph. Never fails; afterwards the
  // object has no graph until InitializeNew.
  void CloseCamera();
  // The graph's numbered frames, for a caller that takes successive frames while the graph
  // runs (its GetCurrentImage is the graph's, through IBasicVideo2); null without a graph.
  [[nodiscard]] ComPtr<IRendererFrames> RendererFrames() const;
  // The frame size StartCamera asks the camera for on its capture pin before rendering;
  // 0 by 0 (the default) leaves it to the camera. A size the camera does not offer makes
  // StartCamera raise VFW_E_INVALIDMEDIATYPE with the offered sizes in the description.
  void SetCaptureSize(std::int32_t width, std::int32_t height);

 private:
  friend struct clsCameraTestAccess;

  // Adds the registered filters named in FilterDesc ("name" or "name~pin", joined by "|") to
  // graph and joins chain filter j to j + 1 as entry j of ConnectionDesc ("out~in") says.
  // -1 when all was done, i when filter entry i was not satisfied, 100 + j when connection j
  // found no pin of a given name. Names match in any letter case.
  std::int16_t BuildFilterChain(ComPtr<IMediaControl> graph, std::u16string FilterDesc, std::u16string ConnectionDesc);
  // A block given with the array holds it (LongDIB.data() is its start) and is no one else's:
  // the section may take it over instead of copying its pixels, and then leaves it empty.
  std::uint32_t LongDIBToHBitmap(std::span<const std::int32_t> LongDIB, UniqueMalloc<std::uint8_t>* block = nullptr);
  ComPtr<IUnknown> PictureOfLongDIB(std::span<const std::int32_t> LongDIB, UniqueMalloc<std::uint8_t>* block);
  ComPtr<IUnknown> HBitmapToPicture(std::uint32_t hBmp, std::uint32_t hPal);
  // StdPictureToJpg's work. A picture held by this call alone (Snap's, before it is handed
  // out) cannot change during it, so its pixels are encoded where they lie.
  void WritePictureAsJpg(const ComPtr<IUnknown>& picture, const std::u16string& FileName, std::uint8_t quality,
                         bool pictureIsOurs);

  // Fields, in the object's order (Error is the first, above).
  std::uint32_t hMemDC = 0;
  std::uint32_t hOldBitmap = 0;
  ComPtr<IGraphBuilder> objGraphBuilder;
  ComPtr<IFilterInfo> objCaptureFilter;
  ComPtr<IPinInfo> objCapturePin;
  std::u16string strLastFileName;
  ComPtr<IMediaControl> objGraph;
  ComPtr<IBasicVideo2> objBasicVideo;
  ComPtr<IVideoWindow> objVideoWindow;
  double dblAspect = 0;
  std::unique_ptr<udtCallRecord> udtCall;
  // Beyond the object's fields: the size asked for at start (0: the camera's own).
  std::int32_t lngCaptureWidth = 0;
  std::int32_t lngCaptureHeight = 0;
};

}  // namespace tessoma
