// The view of HKEY_CLASSES_ROOT that the registry provider reads: CLSID\{category} for each
// device category of the filter-graph service, each with its "Instance" entries generated from
// the filter registration when the category is first asked about. Caller's thread.
#pragma once
#include <memory>

#include "platform/registry/registry_key.h"

namespace tessoma::registry {

std::unique_ptr<RegistryKey> MakeClassesRootView();

}  // namespace tessoma::registry
