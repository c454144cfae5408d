// List controls of a graph-editing window filled with the registered filters and a graph's
// filters, and the registered filter chosen in such a list added to the graph. The lists are
// any objects answering Clear, AddItem, NewIndex, ListCount, ItemData and ListIndex by name
// (see LateBound.h). Failures end these quietly.
#pragma once
#include <string>

#include "discovery/udtCallRecord.h"
#include "platform/com.h"
#include "platform/dshow.h"

namespace tessoma {

void RefreshRegFilters(IUnknown* lstRegFilters, IMediaControl* graph);
void RefreshFilters(IUnknown* lstFilters, IMediaControl* graph);
// Adds the selected registered filter to graph; a file source is given a file, and a file
// sink without one a file, chosen in the file dialog (the last choice stays in lastFileName).
void AddRegFilterClick(IUnknown* lstRegFilters, IMediaControl* graph, std::u16string& lastFileName,
                       udtCallRecord& call);

}  // namespace tessoma
