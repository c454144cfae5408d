#include <malloc.h>

#include "platform/os.h"

namespace tessoma {

void KeepFrameMemoryResident() {
  // Frame-sized blocks (up to 64 MiB) come from the heap instead of fresh mappings, and
  // freed heap memory is given back only past 256 MiB, so each snapshot reuses pages that
  // are already mapped instead of faulting in thousands of new ones.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace tessoma
