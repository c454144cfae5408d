// clsCamera::Snap: the frame the preview currently shows, as a picture object.
#include <algorithm>
#include <cstring>
#include <memory>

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
  std::unique_ptr<std::int32_t[]> frame = std::make_unique_for_overwrite<std::int32_t[]>(count);

  RaiseIfGraphFailed(objBasicVideo->GetCurrentImage(&bytes, frame.get()), objGraph.get());
  const std::size_t written = std::min(static_cast<std::size_t>(std::max(bytes, 0)), count * sizeof(std::int32_t));
  std::memset(reinterpret_cast<std::uint8_t*>(frame.get()) + written, 0, count * sizeof(std::int32_t) - written);
  RaiseIfGraphFailed(objGraph->Run(), objGraph.get());

  ComPtr<IUnknown> picture = LongDIB2Picture({frame.get(), count});
  if (!picture) Error = camera_status::kNoPicture;
  return picture;
}

}  // namespace tessoma
