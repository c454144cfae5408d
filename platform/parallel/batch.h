#pragma once
// Frame-sized work split into parts that run at once on a few threads kept for the life of
// the process, so a frame does not pay for starting them.
#include <cstddef>
#include <functional>

namespace tessoma::parallel {

// The most parts worth running at once for this process: the CPUs it may run on, at most
// 8 (1 when there is one).
int MaxParts();

// job(i) for every i in [0, count), spread over the workers and the calling thread; returns
// when all have finished. Batches from different threads take turns; a job must not start a
// batch of its own.
void RunBatch(int count, const std::function<void(int)>& job);

// memcpy of a frame-sized block in parts on the workers; small blocks are copied here.
// The ranges must not overlap.
void CopyFrame(void* to, const void* from, std::size_t bytes);
// memset to 0 of a frame-sized block, the same way.
void ZeroFrame(void* to, std::size_t bytes);

}  // namespace tessoma::parallel
