// A graph as Graphviz DOT: each filter a record with its input pins on the left, its name
// and factory in the middle and its output pins on the right, each link an edge from pin to
// pin labelled with its agreed format.
#pragma once
#include <string>

#include "platform/dshow.h"

namespace tessoma {

// Raises the failure of any read of the graph.
std::u16string ExportGraphDot(IMediaControl* graph);

}  // namespace tessoma
