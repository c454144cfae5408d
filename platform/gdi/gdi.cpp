// The GDI calls over one process-wide handle table.
#include "platform/gdi.h"

#include <cstring>
#include <mutex>
#include <variant>

#include "platform/gdi/dib_access.h"
#include "platform/gdi/dib_surface.h"
#include "platform/gdi/handle_table.h"

namespace tessoma {
namespace gdi {
namespace {

struct MemoryDc {
  HBITMAP bitmap = 0;  // always some bitmap: the stock one when nothing else is selected
};

struct Bitmap {
  std::shared_ptr<DibSurface> surface;
  HDC selectedInto = 0;     // stock bitmaps are never marked, they may be in any number
  bool stock = false;
  bool deletePending = false;  // deleted by its owner while selected; goes when it leaves
};

using Object = std::variant<MemoryDc, Bitmap>;

class GdiState final {
 public:
  std::mutex mutex;

  MemoryDc* FindDc(HDC h) {
    Object* o = table_.Find(h);
    return o ? std::get_if<MemoryDc>(o) : nullptr;
  }
  // Bitmaps waiting for deletion are gone as far as callers are concerned.
  Bitmap* FindBitmap(HGDIOBJ h) {
    Object* o = table_.Find(h);
    Bitmap* b = o ? std::get_if<Bitmap>(o) : nullptr;
    return b && !b->deletePending ? b : nullptr;
  }
  HGDIOBJ Insert(Object o) { return table_.Insert(std::move(o)); }

  // The bitmap leaves the context it was in; a pending deletion happens now. The caller
  // keeps the surface alive past the lock, so memory is not returned under it.
  void Unselect(HBITMAP h, std::shared_ptr<DibSurface>* doomed) {
    Object* o = table_.Find(h);
    Bitmap* b = o ? std::get_if<Bitmap>(o) : nullptr;
    if (!b || b->stock) return;
    b->selectedInto = 0;
    if (b->deletePending) Erase(h, doomed);
  }
  void Erase(HGDIOBJ h, std::shared_ptr<DibSurface>* doomed) {
    if (Bitmap* b = std::get_if<Bitmap>(table_.Find(h))) *doomed = std::move(b->surface);
    table_.Erase(h);
  }

  HBITMAP StockBitmap() {
    if (stock_ == 0) {
      auto surface = DibSurface::CreateMonochrome1x1();
      if (surface) stock_ = table_.Insert(Bitmap{std::move(surface), 0, true, false});
    }
    return stock_;
  }

  std::size_t Count() const { return table_.Size() - (stock_ != 0 ? 1 : 0); }

 private:
  HandleTable<Object> table_;
  HBITMAP stock_ = 0;
};

// Never destroyed: pictures released by other static objects at exit still find it.
GdiState& State() {
  static GdiState* state = new GdiState;
  return *state;
}

}  // namespace

std::shared_ptr<const DibSurface> GetBitmapSurface(HBITMAP hbm) {
  GdiState& s = State();
  std::lock_guard lock(s.mutex);
  Bitmap* b = s.FindBitmap(hbm);
  return b ? b->surface : nullptr;
}

bool DeleteBitmapWhenUnselected(HBITMAP hbm) {
  std::shared_ptr<DibSurface> doomed;
  GdiState& s = State();
  std::lock_guard lock(s.mutex);
  Bitmap* b = s.FindBitmap(hbm);
  if (!b) return false;
  if (b->stock) return true;
  if (b->selectedInto != 0) {
    b->deletePending = true;
  } else {
    s.Erase(hbm, &doomed);
  }
  return true;
}

}  // namespace gdi

using gdi::Bitmap;
using gdi::DibSurface;
using gdi::MemoryDc;
using gdi::State;

HDC CreateCompatibleDC(HDC hdc) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (hdc != 0 && !s.FindDc(hdc)) return 0;
  HBITMAP stock = s.StockBitmap();
  if (stock == 0) return 0;
  return s.Insert(MemoryDc{stock});
}

namespace {

// Palette indexes need the context whose palette they index.
bool ContextServes(HDC hdc, std::uint32_t usage) {
  if (usage != DIB_PAL_COLORS) return true;
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.FindDc(hdc) != nullptr;
}

// The surface as a new bitmap in the table; 0 when the table is full.
HBITMAP InsertSection(std::shared_ptr<DibSurface> surface, void** ppvBits) {
  void* bits = surface->Bits();
  HBITMAP h;
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    h = s.Insert(Bitmap{std::move(surface), 0, false, false});
  }
  if (h != 0 && ppvBits) *ppvBits = bits;
  return h;
}

}  // namespace

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, std::uint32_t usage, void** ppvBits, HANDLE32 hSection,
                         std::uint32_t offset) {
  if (ppvBits) *ppvBits = nullptr;
  if (hSection != 0 || !ContextServes(hdc, usage)) return 0;
  std::shared_ptr<DibSurface> surface = DibSurface::Create(pbmi, usage);
  return surface ? InsertSection(std::move(surface), ppvBits) : 0;
}

