// clsCamera::SaveAsJpg and StdPictureToJpg: a snapshot stored as a JPEG file through GDI+.
#include "camera/clsCamera.h"
#include "platform/gdiplus.h"
#include "platform/ole.h"

namespace tessoma {

namespace {
// What failed and where: the GDI+ status, the file and, when the system gave one, its reason.
[[noreturn]] void RaiseGdiplusError(GpStatus status, std::u16string_view file, std::u16string_view reason = {}) {
  std::u16string text = u"Cannot save the image. GDI+ Error:" + FromUtf8(std::to_string(status)) + u": ";
  // A NUL would end the text wherever it is shown.
  for (char16_t c : file) {
    if (c == 0) {
      text += u"\\0";
    } else {
      text += c;
    }
  }
  if (!reason.empty()) text += u": " + std::u16string(reason);
  Raise(err::kInvalidCall, text);
}

// The picture's Handle, its default property, read through IDispatch.
std::uint32_t PictureHandle(const ComPtr<IUnknown>& picture) {
  ComPtr<IDispatch> disp = RequireObject(picture).Query<IDispatch>();
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  RawVariant value;
  RaiseIfFailed(disp->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, value.get(), nullptr, nullptr));
  return static_cast<std::uint32_t>(Variant::FromRaw(*value.get()).AsInt64());
}
}  // namespace

ComPtr<IUnknown> clsCamera::SaveAsJpg(const std::u16string& strJpgFilePath, std::uint8_t quality) {
  ComPtr<IUnknown> picture = Snap();
  if (!picture) return nullptr;  // Error says why
  WritePictureAsJpg(picture, strJpgFilePath, quality, true);
  return picture;
}

void clsCamera::StdPictureToJpg(ComPtr<IUnknown> StdPicture, std::u16string FileName, std::uint8_t quality) {
  // The caller keeps the picture and may change it, so the encoder reads a copy.
  WritePictureAsJpg(StdPicture, FileName, quality, false);
}

void clsCamera::WritePictureAsJpg(const ComPtr<IUnknown>& StdPicture, const std::u16string& FileName,
                                  std::uint8_t quality, bool pictureIsOurs) {
  GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  input.DebugEventCallback = nullptr;
  input.SuppressBackgroundThread = 0;
  input.SuppressExternalCodecs = 0;
  GdiplusSession session(input);  // shut down on every way out, a missing picture included
  if (!session.Started()) RaiseGdiplusError(session.Status(), FileName);

  GpBitmap* bitmap = nullptr;
  const std::uint32_t handle = PictureHandle(StdPicture);
  GpStatus status =
      pictureIsOurs ? GdipCreateBitmapReadingHBITMAP(handle, &bitmap) : GdipCreateBitmapFromHBITMAP(handle, 0, &bitmap);
  if (status != Gdiplus::Ok) RaiseGdiplusError(status, FileName);

  CLSID encoder{};
  (void)CLSIDFromString(u"{557CF401-1A04-11D3-9A73-0000F81EF32E}", &encoder);
  std::uint32_t qualityValue = quality;
  EncoderParameters params{};
  params.Count = 1;
  params.Parameter[0].Guid = EncoderQuality;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Type = EncoderParameterValueTypeLong;
  params.Parameter[0].Value = &qualityValue;

  // The call takes a NUL-terminated name: one with a NUL inside would name another file.
  if (FileName.find(u'\0') != std::u16string::npos) {
    (void)GdipDisposeImage(bitmap);
    RaiseGdiplusError(Gdiplus::InvalidParameter, FileName, u"the name holds a NUL character");
  }
  status = GdipSaveImageToFile(bitmap, FileName.c_str(), &encoder, &params);
  const std::u16string reason = GdipLastSaveFailure();
  (void)GdipDisposeImage(bitmap);
  if (status != Gdiplus::Ok) RaiseGdiplusError(status, FileName, reason);
}

}  // namespace tessoma
