#include "platform/gdiplus/jpeg_encoder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/parallel/batch.h"

namespace tessoma::gdiplus {
namespace {

int PixelFormatOf(MemoryBitmap::Layout layout) {
  switch (layout) {
    case MemoryBitmap::Layout::Bgr24: return TJPF_BGR;
    case MemoryBitmap::Layout::Rgbx32: return TJPF_RGBX;
    case MemoryBitmap::Layout::Bgrx32: break;
  }
  return TJPF_BGRX;
}

// One 4:2:0 MCU is 16 rows high: strips cut on that line share no block or chroma sample.
constexpr int kMcuSide = 16;
// Below this many pixels a second thread costs more than it saves.
constexpr std::int64_t kParallelPixels = 256 * 1024;

// One strip's output, in a buffer the strip store owns.
struct Piece {
  unsigned char* data = nullptr;
  unsigned long size = 0;
  int rc = -1;
};

// Output buffers kept from one frame to the next, so steady snapshots write into pages that
// are already mapped.
struct StripStore {
  std::mutex lock;
  std::vector<TjBuffer> buffers;
  std::vector<unsigned long> capacity;
};

int EncodeRows(const MemoryBitmap& bitmap, int y0, int rows, int quality, Piece* piece) {
  // One compressor per thread, kept: its memory stays in that thread's arena.
  thread_local TjHandle compressor = TjHandle::Adopt(tjInitCompress());
  if (!compressor) return -1;
  const int height = bitmap.Height();
  // Bottom-up memory holds the strip's last row first.
  const std::size_t memoryRow = bitmap.BottomUp() ? static_cast<std::size_t>(height - y0 - rows) : static_cast<std::size_t>(y0);
  unsigned char* data = piece->data;
  const int flags = TJFLAG_NOREALLOC | (bitmap.BottomUp() ? TJFLAG_BOTTOMUP : 0);
  return tjCompress2(compressor.get(), bitmap.Pixels() + memoryRow * bitmap.Pitch(), bitmap.Width(),
                     static_cast<int>(bitmap.Pitch()), rows, PixelFormatOf(bitmap.PixelLayout()), &data,
                     &piece->size, TJSAMP_420, quality, flags);
}

// Where one piece's scan data starts (after its SOS segment) and where its SOS and SOF0
// markers are; false for anything but a single baseline scan without restarts.
struct ScanLayout {
  std::size_t sof = 0, sos = 0, scan = 0;
};
bool Parse(const Piece& p, ScanLayout* l) {
  const unsigned char* b = p.data;
  const std::size_t n = p.size;
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8 || b[n - 2] != 0xFF || b[n - 1] != 0xD9) return false;
  bool haveSof = false;
  for (std::size_t pos = 2; pos + 4 <= n && b[pos] == 0xFF;) {
    const std::uint8_t m = b[pos + 1];
    const std::size_t len = (std::size_t{b[pos + 2]} << 8) | b[pos + 3];
    if (m == 0xDD || (m >= 0xC1 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)) return false;
    if (m == 0xC0) {
      l->sof = pos;
      haveSof = true;
    }
    if (m == 0xDA) {
      l->sos = pos;
      l->scan = pos + 2 + len;
      return haveSof && l->scan <= n - 2;
    }
    pos += 2 + len;
  }
  return false;
}

// The strips as one JPEG: the first strip's headers with the full height and a restart
// interval of one strip, then every strip's scan data, each after a restart marker.
bool Join(std::vector<Piece>& pieces, int height, unsigned interval, TjBuffer* out, unsigned long* size) {
  std::vector<ScanLayout> layouts(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (!Parse(pieces[i], &layouts[i])) return false;
  const ScanLayout& first = layouts[0];
  const unsigned char* head = pieces[0].data;
  // Same tables everywhere, or the scans cannot share one header (TurboJPEG's
  // environment switches can turn on per-image Huffman tables).
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const ScanLayout& l = layouts[i];
    const unsigned char* b = pieces[i].data;
    if (l.scan != first.scan || l.sof != first.sof) return false;
    const std::size_t heightAt = first.sof + 5;
    if (std::memcmp(b, head, heightAt) != 0 || std::memcmp(b + heightAt + 2, head + heightAt + 2, first.scan - heightAt - 2) != 0)
      return false;
  }
  constexpr std::size_t kDri = 6;
  std::size_t total = first.scan + kDri + 2;
  for (std::size_t i = 0; i < pieces.size(); ++i) total += pieces[i].size - 2 - layouts[i].scan + (i ? 2 : 0);
  if (total > static_cast<std::size_t>(INT_MAX)) return false;
  auto* joined = static_cast<unsigned char*>(tjAlloc(static_cast<int>(total)));
  if (!joined) return false;
  TjBuffer buffer = TjBuffer::Adopt(joined);
  unsigned char* w = joined;
  std::memcpy(w, head, first.sos);
  w[first.sof + 5] = static_cast<unsigned char>(height >> 8);
  w[first.sof + 6] = static_cast<unsigned char>(height & 0xFF);
  w += first.sos;
  const unsigned char dri[kDri] = {0xFF, 0xDD, 0x00, 0x04, static_cast<unsigned char>(interval >> 8),
                                   static_cast<unsigned char>(interval & 0xFF)};
  std::memcpy(w, dri, kDri);
  w += kDri;
  std::memcpy(w, head + first.sos, first.scan - first.sos);
  w += first.scan - first.sos;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i) {
      *w++ = 0xFF;
      *w++ = static_cast<unsigned char>(0xD0 + (i - 1) % 8);
    }
    const std::size_t bytes = pieces[i].size - 2 - layouts[i].scan;
    std::memcpy(w, pieces[i].data + layouts[i].scan, bytes);
    w += bytes;
  }
  *w++ = 0xFF;
  *w++ = 0xD9;
  *out = std::move(buffer);
  *size = static_cast<unsigned long>(total);
  return true;
}

