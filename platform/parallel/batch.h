#pragma once
// Frame-sized work split into parts that run at once on a few threads kept for the life of
// the process, so a frame does not pay for starting them.
#include <functional>

namespace tessoma::parallel {

// The most parts worth running at once on this machine (1 when there is one core).
int MaxParts();

// job(i) for every i in [0, count), spread over the workers and the calling thread; returns
// when all have finished. Batches from different threads take turns; a job must not start a
// batch of its own.
void RunBatch(int count, const std::function<void(int)>& job);

}  // namespace tessoma::parallel
