/*
 * Lists the frame sizes in a pin's video caps and pins the device to one of them. The choice is
 * enforced by a capsfilter placed inside the device's bin, between the element pad and the ghost
 * pad that shows it outside, so the graph's own filters and links are untouched. The filter is
 * found again by name, so a second call changes its caps instead of adding another.
 */
#include "platform/dshow/capture_size.h"

#include <gst/gst.h>

#include <algorithm>

#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/offered_caps.h"
#include "platform/dshow/gstreamer/pin.h"
#include "platform/gst/handle.h"

namespace tessoma {

namespace {

constexpr char kSizeFilterName[] = "capture-size";

bool IsVideo(const GstStructure* s) {
  const char* name = gst_structure_get_name(s);
  return g_str_has_prefix(name, "video/") || g_str_has_prefix(name, "image/");
}

// The ghost pin of a device's bin and the element pad it stands for.
struct GhostOfBin {
  GstBin* bin = nullptr;
  GstGhostPad* ghost = nullptr;
};
// Gives an empty result unless the filter is a bin and the pin's pad is a ghost pad; callers test
// `bin` for null. The pointers carry no reference, so they are good only while the pin's filter
// lives.
GhostOfBin GhostOf(dshow::Pin& pin) {
  GstElement* element = pin.Owner().Element();
  GstPad* pad = pin.Pad();
  if (!GST_IS_BIN(element) || !pad || !GST_IS_GHOST_PAD(pad)) return {};
  return {GST_BIN(element), GST_GHOST_PAD(pad)};
}

}  // namespace

std::vector<CaptureFrameSize> GetCaptureFrameSizes(IPin* ipin) {
  std::vector<CaptureFrameSize> sizes;
  ComPtr<dshow::Pin> pin = dshow::Pin::From(ipin);
  if (!pin || pin->Direction() != PINDIR_OUTPUT) return sizes;
  gst::Caps caps = dshow::OfferedCaps(*pin);
  if (!caps || gst_caps_is_any(caps.get())) return sizes;
  for (guint i = 0; i < gst_caps_get_size(caps.get()); ++i) {
    const GstStructure* s = gst_caps_get_structure(caps.get(), i);
    if (!IsVideo(s)) continue;
    for (dshow::IntExtent w : dshow::IntExtentsOf(gst_structure_get_value(s, "width")))
      for (dshow::IntExtent h : dshow::IntExtentsOf(gst_structure_get_value(s, "height"))) {
        // Both widths come before both heights here, unlike CaptureFormat, which takes the two
        // minimums first.
        const CaptureFrameSize size{w.min, w.max, h.min, h.max};
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
      }
  }
  return sizes;
}

HRESULT SetCaptureFrameSize(IPin* ipin, std::int32_t width, std::int32_t height) {
  ComPtr<dshow::Pin> pin = dshow::Pin::From(ipin);
  if (!pin) return E_POINTER;
  if (pin->IsLinked()) return VFW_E_ALREADY_CONNECTED;
  const std::vector<CaptureFrameSize> offered = GetCaptureFrameSizes(ipin);
  // Ranges count: 800 x 600 passes where widths run 160 to 1920 and heights 120 to 1080. An input
  // pin ends here too, because its list is empty.
  if (std::none_of(offered.begin(), offered.end(), [&](const CaptureFrameSize& s) { return s.Holds(width, height); }))
    return VFW_E_INVALIDMEDIATYPE;
  GhostOfBin where = GhostOf(*pin);
  if (!where.bin) return E_NOTIMPL;

  // Every format the pin offers, at this size only.
  gst::Caps offeredCaps = dshow::OfferedCaps(*pin);
  gst::Caps wanted = gst::Caps::Adopt(gst_caps_new_empty());
  for (guint i = 0; i < gst_caps_get_size(offeredCaps.get()); ++i) {
    const GstStructure* s = gst_caps_get_structure(offeredCaps.get(), i);
    if (!IsVideo(s)) continue;
    // Only the media type and the size are fixed. Pixel format and frame rate are left out, so the
    // rest of the graph can still negotiate them.
    gst_caps_append_structure(wanted.get(), gst_structure_new(gst_structure_get_name(s), "width", G_TYPE_INT, width,
                                                              "height", G_TYPE_INT, height, nullptr));
  }

  gst::Element filter = gst::Element::Adopt(gst_bin_get_by_name(where.bin, kSizeFilterName));
  if (!filter) {
    filter = gst::Element::Ref(gst_element_factory_make("capsfilter", kSizeFilterName));
    if (!filter) return E_FAIL;
    gst::Pad target = gst::Pad::Adopt(gst_ghost_pad_get_target(where.ghost));
    if (!target) return E_FAIL;
    gst_bin_add(where.bin, filter.get());
    gst::Pad sink = gst::Pad::Adopt(gst_element_get_static_pad(filter.get(), "sink"));
    gst::Pad src = gst::Pad::Adopt(gst_element_get_static_pad(filter.get(), "src"));
    // The ghost pad must let go of the element's pad first, since a pad holds one link at a time
    // and this one is needed for the capsfilter's sink.
    gst_ghost_pad_set_target(where.ghost, nullptr);
    if (gst_pad_link(target.get(), sink.get()) != GST_PAD_LINK_OK || !gst_ghost_pad_set_target(where.ghost, src.get())) {
      // Undoes the insertion in reverse, so the ghost pad stands for the element's own pad again
      // and the pin stays usable.
      gst_pad_unlink(target.get(), sink.get());
      gst_bin_remove(where.bin, filter.get());
      gst_ghost_pad_set_target(where.ghost, target.get());
      return E_FAIL;
    }
    // An element added to a bin that has already left the NULL state does not follow by itself and
    // would block the data.
    gst_element_sync_state_with_parent(filter.get());
  }
  g_object_set(filter.get(), "caps", wanted.get(), nullptr);
  return S_OK;
}

}  // namespace tessoma
