/*
 * Keeps the test settings in globals that each scope saves when made and puts back when destroyed,
 * so nested scopes must end in the reverse order of their making.
 */
#include "platform/registry/testing.h"

#include "platform/registry/test_hooks.h"

namespace tessoma {

namespace {
ScopedRegistryReadLogForTesting* g_readLog = nullptr;
HRESULT g_bindFailure = S_OK;
}  // namespace

ScopedRegistryReadLogForTesting::ScopedRegistryReadLogForTesting() : outer_(g_readLog) { g_readLog = this; }
ScopedRegistryReadLogForTesting::~ScopedRegistryReadLogForTesting() { g_readLog = outer_; }

void RecordRegistryRead(RegistryRead read) {
  // Only the innermost log grows; the ones it reaches through outer_ miss this read.
  if (g_readLog) g_readLog->reads_.push_back(std::move(read));
}

ScopedRegistryBindFailureForTesting::ScopedRegistryBindFailureForTesting(HRESULT hr) : previous_(g_bindFailure) {
  g_bindFailure = hr;
}
ScopedRegistryBindFailureForTesting::~ScopedRegistryBindFailureForTesting() { g_bindFailure = previous_; }

HRESULT RegistryBindFailure() { return g_bindFailure; }

}  // namespace tessoma
