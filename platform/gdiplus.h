// The platform's GDI+ as the JPEG export uses it: startup and shutdown, a bitmap copied from
// a GDI bitmap, and saving it through the JPEG encoder (libjpeg-turbo). Any thread.
#pragma once
#include <cstddef>
#include <string>

#include "platform/gdiplus/types.h"

namespace tessoma {

// Starts the library; every call below needs at least one startup that was not shut down.
// InvalidParameter for a null token or input, or SuppressBackgroundThread without output;
// UnsupportedGdiplusVersion for a version other than 1 to 3. The debug callback is never
// called: nothing here raises debug events.
GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Ends one startup; an unknown token is ignored.
void GdiplusShutdown(ULONG_PTR token);

// One startup held for a scope: started on construction, shut down with the session on every
// way out. Started() says whether the startup took; Status() gives its result.
class GdiplusSession final {
 public:
  explicit GdiplusSession(const GdiplusStartupInput& input) : status_(GdiplusStartup(&token_, &input, nullptr)) {}
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  ~GdiplusSession() {
    if (Started()) GdiplusShutdown(token_);
  }

  [[nodiscard]] bool Started() const { return status_ == Gdiplus::Ok; }
  [[nodiscard]] GpStatus Status() const { return status_; }

 private:
  ULONG_PTR token_ = 0;
  GpStatus status_;
};

// A bitmap with a copy of hbm's pixels as they are now; hbm stays the caller's. hpal is not
// read: every bitmap here is a DIB section or the stock bitmap, which carry their colors.
// InvalidParameter for a null out-pointer or a handle that names no bitmap.
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE hpal, GpBitmap** bitmap);

// The same bitmap, reading hbm's pixels where they lie instead of a copy when the encoder
// takes their layout as it is (24 and 32 bits); other formats are copied as above. Only for
// a caller that alone holds hbm and leaves its pixels unchanged until the bitmap is disposed:
// the bitmap keeps the pixels alive, not as they were.
GpStatus GdipCreateBitmapReadingHBITMAP(HBITMAP hbm, GpBitmap** bitmap);

// Encodes the image as a baseline JFIF JPEG, 4:2:0, into filename (UTF-16, whose escaped
// bytes U+DC80..U+DCFF reach the file system as those bytes). What filename names is written
// as the platform writes every file (os::ReplaceFile): a file is replaced whole by renaming
// the new version over it, keeping its permissions and owner, so a failure leaves the old
// one; a link is written through; a FIFO or a character device gets the bytes.
//   InvalidParameter    null or unknown image, null filename or encoder, a malformed
//                       parameter, a quality outside 0..100, a parameter this encoder
//                       does not take
//   UnknownImageFormat  an encoder other than CLSID_JpegEncoder
//   ValueOverflow       a side longer than JPEG's 65500 pixels
//   Win32Error          the file cannot be written: no such folder, no permission, a folder
//                       or a socket at the path, a read-only file there, the disk full, a
//                       name too long, or a name no file name's bytes stand for (a lone
//                       surrogate that is not an escaped byte); GdipLastSaveFailure says which
// Without parameters the quality is 75.
GpStatus GdipSaveImageToFile(GpImage* image, const char16_t* filename, const CLSID* clsidEncoder,
                             const EncoderParameters* encoderParams);

// The system's reason for this thread's last GdipSaveImageToFile, when it gave Win32Error
// ("No space left on device"); empty after any other result. The original platform keeps it
// in the thread's last error.
[[nodiscard]] std::u16string GdipLastSaveFailure();

GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);

// Releases the image; InvalidParameter for a null or unknown one.
GpStatus GdipDisposeImage(GpImage* image);

// Images made and not yet disposed.
[[nodiscard]] std::size_t GdipImageCountForTesting();

inline constexpr std::uint32_t kDefaultJpegQuality = 75;

}  // namespace tessoma
