// What the text forms of a graph (a launch line, a DOT drawing) need of its filters and
// pins beyond the automation objects: the element factory a filter is made of, its settings
// that differ from the factory's defaults, a pin's pad on that element, the format agreed
// on a link, and a launch line read back as elements and links. User-interface thread.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/dshow/interfaces.h"

namespace tessoma {

struct FilterSetting {
  std::u16string Name;
  std::u16string Value;  // in the serialized form a launch line takes
};

struct FilterDescription {
  // The element factory; for a device, the factory of the element the device made.
  std::u16string Factory;
  // A factory gst-launch-1.0 knows in its place when Factory exists only in this program
  // (the video renderer); Factory itself otherwise.
  std::u16string StandaloneFactory;
  std::vector<FilterSetting> Settings;  // settable, not at their default, without "name"
};

// E_INVALIDARG for a filter that is not one of this service's.
[[nodiscard]] HRESULT DescribeFilter(IBaseFilter* filter, FilterDescription* description);

// The pad of the filter's element that the pin stands for: a device's "Capture" is its
// element's source pad. Empty for an object that is no pin of this service.
[[nodiscard]] std::u16string PinPadName(IPin* pin);

// The format agreed on the pin's link as caps text; empty while none is agreed.
[[nodiscard]] std::u16string PinConnectionFormat(IPin* pin);

// Sets a setting from its serialized text; on refusal `why` says why.
[[nodiscard]] HRESULT ApplyFilterSetting(IBaseFilter* filter, std::u16string_view name, std::u16string_view value,
                                         std::u16string* why);

struct LaunchElement {
  std::u16string Name;     // as the line named it, or as GStreamer named it
  std::u16string Factory;
  std::vector<FilterSetting> Settings;
};

struct LaunchLink {
  std::size_t From = 0, To = 0;  // indices into the elements
  std::u16string FromPad, ToPad;
};

struct LaunchDescription {
  std::vector<LaunchElement> Elements;  // in the order the line makes them
  std::vector<LaunchLink> Links;
};

// Reads a gst-launch-1.0 line as GStreamer's own parser does, without running it. Fails
// with E_INVALIDARG and the parser's text in `why` for a line it refuses (unknown element,
// a link that cannot be made, bad syntax); bins in the line are refused, their children
// being no filters of one graph. A link to a pad that appears only while running (a
// demuxer's) is made by the running pipeline, so it is not among the links read here.
[[nodiscard]] HRESULT ParseLaunchLine(std::u16string_view line, LaunchDescription* description, std::u16string* why);

}  // namespace tessoma

namespace tessoma {

// The graph's reason for a failure code of its own ("The pins have no format in common.
// (0x80040207)"); other codes get the standard text, and every text ends in the code.
[[nodiscard]] std::u16string GraphResultText(HRESULT hr);

}  // namespace tessoma
