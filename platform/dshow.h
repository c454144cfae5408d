// The filter-graph service over GStreamer: graph manager, device enumerator and their objects.
// Creating CLSID_FilterGraph or CLSID_SystemDeviceEnum through CoCreateInstance needs
// RegisterDShowClasses() first (the program's main and the tests call it once).
#pragma once
#include "platform/com.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/uuids.h"

namespace tessoma {

// Starts GStreamer if needed and registers the service's classes in the class table.
void RegisterDShowClasses();

}  // namespace tessoma
