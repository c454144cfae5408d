// Graph files: a graph kept in a compound file whose root storage holds the graph manager's
// own persisted stream.
#pragma once
#include <string>

#include "platform/com.h"
#include "platform/dshow.h"

namespace tessoma {

// A new graph manager holding the graph of the file; raises when it is no graph file.
ComPtr<IMediaControl> CreateGraphFromFile(const std::u16string& FileName);
// Writes Graph into a graph file, replacing a file of that name only once all is written;
// clears Graph's dirty state.
void SaveGraphToFile(IMediaControl* Graph, const std::u16string& FileName);

}  // namespace tessoma