HBITMAP CreateDIBSectionFromBlock(HDC hdc, const BITMAPINFO* pbmi, std::uint32_t usage,
                                  UniqueMalloc<std::uint8_t>* block, std::size_t blockBytes, std::size_t pixelOffset,
                                  void** ppvBits) {
  if (ppvBits) *ppvBits = nullptr;
  if (!ContextServes(hdc, usage)) return 0;
  std::unique_ptr<DibSurface> taken = DibSurface::Adopt(pbmi, usage, block, blockBytes, pixelOffset);
  if (!taken) return 0;
  std::shared_ptr<DibSurface> surface = std::move(taken);
  HBITMAP h = InsertSection(surface, ppvBits);
  // A full table: the memory goes back to the caller as it came.
  if (h == 0) *block = surface->TakeBlock();
  return h;
}

BOOL GdiFlush() { return 1; }

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  std::shared_ptr<DibSurface> doomed;
  auto& s = State();
  std::lock_guard lock(s.mutex);
  MemoryDc* dc = s.FindDc(hdc);
  Bitmap* b = s.FindBitmap(h);
  if (!dc || !b) return 0;
  if (dc->bitmap == h) return h;
  if (!b->stock && b->selectedInto != 0) return 0;
  HBITMAP previous = dc->bitmap;
  if (!b->stock) b->selectedInto = hdc;
  dc->bitmap = h;
  s.Unselect(previous, &doomed);
  return previous;
}

HGDIOBJ GetCurrentObject(HDC hdc, std::uint32_t type) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  MemoryDc* dc = s.FindDc(hdc);
  return dc && type == OBJ_BITMAP ? dc->bitmap : 0;
}

BOOL DeleteDC(HDC hdc) {
  std::shared_ptr<DibSurface> doomed;
  auto& s = State();
  std::lock_guard lock(s.mutex);
  MemoryDc* dc = s.FindDc(hdc);
  if (!dc) return 0;
  s.Unselect(dc->bitmap, &doomed);
  s.Erase(hdc, &doomed);
  return 1;
}

BOOL DeleteObject(HGDIOBJ h) {
  std::shared_ptr<DibSurface> doomed;
  auto& s = State();
  std::lock_guard lock(s.mutex);
  Bitmap* b = s.FindBitmap(h);
  if (!b) return 0;
  if (b->stock) return 1;
  if (b->selectedInto != 0) return 0;
  s.Erase(h, &doomed);
  return 1;
}

std::uint32_t GetObjectType(HGDIOBJ h) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.FindDc(h)) return OBJ_MEMDC;
  if (s.FindBitmap(h)) return OBJ_BITMAP;
  return 0;
}

std::int32_t GetObject(HGDIOBJ h, std::int32_t cb, void* pv) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  Bitmap* b = s.FindBitmap(h);
  if (!b) return 0;
  const DibSurface& surface = *b->surface;
  const bool dibSection = !b->stock;
  const std::int32_t full = dibSection ? sizeof(DIBSECTION) : sizeof(BITMAP);
  if (pv == nullptr) return full;
  if (cb < static_cast<std::int32_t>(sizeof(BITMAP))) return 0;

  BITMAP bm{};
  bm.bmWidth = surface.Width();
  bm.bmHeight = surface.Height();
  // The stock bitmap is a device bitmap: rows of whole 16-bit words, no pixel pointer.
  bm.bmWidthBytes = dibSection ? static_cast<std::int32_t>(surface.Stride())
                               : (surface.Width() * surface.BitCount() + 15) / 16 * 2;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = surface.BitCount();
  bm.bmBits = dibSection ? const_cast<std::uint8_t*>(surface.Bits()) : nullptr;
  if (!dibSection || cb < full) {
    std::memcpy(pv, &bm, sizeof bm);
    return sizeof(BITMAP);
  }
  DIBSECTION ds{};
  ds.dsBm = bm;
  ds.dsBmih = surface.Header();
  if (surface.Compression() == BI_BITFIELDS)
    for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = surface.Masks()[i];
  std::memcpy(pv, &ds, sizeof ds);
  return sizeof(DIBSECTION);
}

std::size_t GdiHandleCountForTesting() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.Count();
}

}  // namespace tessoma
