// A graph as a gst-launch-1.0 line, and such a line as a new graph. The line names every
// element (name=...), gives its changed settings, and writes each link between named pads,
// so gst-launch-1.0 builds the same elements joined the same way.
#pragma once
#include <string>

#include "platform/com.h"
#include "platform/dshow.h"

namespace tessoma {

// The line for the graph's filters and links. With Standalone, elements that exist only
// inside this program (the video renderer) are written as the element a plain
// gst-launch-1.0 has in their place; without it, the line rebuilds this very graph here.
// Raises the failure of any read of the graph.
std::u16string ExportLaunchLine(IMediaControl* graph, bool Standalone = false);

// A new graph manager with the line's elements as filters (named as the line names them)
// and its links made directly. A line GStreamer's parser refuses, a setting a filter
// refuses, or a link the graph refuses raises 0x80040000 with the reason.
ComPtr<IMediaControl> ImportLaunchLine(const std::u16string& Line);

// The name a launch line can refer to: letters, digits, "_" and "-" kept, anything else
// "_". Used for the name= of each element.
std::u16string LaunchIdentifier(const std::u16string& name);

}  // namespace tessoma
