// clsCamera::SetLocalPreviewBoxTo: makes the graph's video window a child of the host window.
#include "camera/clsCamera.h"

namespace tessoma {

void clsCamera::SetLocalPreviewBoxTo(const OAHWND& PBhWnd, IVideoWindow* GraphVW, const std::int32_t& pWidth,
                                     const std::int32_t& pHeight) {
  // Every step is tried; one that fails is skipped and the next one runs.
  if (!GraphVW) return;
  (void)GraphVW->put_AutoShow(OAFALSE);
  (void)GraphVW->put_Visible(OAFALSE);
  (void)GraphVW->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
  (void)GraphVW->put_Owner(PBhWnd);
  (void)GraphVW->put_FullScreenMode(OAFALSE);
  (void)GraphVW->SetWindowPosition(0, 0, pWidth, pHeight);
  (void)GraphVW->put_Visible(OATRUE);
}

}  // namespace tessoma
