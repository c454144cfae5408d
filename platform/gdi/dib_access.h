// What the picture and GDI+ services need of a bitmap beyond the public GDI calls.
// Any thread.
#pragma once
#include <memory>

#include "platform/gdi/dib_surface.h"
#include "platform/gdi/types.h"

namespace tessoma::gdi {

// The bitmap's pixels and format, kept alive while held; null for a handle that names no
// live bitmap.
[[nodiscard]] std::shared_ptr<const DibSurface> GetBitmapSurface(HBITMAP hbm);

// Deletes the bitmap now or, when it is still selected into a device context, as soon as it
// leaves that context (deselected or the context deleted). From this call on the handle
// names no bitmap. False when it names none already.
bool DeleteBitmapWhenUnselected(HBITMAP hbm);

}  // namespace tessoma::gdi
