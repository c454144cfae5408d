// The settings of an element worth keeping or writing out: settable after construction, not
// at their default, and writable as text (object references and pointers are not).
// User-interface thread.
#pragma once
#include <gst/gst.h>

#include <string>
#include <utility>
#include <vector>

namespace tessoma::dshow {

// Property name and serialized value, in the order the element's class lists them.
std::vector<std::pair<std::string, std::string>> ChangedProperties(GstElement* element);

}  // namespace tessoma::dshow
