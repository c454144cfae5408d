// The renderer element "tessomavideorenderer", long name "Video Renderer": a bin with one
// input pin "Input" for raw video, whose VideoRenderer keeps the latest frame. Registered
// in GStreamer's registry, so Render creates it through its factory and it is listed among
// the registered filters like any other element. Any thread.
#pragma once
#include <gst/gst.h>

namespace tessoma::dshow {

inline constexpr char kRendererFactoryName[] = "tessomavideorenderer";
inline constexpr char kRendererLongName[] = "Video Renderer";
inline constexpr char kRendererInputName[] = "Input";

class VideoRenderer;

// Once per process, after gst_init.
void RegisterRendererElement();
// The renderer state of a renderer element; null for any other element.
VideoRenderer* RendererOf(GstElement* element);

}  // namespace tessoma::dshow
