// Texts for the graph's own failure codes.
#include <cstdio>

#include "platform/com/error.h"
#include "platform/com/text.h"
#include "platform/dshow/graph_text.h"

namespace tessoma {

namespace {

// Returns a literal that lives as long as the program, or null for a code not listed, which sends
// GraphResultText on to the standard description. A text here wins where both know the code.
const char16_t* OwnText(HRESULT hr) {
  switch (hr) {
    case VFW_E_NO_ACCEPTABLE_TYPES: return u"The pins have no format in common.";
    case VFW_E_ALREADY_CONNECTED: return u"A pin is already connected.";
    case VFW_E_INVALID_DIRECTION: return u"A link runs from an output pin to an input pin.";
    case VFW_E_CANNOT_CONNECT: return u"The pins cannot be connected.";
    case VFW_E_NOT_IN_GRAPH: return u"The filter is not in this graph.";
    case VFW_E_NOT_CONNECTED: return u"The pin is not connected.";
    case VFW_E_NOT_FOUND: return u"No such filter or pin.";
    case VFW_E_CANNOT_RENDER: return u"No chain of filters renders this pin.";
    case VFW_E_DUPLICATE_NAME: return u"The name is taken in this graph.";
    case VFW_E_WRONG_STATE: return u"The graph is not in a state for this.";
    case VFW_E_INVALID_FILE_FORMAT: return u"The file is no graph of this program.";
    case VFW_E_INVALID_FILE_VERSION: return u"The graph file is of another version.";
    default: return nullptr;
  }
}

}  // namespace

std::u16string GraphResultText(HRESULT hr) {
  char code[16];
  // The cast keeps the bits of a negative HRESULT: -2147467259 prints as 0x80004005, ten
  // characters and a terminating zero, which fit the 16 bytes.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  std::u16string text = OwnText(hr) ? std::u16string(OwnText(hr)) : StandardErrorDescription(hr);
  // A code without any text is shown as the bare number, so the result is never empty.
  return text.empty() ? FromUtf8(code) : text + u" (" + FromUtf8(code) + u")";
}

}  // namespace tessoma
