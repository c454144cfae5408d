// clsCamera::Snap: the frame the preview currently shows, as a picture object.
#include "camera/RaiseGraphFailure.h"
#include "camera/WaitForState.h"
#include "camera/clsCamera.h"

namespace tessoma {

ComPtr<IUnknown> clsCamera::Snap() {
  if (!objGraph) {
    Error = 200;
    return nullptr;
  }
  RaiseIfGraphFailed(objGraph->Pause(), objGraph.get());

  if (WaitForState(objGraph.get(), 10, State_Paused) == WaitResult::Failed) {
    Error = 300;  // the graph stays paused
    return nullptr;
  }
  Error = 0;

  std::int32_t W = 0, H = 0;
  RaiseIfGraphFailed(RequireObject(objBasicVideo)->get_VideoWidth(&W), objGraph.get());
  RaiseIfGraphFailed(objBasicVideo->get_VideoHeight(&H), objGraph.get());

  std::int32_t words = 0, bytes = 0;
  if (__builtin_mul_overflow(W, H, &words) || __builtin_add_overflow(words, 40, &words)) Raise(err::kOverflow);
  if (__builtin_mul_overflow(words, 4, &bytes)) Raise(err::kOverflow);
  if (words <= 0) Raise(err::kSubscriptOutOfRange);  // no array of that size
  std::vector<std::int32_t> frame(static_cast<std::size_t>(words), 0);

  RaiseIfGraphFailed(objBasicVideo->GetCurrentImage(&bytes, frame.data()), objGraph.get());
  RaiseIfGraphFailed(objGraph->Run(), objGraph.get());

  ComPtr<IUnknown> picture = LongDIB2Picture(frame);
  if (!picture) Error = 600;
  return picture;
}

}  // namespace tessoma
