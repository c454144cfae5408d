// The graph subcommands share one group; running a graph lives in a file of its own.
#pragma once
#include <CLI/CLI.hpp>

#include <string>

#include "platform/dshow.h"

namespace tessoma::cli {

// Graph files read and written as the graph tools do, a failure naming the path.
ComPtr<IMediaControl> LoadGraph(const std::string& path);
void SaveGraph(IMediaControl* graph, const std::string& path);

// Adds "run" to the graph group.
void AddGraphRun(CLI::App& graph, int* status);

}  // namespace tessoma::cli
