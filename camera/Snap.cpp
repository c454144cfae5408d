// clsCamera::Snap: the frame the preview currently shows, as a picture object.
#include <chrono>

#include "camera/RaiseGraphFailure.h"
#include "camera/clsCamera.h"

namespace tessoma {

namespace {
// A camera that never reaches the paused state must not hang the window.
constexpr std::chrono::milliseconds kPauseWaitLimit{5000};
}  // namespace

ComPtr<IUnknown> clsCamera::Snap() {
  if (!objGraph) {
    Error = 200;
    return nullptr;
  }
  RaiseIfGraphFailed(objGraph->Pause(), objGraph.get());

  const auto deadline = std::chrono::steady_clock::now() + kPauseWaitLimit;
  for (;;) {
    OAFilterState state = -1;
    HRESULT hr = objGraph->GetState(10, &state);
    if (hr == E_FAIL || (state != State_Paused && std::chrono::steady_clock::now() >= deadline)) {
      Error = 300;  // the graph stays paused
      return nullptr;
    }
    RaiseIfGraphFailed(hr, objGraph.get());
    if (state == State_Paused) break;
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
