// clsCamera::Snap: the frame the preview currently shows, as a picture object.
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <new>

#include "camera/RaiseGraphFailure.h"
#include "camera/WaitForState.h"
#include "camera/CameraStatus.h"
#include "camera/clsCamera.h"

namespace tessoma {

ComPtr<IUnknown> clsCamera::Snap() {
  if (!objGraph) {
    Error = camera_status::kNoGraph;
    return nullptr;
  }
  RaiseIfGraphFailed(objGraph->Pause(), objGraph.get());

  if (WaitForState(objGraph.get(), 10, State_Paused) == WaitResult::Failed) {
    Error = camera_status::kNotPaused;  // the graph stays paused
    return nullptr;
  }
  Error = camera_status::kOk;

  std::int32_t W = 0, H = 0;
  RaiseIfGraphFailed(RequireObject(objBasicVideo)->get_VideoWidth(&W), objGraph.get());
  RaiseIfGraphFailed(objBasicVideo->get_VideoHeight(&H), objGraph.get());

  std::int32_t words = 0, bytes = 0;
  if (__builtin_mul_overflow(W, H, &words) || __builtin_add_overflow(words, 40, &words)) Raise(err::kOverflow);
  if (__builtin_mul_overflow(words, 4, &bytes)) Raise(err::kOverflow);
  if (words <= 0) Raise(err::kSubscriptOutOfRange);  // no array of that size
  // Zeroing a frame-sized array that GetCurrentImage overwrites costs as much as a copy, so
  // only the words it leaves are cleared.
  const auto count = static_cast<std::size_t>(words);
  const std::size_t arrayBytes = count * sizeof(std::int32_t);
  UniqueMalloc<std::uint8_t> block = UniqueMalloc<std::uint8_t>::Adopt(static_cast<std::uint8_t*>(std::malloc(arrayBytes)));
  if (!block) throw std::bad_alloc();  // as the array's new would
  auto* frame = reinterpret_cast<std::int32_t*>(block.get());

  RaiseIfGraphFailed(objBasicVideo->GetCurrentImage(&bytes, frame), objGraph.get());
  const std::size_t written = std::min(static_cast<std::size_t>(std::max(bytes, 0)), arrayBytes);
  std::memset(block.get() + written, 0, arrayBytes - written);
  RaiseIfGraphFailed(objGraph->Run(), objGraph.get());

  // The array is this call's alone and goes right after, so the picture's section takes its
  // memory instead of a copy of it.
  ComPtr<IUnknown> picture = PictureOfLongDIB({frame, count}, &block);
  if (!picture) Error = camera_status::kNoPicture;
  return picture;
}

}  // namespace tessoma
