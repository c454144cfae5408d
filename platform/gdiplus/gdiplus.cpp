// The flat GDI+ calls the JPEG export uses.
#include "platform/gdiplus.h"

#include <cerrno>
#include <memory>
#include <string>

#include "platform/com/text.h"
#include "platform/gdi/dib_access.h"
#include "platform/gdiplus/jpeg_encoder.h"
#include "platform/gdiplus/library.h"
#include "platform/gdiplus/memory_bitmap.h"
#include "platform/os/replacement_file.h"
#include "platform/os/utf.h"

namespace tessoma {
namespace {

using gdiplus::Library;
using namespace Gdiplus;

// There is no background thread to hand over, so hooking is only bookkeeping.
GpStatus NotificationHook(ULONG_PTR* token) {
  if (!token) return InvalidParameter;
  *token = 1;
  return Ok;
}
// The token is ignored, which is why the hook can hand the same value 1 to each caller.
void NotificationUnhook(ULONG_PTR) {}

// The errno behind this thread's last Win32Error from GdipSaveImageToFile.
thread_local int tLastSaveError = 0;

// Stores the errno and yields the status in one step, so the two cannot disagree. The error must
// be nonzero: GdipLastSaveFailure reads 0 as no failure.
GpStatus SaveFailed(int error) {
  tLastSaveError = error;
  return Win32Error;
}

// Starts from the default and lets each valid entry overwrite it, so the last one wins: entries of
// 80 and then 60 give 60, and a Count of 0 gives 75. After a failure *quality may hold the default
// or an earlier entry, so use it only on Ok.
GpStatus ReadQuality(const EncoderParameters* params, std::uint32_t* quality) {
  *quality = kDefaultJpegQuality;
  if (!params) return Ok;
  const EncoderParameter* p = params->Parameter;
  for (UINT i = 0; i < params->Count; ++i) {
    if (p[i].Guid != EncoderQuality) return InvalidParameter;
    if (p[i].NumberOfValues != 1 || p[i].Type != EncoderParameterValueTypeLong || !p[i].Value)
      return InvalidParameter;
    // Read as unsigned, a negative value fails the range test below too: -1 becomes 4294967295. A
    // quality of 0 passes here and EncodeJpeg raises it to 1.
    std::uint32_t q = *static_cast<const std::uint32_t*>(p[i].Value);
    if (q > 100) return InvalidParameter;
    *quality = q;
  }
  return Ok;
}

}  // namespace

// *token is written only after all the checks pass, so a refused startup leaves the caller's value
// as it was.
GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion < 1 || input->GdiplusVersion > 3) return UnsupportedGdiplusVersion;
  if (input->SuppressBackgroundThread && !output) return InvalidParameter;
  if (output) {
    output->NotificationHook = NotificationHook;
    output->NotificationUnhook = NotificationUnhook;
  }
  *token = Library::Instance().Start();
  return Ok;
}

void GdiplusShutdown(ULONG_PTR token) { Library::Instance().Shutdown(token); }

GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE, GpBitmap** bitmap) {
  Library& library = Library::Instance();
  if (!library.Started()) return GdiplusNotInitialized;
  if (!bitmap) return InvalidParameter;
  *bitmap = nullptr;
  // The shared surface keeps the pixel memory alive after the GDI lock is released, so a
  // concurrent DeleteObject cannot free it during the copy.
  auto surface = gdi::GetBitmapSurface(hbm);
  if (!surface) return InvalidParameter;
  std::shared_ptr<gdiplus::MemoryBitmap> copy = gdiplus::MemoryBitmap::CopyOf(*surface);
  if (!copy) return OutOfMemory;
  *bitmap = library.Add(std::move(copy));
  return Ok;
}

GpStatus GdipCreateBitmapReadingHBITMAP(HBITMAP hbm, GpBitmap** bitmap) {
  Library& library = Library::Instance();
  if (!library.Started()) return GdiplusNotInitialized;
  if (!bitmap) return InvalidParameter;
  *bitmap = nullptr;
  auto surface = gdi::GetBitmapSurface(hbm);
  if (!surface) return InvalidParameter;
  // The view takes over this reference to the surface, so deleting hbm later drops only the handle
  // table's own.
  std::shared_ptr<gdiplus::MemoryBitmap> view = gdiplus::MemoryBitmap::ViewOf(std::move(surface));
  if (!view) return OutOfMemory;
  *bitmap = library.Add(std::move(view));
  return Ok;
}

GpStatus GdipSaveImageToFile(GpImage* image, const char16_t* filename, const CLSID* clsidEncoder,
                             const EncoderParameters* encoderParams) {
  // Cleared before the first return, so a reason from an earlier save cannot outlive a call that
  // ends in another status.
  tLastSaveError = 0;
  Library& library = Library::Instance();
  if (!library.Started()) return GdiplusNotInitialized;
  auto bitmap = library.Find(image);
  if (!bitmap || !filename || !clsidEncoder) return InvalidParameter;
  if (*clsidEncoder != CLSID_JpegEncoder) return UnknownImageFormat;
  std::uint32_t quality;
  if (GpStatus st = ReadQuality(encoderParams, &quality); st != Ok) return st;

  // The name must reach the file system as the bytes it stands for, or not at all.
  std::string path;
  if (!os_detail::Utf16ToFileName(filename, &path)) return SaveFailed(EILSEQ);

  gdiplus::TjBuffer jpeg;
  unsigned long size = 0;
  // The whole JPEG is built in memory before the file is touched, so an encoding error leaves an
  // existing file alone.
  if (GpStatus st = gdiplus::EncodeJpeg(*bitmap, static_cast<int>(quality), &jpeg, &size); st != Ok) return st;
  if (int e = os::ReplaceFile(path, jpeg.get(), size)) return SaveFailed(e);
  return Ok;
}

// The text is made from the stored errno on each call and reading does not clear it, so it stays
// available until this thread's next save.
std::u16string GdipLastSaveFailure() {
  return tLastSaveError == 0 ? std::u16string() : FromUtf8(os::WriteFailureText(tLastSaveError));
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
  Library& library = Library::Instance();
  if (!library.Started()) return GdiplusNotInitialized;
  auto bitmap = library.Find(image);
  if (!bitmap || !width) return InvalidParameter;
  *width = static_cast<UINT>(bitmap->Width());
  return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
  Library& library = Library::Instance();
  if (!library.Started()) return GdiplusNotInitialized;
  auto bitmap = library.Find(image);
  if (!bitmap || !height) return InvalidParameter;
  *height = static_cast<UINT>(bitmap->Height());
  return Ok;
}

// Dispose images before the last shutdown: after it this returns GdiplusNotInitialized and the
// image is not removed.
GpStatus GdipDisposeImage(GpImage* image) {
  Library& library = Library::Instance();
  if (!library.Started()) return GdiplusNotInitialized;
  return library.Remove(image) ? Ok : InvalidParameter;
}

// Needs no running library, so a test can still count leftover images after shutdown.
std::size_t GdipImageCountForTesting() { return Library::Instance().ImageCount(); }

}  // namespace tessoma
