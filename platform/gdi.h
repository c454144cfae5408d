// The platform's GDI: memory device contexts, DIB sections and the 32-bit handle table
// behind them. Any thread; the table is shared by the whole process.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gdi/types.h"
#include "platform/handle/posix.h"

namespace tessoma {

// A memory device context with the stock 1x1 monochrome bitmap selected into it. hdc 0 means
// compatible with the screen; any other value must be a live device context. 0 on failure.
[[nodiscard]] HDC CreateCompatibleDC(HDC hdc);

// A bitmap whose pixels the caller writes directly through *ppvBits (zeroed, DWORD-aligned
// rows, bottom-up unless biHeight is negative). Depths 1, 4, 8, 16, 24, 32; BI_RGB, and
// BI_BITFIELDS at 16 and 32 with the masks after a 40-byte header. DIB_PAL_COLORS reads the
// table as 16-bit indexes into the default palette (hdc must then be a device context).
// No file mappings: hSection must be 0. Sizes past kMaxDibSectionBytes, and any header that
// does not describe a bitmap, give 0 and *ppvBits null.
[[nodiscard]] HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, std::uint32_t usage, void** ppvBits,
                                       HANDLE32 hSection, std::uint32_t offset);

// CreateDIBSection over pixels the caller has written already and lets go of: on success the
// section owns *block (blockBytes of malloc'd memory, the pixels at pixelOffset, a multiple
// of 4) and *block is empty; the pixels are not copied and not zeroed. On failure (0) *block
// is left with the caller. For a caller whose block no one else can reach: from here on it
// is the section's memory only.
[[nodiscard]] HBITMAP CreateDIBSectionFromBlock(HDC hdc, const BITMAPINFO* pbmi, std::uint32_t usage,
                                                UniqueMalloc<std::uint8_t>* block, std::size_t blockBytes,
                                                std::size_t pixelOffset, void** ppvBits);

// Drawing is never batched here, so there is nothing to flush; kept for callers' order.
BOOL GdiFlush();

// Selects a bitmap into a memory device context and returns the bitmap it replaces, or 0
// when either handle is invalid or the bitmap is selected into another context.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);

// The object of the kind (OBJ_BITMAP) currently selected into hdc, or 0.
[[nodiscard]] HGDIOBJ GetCurrentObject(HDC hdc, std::uint32_t type);

// Deletes a memory device context; its bitmap stays alive and may be selected elsewhere.
BOOL DeleteDC(HDC hdc);

// Deletes a bitmap. A bitmap still selected into a device context is not deleted (FALSE).
// Stock objects are never deleted, and report TRUE. Device contexts go through DeleteDC.
BOOL DeleteObject(HGDIOBJ h);

// OBJ_BITMAP, OBJ_MEMDC or 0 for a handle that is no live object.
[[nodiscard]] std::uint32_t GetObjectType(HGDIOBJ h);

// Describes a bitmap: a DIBSECTION when cb allows one and the bitmap is a DIB section, else
// a BITMAP. With pv null, the size that would be written. 0 for an invalid handle or a
// buffer too small for a BITMAP.
std::int32_t GetObject(HGDIOBJ h, std::int32_t cb, void* pv);

// The largest pixel memory one DIB section may have.
inline constexpr std::size_t kMaxDibSectionBytes = std::size_t{1} << 30;

// Live device contexts and bitmaps, stock objects not counted.
[[nodiscard]] std::size_t GdiHandleCountForTesting();

}  // namespace tessoma
