// GDI+'s status numbers, startup structures, encoder parameters and image types, laid out as
// the platform's flat interface has them. Plain data; any thread.
#pragma once
#include <cstdint>

#include "platform/com/guid.h"
#include "platform/gdi/types.h"

namespace tessoma {

namespace Gdiplus {
enum Status : std::int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
  ProfileNotFound = 21,
};
}  // namespace Gdiplus
using GpStatus = Gdiplus::Status;

using ULONG_PTR = std::uintptr_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;

enum DebugEventLevel : std::int32_t { DebugEventLevelFatal = 0, DebugEventLevelWarning = 1 };
using DebugEventProc = void (*)(DebugEventLevel level, char* message);
using NotificationHookProc = GpStatus (*)(ULONG_PTR* token);
using NotificationUnhookProc = void (*)(ULONG_PTR token);

struct GdiplusStartupInput {
  std::uint32_t GdiplusVersion = 1;  // 1 to 3
  DebugEventProc DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = 0;  // then the output's hooks must be asked for
  BOOL SuppressExternalCodecs = 0;
};

struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook;
  NotificationUnhookProc NotificationUnhook;
};

// Class identifier of the JPEG encoder, the one encoder this service has.
inline constexpr CLSID CLSID_JpegEncoder = GUID::Parse("{557CF401-1A04-11D3-9A73-0000F81EF32E}");
inline constexpr GUID EncoderQuality = GUID::Parse("{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}");

enum EncoderParameterValueType : std::uint32_t {
  EncoderParameterValueTypeByte = 1,
  EncoderParameterValueTypeASCII = 2,
  EncoderParameterValueTypeShort = 3,
  EncoderParameterValueTypeLong = 4,
  EncoderParameterValueTypeRational = 5,
  EncoderParameterValueTypeLongRange = 6,
  EncoderParameterValueTypeUndefined = 7,
  EncoderParameterValueTypeRationalRange = 8,
  EncoderParameterValueTypePointer = 9,
};

struct EncoderParameter {
  GUID Guid;
  ULONG NumberOfValues;
  ULONG Type;   // an EncoderParameterValueType
  void* Value;  // NumberOfValues values of Type
};

// Count parameters; the array runs past its declared single entry.
struct EncoderParameters {
  UINT Count;
  EncoderParameter Parameter[1];
};

// Images are opaque: made by the Gdip... calls and released with GdipDisposeImage.
class GpImage {
 public:
  GpImage(const GpImage&) = delete;
  GpImage& operator=(const GpImage&) = delete;

 protected:
  GpImage() = default;
  ~GpImage() = default;
};

class GpBitmap : public GpImage {
 protected:
  GpBitmap() = default;
  ~GpBitmap() = default;
};

}  // namespace tessoma
