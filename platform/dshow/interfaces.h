// The filter-graph service as the camera code sees it: the graph manager's automation
// views, its collections and information objects, raw filters and pins, the device
// enumerator with its monikers and property bags, file sinks and property pages.
// Objects are used on the caller's (user-interface) thread; streaming threads are the
// service's own. Table order matters where callers use slot calls (noted per method).
#pragma once
#include <cstdint>

#include "platform/com/dispatch.h"
#include "platform/com/stream.h"
#include "platform/com/variant.h"
#include "platform/ole/specify_property_pages.h"

namespace tessoma {

using OAHWND = std::intptr_t;  // a native window id
using OAFilterState = std::int32_t;
inline constexpr OAFilterState State_Stopped = 0;
inline constexpr OAFilterState State_Paused = 1;
inline constexpr OAFilterState State_Running = 2;
inline constexpr std::int32_t OATRUE = -1;
inline constexpr std::int32_t OAFALSE = 0;

// Window style bits carried by the video window.
inline constexpr std::int32_t WS_CHILD = 0x40000000;
inline constexpr std::int32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr std::int32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr std::int32_t WS_CAPTION = 0x00C00000;
inline constexpr std::int32_t WS_BORDER = 0x00800000;
inline constexpr std::int32_t WS_DLGFRAME = 0x00400000;
inline constexpr std::int32_t WS_SYSMENU = 0x00080000;
inline constexpr std::int32_t WS_THICKFRAME = 0x00040000;
inline constexpr std::int32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;

// Success code of GetState while a change of state is still under way.
inline constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;
inline constexpr HRESULT VFW_S_CANT_CUE = 0x00040268;
inline constexpr HRESULT VFW_E_NOT_CONNECTED = HResult(0x80040209);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = HResult(0x80040204);
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = HResult(0x80040200);  // a format the pin does not offer
inline constexpr HRESULT VFW_E_CANNOT_RENDER = HResult(0x80040218);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = HResult(0x80040217);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = HResult(0x80040207);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = HResult(0x8004025F);
inline constexpr HRESULT VFW_E_DUPLICATE_NAME = HResult(0x8004022D);
inline constexpr HRESULT VFW_E_NOT_FOUND = HResult(0x80040216);
inline constexpr HRESULT VFW_E_NO_VIDEO = HResult(0x80040222);  // no video renderer in the graph
inline constexpr HRESULT VFW_E_WRONG_STATE = HResult(0x80040227);
inline constexpr HRESULT VFW_E_NOT_PAUSED = HResult(0x80040225);  // GetCurrentImage while not paused
inline constexpr HRESULT VFW_E_NO_DISPLAY_PALETTE = HResult(0x80040221);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = HResult(0x80040208);
inline constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = HResult(0x8004022F);
inline constexpr HRESULT VFW_E_INVALID_FILE_VERSION = HResult(0x80040244);
// AddFilter succeeded under a changed name (a suffix was appended).
inline constexpr HRESULT VFW_S_DUPLICATE_NAME = 0x0004022D;
// A moniker without the storage asked for (no property bag).
inline constexpr HRESULT MK_E_NOSTORAGE = HResult(0x800401ED);
// IPropertyBag::Read of a property the bag does not hold.
inline constexpr HRESULT E_PROPERTY_NOT_FOUND = HRESULT_FROM_WIN32(2);  // ERROR_FILE_NOT_FOUND

struct AM_MEDIA_TYPE;  // opaque here; callers pass none

// ---- Raw filters and pins -----------------------------------------------------------

enum PIN_DIRECTION : std::int32_t { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

struct IPin : IUnknown {
  static constexpr IID kIID = GUID::Parse("{56A86891-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT ConnectedTo(IPin** ppPin) = 0;          // VFW_E_NOT_CONNECTED when free
  virtual HRESULT QueryDirection(PIN_DIRECTION* pPinDir) = 0;
  virtual HRESULT QueryId(char16_t** id) = 0;             // task memory, freed by the caller
 protected:
  ~IPin() = default;
};

struct IBaseFilter : IUnknown {
  static constexpr IID kIID = GUID::Parse("{56A86895-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT GetClassID(CLSID* pClassID) = 0;
  virtual HRESULT FindPin(const char16_t* id, IPin** ppPin) = 0;
  // The name under which the filter joined a graph (empty outside one); task memory.
  virtual HRESULT QueryName(char16_t** name) = 0;
 protected:
  ~IBaseFilter() = default;
};

// Slot order fixed: SetFileName is slot 3, GetCurFile slot 4.
struct IFileSinkFilter : IUnknown {
  static constexpr IID kIID = GUID::Parse("{A2104830-7C70-11CF-8BCE-00AA00A3F1A6}");
  virtual HRESULT SetFileName(const char16_t* pszFileName, const AM_MEDIA_TYPE* pmt) = 0;  // slot 3
  virtual HRESULT GetCurFile(char16_t** ppszFileName, AM_MEDIA_TYPE* pmt) = 0;              // slot 4, task memory
 protected:
  ~IFileSinkFilter() = default;
};

struct IFileSourceFilter : IUnknown {
  static constexpr IID kIID = GUID::Parse("{56A868A6-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT Load(const char16_t* pszFileName, const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT GetCurFile(char16_t** ppszFileName, AM_MEDIA_TYPE* pmt) = 0;
 protected:
  ~IFileSourceFilter() = default;
};

// CAUUID and ISpecifyPropertyPages, which filters and pins answer, are OLE's: platform/ole/specify_property_pages.h.

// ---- Automation views of the graph manager -----------------------------------------

// Count, Item (0-based index first, out object second) and in-order enumeration.
struct IAMCollection : IUnknown {
  static constexpr IID kIID = GUID::Parse("{56A868B9-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT get_Count(std::int32_t* plCount) = 0;
  virtual HRESULT Item(std::int32_t lItem, IUnknown** ppUnk) = 0;  // E_INVALIDARG outside 0..Count-1
  virtual HRESULT get__NewEnum(IUnknown** ppUnk) = 0;             // an IEnumVARIANT of VT_UNKNOWN items
 protected:
  ~IAMCollection() = default;
};

struct IMediaControl : IUnknown {
  static constexpr IID kIID = GUID::Parse("{56A868B1-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT Run() = 0;    // S_FALSE: the change completes later
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  // Waits up to msTimeout; while a change is under way reports the state being entered
  // with VFW_S_STATE_INTERMEDIATE.
  virtual HRESULT GetState(std::int32_t msTimeout, OAFilterState* pfs) = 0;
  virtual HRESULT get_FilterCollection(IUnknown** ppUnk) = 0;     // IAMCollection of IFilterInfo
  virtual HRESULT get_RegFilterCollection(IUnknown** ppUnk) = 0;  // IAMCollection of IRegFilterInfo
 protected:
  ~IMediaControl() = default;
};

struct IGraphBuilder : IUnknown {
  static constexpr IID kIID = GUID::Parse("{56A868A9-0AD4-11CE-B03A-0020AF0BA770}");
  // The name is made unique in the graph with " 0001", " 0002", ... when taken.
  virtual HRESULT AddFilter(IBaseFilter* pFilter, const char16_t* pName) = 0;
  virtual HRESULT RemoveFilter(IBaseFilter* pFilter) = 0;
  virtual HRESULT FindFilterByName(const char16_t* pName, IBaseFilter** ppFilter) = 0;
  virtual HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT Disconnect(IPin* ppin) = 0;
  // Builds the chain from an output pin to a renderer.
  virtual HRESULT Render(IPin* ppinOut) = 0;
 protected:
  ~IGraphBuilder() = default;
};

struct IBasicVideo2 : IUnknown {
  static constexpr IID kIID = GUID::Parse("{329BB360-F6EA-11D1-9038-00A0C9697298}");
  virtual HRESULT get_VideoWidth(std::int32_t* pVideoWidth) = 0;
  virtual HRESULT get_VideoHeight(std::int32_t* pVideoHeight) = 0;
  // The displayed frame as a packed DIB (BITMAPINFOHEADER, 32-bit BI_RGB, bottom-up rows).
  // *pBufferSize in: the buffer's byte size; out: the bytes needed or written.
  // pDIBImage null: only reports the size. A buffer too small fails, writing nothing.
  virtual HRESULT GetCurrentImage(std::int32_t* pBufferSize, std::int32_t* pDIBImage) = 0;
 protected:
  ~IBasicVideo2() = default;
};

// Tessoma's own view of a graph manager: the frames its video renderer keeps, numbered
// 1, 2, ... from the start of each stream (0 again once stopped), for a caller that takes
// successive frames while the graph runs (GetCurrentImage gives the frame kept). Any thread.
struct IRendererFrames : IUnknown {
  static constexpr IID kIID = GUID::Parse("{F77647E6-FFD6-4710-A178-0C3671F47EE9}");
  // The number of the frame kept now; 0 before the stream's first frame.
  virtual HRESULT get_FrameNumber(std::uint64_t* pNumber) = 0;
  // Waits until the kept frame is numbered above `after`, at most msTimeout milliseconds
  // (negative: no limit). S_OK, or S_FALSE when the time ran out; *pNumber: the frame kept.
  virtual HRESULT WaitForFrame(std::uint64_t after, std::int32_t msTimeout, std::uint64_t* pNumber) = 0;
  // From now on the renderer keeps the first frame numbered `number` or above and no later
  // one, so that frame stays the current image; 0 lets every new frame replace the last.
  virtual HRESULT HoldFrame(std::uint64_t number) = 0;
 protected:
  ~IRendererFrames() = default;
};

struct IVideoWindow : IUnknown {
  static constexpr IID kIID = GUID::Parse("{56A868B4-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT put_AutoShow(std::int32_t v) = 0;
  virtual HRESULT get_AutoShow(std::int32_t* v) = 0;
  virtual HRESULT put_Visible(std::int32_t v) = 0;
  virtual HRESULT get_Visible(std::int32_t* v) = 0;
  virtual HRESULT put_FullScreenMode(std::int32_t v) = 0;
  virtual HRESULT get_FullScreenMode(std::int32_t* v) = 0;
  virtual HRESULT put_WindowStyle(std::int32_t v) = 0;
  virtual HRESULT get_WindowStyle(std::int32_t* v) = 0;
  virtual HRESULT put_Owner(OAHWND v) = 0;  // 0 detaches
  virtual HRESULT get_Owner(OAHWND* v) = 0;
  virtual HRESULT put_Left(std::int32_t v) = 0;
  virtual HRESULT get_Left(std::int32_t* v) = 0;
  virtual HRESULT put_Top(std::int32_t v) = 0;
  virtual HRESULT get_Top(std::int32_t* v) = 0;
  virtual HRESULT put_Width(std::int32_t v) = 0;
  virtual HRESULT get_Width(std::int32_t* v) = 0;
  virtual HRESULT put_Height(std::int32_t v) = 0;
  virtual HRESULT get_Height(std::int32_t* v) = 0;
  virtual HRESULT SetWindowPosition(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) = 0;
  virtual HRESULT GetWindowPosition(std::int32_t* left, std::int32_t* top, std::int32_t* width, std::int32_t* height) = 0;
 protected:
  ~IVideoWindow() = default;
};

struct IPersistStream : IUnknown {
  static constexpr IID kIID = GUID::Parse("{00000109-0000-0000-C000-000000000046}");
  virtual HRESULT GetClassID(CLSID* pClassID) = 0;
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* pStm) = 0;
  virtual HRESULT Save(IStream* pStm, std::int32_t fClearDirty) = 0;
 protected:
  ~IPersistStream() = default;
};

// ---- Information objects of the collections ----------------------------------------

struct IFilterInfo : IUnknown {
  static constexpr IID kIID = GUID::Parse("{56A868BA-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT FindPin(BSTR strPinID, IUnknown** ppUnk) = 0;  // IPinInfo
  virtual HRESULT get_Name(BSTR* strName) = 0;
  virtual HRESULT get_VendorInfo(BSTR* strVendorInfo) = 0;
  virtual HRESULT get_Filter(IUnknown** ppUnk) = 0;  // the IBaseFilter
  virtual HRESULT get_Pins(IUnknown** ppUnk) = 0;    // IAMCollection of IPinInfo
  virtual HRESULT get_IsFileSource(std::int32_t* pbIsSource) = 0;
  virtual HRESULT get_Filename(BSTR* pstrFilename) = 0;
  virtual HRESULT put_Filename(BSTR strFilename) = 0;
 protected:
  ~IFilterInfo() = default;
};

struct IMediaTypeInfo : IUnknown {
  static constexpr IID kIID = GUID::Parse("{56A868BC-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT get_Type(BSTR* strType) = 0;        // major type as GUID text
  virtual HRESULT get_Subtype(BSTR* strType) = 0;
 protected:
  ~IMediaTypeInfo() = default;
};

struct IPinInfo : IUnknown {
  static constexpr IID kIID = GUID::Parse("{56A868BD-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT get_Pin(IUnknown** ppUnk) = 0;  // the IPin
  virtual HRESULT get_ConnectedTo(IUnknown** ppUnk) = 0;  // IPinInfo; VFW_E_NOT_CONNECTED when free
  virtual HRESULT get_ConnectionMediaType(IUnknown** ppUnk) = 0;  // IMediaTypeInfo
  virtual HRESULT get_FilterInfo(IUnknown** ppUnk) = 0;  // IFilterInfo
  virtual HRESULT get_Name(BSTR* ppUnk) = 0;
  virtual HRESULT get_Direction(std::int32_t* ppDirection) = 0;  // 0 input, 1 output
  virtual HRESULT get_PinID(BSTR* strPinID) = 0;
  virtual HRESULT Connect(IUnknown* pPin) = 0;  // with converters where needed
  virtual HRESULT ConnectDirect(IUnknown* pPin) = 0;
  virtual HRESULT Disconnect() = 0;
  virtual HRESULT Render() = 0;
 protected:
  ~IPinInfo() = default;
};

struct IRegFilterInfo : IUnknown {
  static constexpr IID kIID = GUID::Parse("{56A868BB-0AD4-11CE-B03A-0020AF0BA770}");
  virtual HRESULT get_Name(BSTR* strName) = 0;  // the factory's long name
  // Creates an instance, adds it to the graph and answers its IFilterInfo.
  virtual HRESULT Filter(IUnknown** ppUnk) = 0;
 protected:
  ~IRegFilterInfo() = default;
};

// ---- Device enumerator --------------------------------------------------------------

struct IBindCtx;

struct IMoniker : IUnknown {
  static constexpr IID kIID = GUID::Parse("{0000000F-0000-0000-C000-000000000046}");
  virtual HRESULT BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, const IID& riidResult, void** ppvResult) = 0;
  virtual HRESULT BindToStorage(IBindCtx* pbc, IMoniker* pmkToLeft, const IID& riid, void** ppvObj) = 0;
  virtual HRESULT GetDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft, char16_t** ppszDisplayName) = 0;
 protected:
  ~IMoniker() = default;
};

struct IEnumMoniker : IUnknown {
  static constexpr IID kIID = GUID::Parse("{00000102-0000-0000-C000-000000000046}");
  virtual HRESULT Next(std::uint32_t celt, IMoniker** rgelt, std::uint32_t* pceltFetched) = 0;  // S_FALSE at the end
  virtual HRESULT Skip(std::uint32_t celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMoniker** ppenum) = 0;
 protected:
  ~IEnumMoniker() = default;
};

struct IErrorLog;

struct IPropertyBag : IUnknown {
  static constexpr IID kIID = GUID::Parse("{55272A00-42CB-11CE-8135-00AA004BB851}");
  // Fills *pVar (which the caller initialised) with the property's value.
  virtual HRESULT Read(const char16_t* pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) = 0;
  virtual HRESULT Write(const char16_t* pszPropName, VARIANT* pVar) = 0;
 protected:
  ~IPropertyBag() = default;
};

// Slot order fixed: CreateClassEnumerator is slot 3.
struct ICreateDevEnum : IUnknown {
  static constexpr IID kIID = GUID::Parse("{29840822-5B84-11D0-BD3B-00A0C911CE86}");
  // S_FALSE and no enumerator for a category without devices or not known.
  virtual HRESULT CreateClassEnumerator(const CLSID& clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                        std::uint32_t dwFlags) = 0;  // slot 3
 protected:
  ~ICreateDevEnum() = default;
};

}  // namespace tessoma
