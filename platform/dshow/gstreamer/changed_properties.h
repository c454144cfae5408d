// The settings of an element worth writing out: those a graph file keeps
// (GraphArchive::KeepsProperty) that differ from a new element of the same factory (from
// the property's default when none can be made).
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
