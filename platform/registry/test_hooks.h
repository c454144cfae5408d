// What the provider asks of the test seams in platform/registry/testing.h.
#pragma once
#include "platform/registry/testing.h"

namespace tessoma {

// Appends to the innermost read log, if one is alive.
void RecordRegistryRead(RegistryRead read);
// The failure a test set for binds; S_OK when none.
HRESULT RegistryBindFailure();

}  // namespace tessoma
