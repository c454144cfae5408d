// An element's GObject properties as rows of text, and setting one from text as a launch
// line does. User-interface thread (the element's state is read as it is now).
#pragma once
#include <gst/gst.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ole/property_page.h"

namespace tessoma::dshow {

// The readable properties, in the order the element's class lists them, without "name" and
// "parent" (the graph names its filters and holds them). A row is editable when the
// property is writable, not construct-only, has a text form, and may change in the state
// the element is in or on its way to.
std::vector<PropertyPageRow> ElementPropertyRows(GstElement* element);

// Sets the property from text; why not when the element refuses it: no such property, one
// that cannot change (now), or text that is no value of the property or out of its range.
// The element is left as it was then.
std::optional<std::u16string> SetElementProperty(GstElement* element, std::string_view name, std::u16string_view text);

}  // namespace tessoma::dshow
