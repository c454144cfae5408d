// The settings of an element worth writing out: those a graph file keeps
// (GraphArchive::KeepsProperty) that are not at their default.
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
