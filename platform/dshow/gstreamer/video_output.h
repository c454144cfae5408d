// Where renderers draw: the process-wide off-screen switch (SetVideoRenderingOffscreen in
// platform/dshow.h) and the choice of the sink that draws into the video window. Both are
// read when a renderer is made. Any thread.
#pragma once
#include <string>

namespace tessoma::dshow {

class NativeVideoWindow;

[[nodiscard]] bool RenderingOffscreen();

// The element factory that draws into the window: glimagesink where the X server renders
// through a GPU, else ximagesink (fed at the window's size, since it does not scale). Empty
// when no usable sink is installed.
[[nodiscard]] std::string ChooseWindowSink(const NativeVideoWindow& window);

// Test seam: this factory from now on, whatever the display offers; empty restores the choice.
void OverrideWindowSink(std::string factory);

}  // namespace tessoma::dshow
