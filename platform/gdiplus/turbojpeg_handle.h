// Handle traits for TurboJPEG's C objects, in the one handle template. Same thread rules as
// the object held.
#pragma once
#include <turbojpeg.h>

#include "platform/handle/handle.h"

namespace tessoma::gdiplus {

struct TjHandleTraits {
  using Type = tjhandle;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { tjDestroy(h); }
};
using TjHandle = Handle<TjHandleTraits>;

// Buffers TurboJPEG allocates go back through tjFree.
struct TjBufferTraits : PointerTraits<unsigned char> {
  static void Close(unsigned char* p) { tjFree(p); }
};
using TjBuffer = Handle<TjBufferTraits>;

}  // namespace tessoma::gdiplus