// Large frames: strips of whole MCU rows on their own threads, joined; false when the
// frame is not worth it or the pieces cannot be joined, and the caller encodes in one pass.
bool EncodeInStrips(const MemoryBitmap& bitmap, int quality, TjBuffer* out, unsigned long* size) {
  const int width = bitmap.Width(), height = bitmap.Height();
  if (std::int64_t{width} * height < kParallelPixels) return false;
  const unsigned threads = static_cast<unsigned>(parallel::MaxParts());
  const int mcuRows = (height + kMcuSide - 1) / kMcuSide;
  const int stripRows = (mcuRows + static_cast<int>(threads) - 1) / static_cast<int>(threads) * kMcuSide;
  const int strips = (height + stripRows - 1) / stripRows;
  const unsigned interval = static_cast<unsigned>(stripRows / kMcuSide) * static_cast<unsigned>((width + kMcuSide - 1) / kMcuSide);
  if (strips < 2 || interval > 0xFFFF) return false;

  static StripStore store;
  std::lock_guard guard(store.lock);
  if (store.buffers.size() < static_cast<std::size_t>(strips)) {
    store.buffers.resize(static_cast<std::size_t>(strips));
    store.capacity.resize(static_cast<std::size_t>(strips), 0);
  }
  std::vector<Piece> pieces(static_cast<std::size_t>(strips));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const int rows = std::min(stripRows, height - static_cast<int>(i) * stripRows);
    const unsigned long bound = tjBufSize(width, rows, TJSAMP_420);
    if (bound == static_cast<unsigned long>(-1) || bound > static_cast<unsigned long>(INT_MAX)) return false;
    if (store.capacity[i] < bound) {
      store.buffers[i] = TjBuffer::Adopt(static_cast<unsigned char*>(tjAlloc(static_cast<int>(bound))));
      store.capacity[i] = store.buffers[i] ? bound : 0;
      if (!store.buffers[i]) return false;
    }
    pieces[i].data = store.buffers[i].get();
    pieces[i].size = store.capacity[i];
  }
  parallel::RunBatch(strips, [&](int i) {
    const int y0 = i * stripRows;
    pieces[i].rc = EncodeRows(bitmap, y0, std::min(stripRows, height - y0), quality, &pieces[i]);
  });
  for (const Piece& p : pieces)
    if (p.rc != 0) return false;
  return Join(pieces, height, interval, out, size);
}

}  // namespace

GpStatus EncodeJpeg(const MemoryBitmap& bitmap, int quality, TjBuffer* out, unsigned long* size) {
  if (bitmap.Width() > kMaxJpegSide || bitmap.Height() > kMaxJpegSide) return Gdiplus::ValueOverflow;
  if (bitmap.Pitch() > static_cast<std::size_t>(INT_MAX)) return Gdiplus::ValueOverflow;
  quality = std::clamp(quality, 1, 100);
  if (EncodeInStrips(bitmap, quality, out, size)) return Gdiplus::Ok;
  TjHandle compressor = TjHandle::Adopt(tjInitCompress());
  if (!compressor) return Gdiplus::OutOfMemory;
  unsigned char* data = nullptr;
  unsigned long length = 0;
  int flags = bitmap.BottomUp() ? TJFLAG_BOTTOMUP : 0;
  int rc = tjCompress2(compressor.get(), bitmap.Pixels(), bitmap.Width(), static_cast<int>(bitmap.Pitch()),
                       bitmap.Height(), PixelFormatOf(bitmap.PixelLayout()), &data, &length, TJSAMP_420, quality,
                       flags);
  TjBuffer buffer = TjBuffer::Adopt(data);
  if (rc != 0) return Gdiplus::GenericError;
  *out = std::move(buffer);
  *size = length;
  return Gdiplus::Ok;
}

}  // namespace tessoma::gdiplus
