/*
 * Turns GStreamer caps into the major type and subtype GUIDs a graph reports. MediaTypeOf looks
 * only at the first structure: its name picks the major type, and for raw formats the "format"
 * field picks the subtype. ConnectionCaps supplies such caps for a linked pad.
 */
#include "platform/dshow/gstreamer/media_type.h"

#include <gst/video/video.h>

#include <cstring>

#include "platform/dshow/uuids.h"

namespace tessoma::dshow {

namespace {

// {XXXXXXXX-0000-0010-8000-00AA00389B71}: the family of FOURCC and wave-format subtypes.
GUID FourccGuid(std::uint32_t code) {
  // Only Data1 differs within the family, so MEDIATYPE_Video serves as the pattern for audio codes
  // too.
  GUID g = MEDIATYPE_Video;
  g.Data1 = code;
  return g;
}

std::uint32_t Fourcc(const char* text) {
  // The first character lands in the lowest byte: "MJPG" becomes 0x47504A4D.
  return GST_MAKE_FOURCC(text[0], text[1], text[2], text[3]);
}

// The first value of a field that may still be a list of choices.
const char* FirstString(const GstStructure* s, const char* field) {
  const GValue* v = gst_structure_get_value(s, field);
  if (v && GST_VALUE_HOLDS_LIST(v) && gst_value_list_get_size(v) > 0) v = gst_value_list_get_value(v, 0);
  return v && G_VALUE_HOLDS_STRING(v) ? g_value_get_string(v) : nullptr;
}

GUID RawVideoSubtype(const char* format) {
  GstVideoFormat f = format ? gst_video_format_from_string(format) : GST_VIDEO_FORMAT_UNKNOWN;
  // RGB layouts have subtypes of their own; other formats fall through to their FOURCC, and those
  // without one end as MEDIASUBTYPE_None.
  switch (f) {
    case GST_VIDEO_FORMAT_BGRx: return MEDIASUBTYPE_RGB32;
    case GST_VIDEO_FORMAT_BGRA: return MEDIASUBTYPE_ARGB32;
    case GST_VIDEO_FORMAT_BGR: return MEDIASUBTYPE_RGB24;
    case GST_VIDEO_FORMAT_RGB16: return MEDIASUBTYPE_RGB565;
    case GST_VIDEO_FORMAT_RGB15: return MEDIASUBTYPE_RGB555;
    default: break;
  }
  std::uint32_t code = f != GST_VIDEO_FORMAT_UNKNOWN ? gst_video_format_to_fourcc(f) : 0;
  return code ? FourccGuid(code) : MEDIASUBTYPE_None;
}

GUID EncodedVideoSubtype(const char* name) {
  static constexpr struct {
    const char* caps;
    const char* fourcc;
  } kKnown[] = {{"image/jpeg", "MJPG"}, {"video/x-h264", "H264"}, {"video/x-h265", "HEVC"},
                {"video/x-vp8", "VP80"}, {"video/x-vp9", "VP90"}, {"video/x-av1", "AV01"}};
  for (auto& k : kKnown)
    if (std::strcmp(name, k.caps) == 0) return FourccGuid(Fourcc(k.fourcc));
  return MEDIASUBTYPE_None;
}

}  // namespace

MediaType MediaTypeOf(GstCaps* caps) {
  // Empty and ANY caps hold no structure, so they must be answered before the first one is
  // fetched.
  if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return {MEDIATYPE_Stream, MEDIASUBTYPE_None};
  const GstStructure* s = gst_caps_get_structure(caps, 0);
  const char* name = gst_structure_get_name(s);
  if (std::strcmp(name, "video/x-raw") == 0) return {MEDIATYPE_Video, RawVideoSubtype(FirstString(s, "format"))};
  if (g_str_has_prefix(name, "video/") || g_str_has_prefix(name, "image/"))
    return {MEDIATYPE_Video, EncodedVideoSubtype(name)};
  if (std::strcmp(name, "audio/x-raw") == 0) {
    const char* format = FirstString(s, "format");
    // Float sample formats start with F, as in "F32LE", which gives code 3; "S16LE" or an absent
    // format gives 1.
    const bool isFloat = format && format[0] == 'F';
    return {MEDIATYPE_Audio, FourccGuid(isFloat ? 3 : 1)};  // WAVE_FORMAT_IEEE_FLOAT, WAVE_FORMAT_PCM
  }
  if (g_str_has_prefix(name, "audio/")) return {MEDIATYPE_Audio, MEDIASUBTYPE_None};
  return {MEDIATYPE_Stream, MEDIASUBTYPE_None};
}

gst::Caps ConnectionCaps(GstPad* pad) {
  gst::Pad peer = gst::Pad::Adopt(gst_pad_get_peer(pad));
  if (!peer) return nullptr;
  if (gst::Caps current = gst::Caps::Adopt(gst_pad_get_current_caps(pad))) return current;
  gst::Caps mine = gst::Caps::Adopt(gst_pad_query_caps(pad, nullptr));
  // Nothing is negotiated yet: the peer is asked with this pad's caps as the filter, so the answer
  // holds what both ends accept.
  return gst::Caps::Adopt(gst_pad_query_caps(peer.get(), mine.get()));
}

}  // namespace tessoma::dshow
