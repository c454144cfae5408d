// Reads the camera object's private fields in tests.
#pragma once
#include "camera/clsCamera.h"

namespace tessoma {

// Opens the camera object's private state to tests and holds none of its own: each function works
// straight on the clsCamera it is given. The references it hands out point into that camera, so
// they show later changes and last only as long as it does, while the aspect and the two handles
// are copies taken at the call.
struct clsCameraTestAccess {
  // udtCall is dereferenced here, so it must point to a record.
  static const udtCallRecord& Call(const clsCamera& c) { return *c.udtCall; }
  static const ComPtr<IFilterInfo>& CaptureFilter(const clsCamera& c) { return c.objCaptureFilter; }
  static const ComPtr<IPinInfo>& CapturePin(const clsCamera& c) { return c.objCapturePin; }
  // The one accessor that gives write access: a test can replace or clear the camera's filter
  // through it.
  static ComPtr<IFilterInfo>& CaptureFilterRef(clsCamera& c) { return c.objCaptureFilter; }
  static const ComPtr<IMediaControl>& Graph(const clsCamera& c) { return c.objGraph; }
  static const ComPtr<IGraphBuilder>& GraphBuilder(const clsCamera& c) { return c.objGraphBuilder; }
  static const ComPtr<IBasicVideo2>& BasicVideo(const clsCamera& c) { return c.objBasicVideo; }
  static const ComPtr<IVideoWindow>& VideoWindow(const clsCamera& c) { return c.objVideoWindow; }
  static double Aspect(const clsCamera& c) { return c.dblAspect; }
  static std::uint32_t MemDC(const clsCamera& c) { return c.hMemDC; }
  static std::uint32_t OldBitmap(const clsCamera& c) { return c.hOldBitmap; }
  static const std::u16string& LastFileName(const clsCamera& c) { return c.strLastFileName; }
  static std::int16_t BuildFilterChain(clsCamera& c, ComPtr<IMediaControl> graph, std::u16string filters,
                                       std::u16string connections) {
    return c.BuildFilterChain(std::move(graph), std::move(filters), std::move(connections));
  }
};

}  // namespace tessoma
