// The filter-graph service over GStreamer: graph manager, device enumerator and their objects.
// Creating CLSID_FilterGraph or CLSID_SystemDeviceEnum through CoCreateInstance needs
// RegisterDShowClasses() first (the program's main and the tests call it once).
#pragma once
#include <string_view>

#include "platform/com.h"
#include "platform/dshow/collection_items.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/uuids.h"

namespace tessoma {

// Takes the option "--virtual-camera" out of a program's arguments (any place before a
// lone "--"; argc and argv are updated, argv stays null-terminated). When it was there, the
// project's virtual camera joins GStreamer's plugin path: the installed program's
// <prefix>/lib/tessoma/gst-plugins, or in the build tree the gst-plugins folder beside the
// program's folder. Without the option the plugin is never loaded from there. Call first in
// main, before RegisterDShowClasses; a folder that is missing is named on standard error.
// Returns whether the option was given.
bool TakeVirtualCameraOption(int& argc, char** argv);

// Starts GStreamer if needed and registers the service's classes in the class table: the
// graph manager, the device enumerator, the property pages of filters and pins, and one
// class per GStreamer element factory (its identifier from FilterClassIdForFactory), which
// CoCreateInstance creates as an IBaseFilter.
void RegisterDShowClasses();

// The stable class identifier of the filter made from an element factory, derived from the
// factory's name (a name-based UUID), so a registry view can list it and creation finds it.
CLSID FilterClassIdForFactory(std::u16string_view factoryName);

// The service's own log on standard error ("tessoma dshow error: ..."): failed state
// changes and the errors and warnings elements post. On by default; a program that reports
// a graph's errors itself, in a form of its own, turns it off.
void SetGraphLogToStandardError(bool on);

// Renderers made from now on draw off screen: no native window, while the video window's
// settings, the video size and the current image work as before. Without an X display they
// do so anyway. For programs without a window, such as the command-line snapshot.
void SetVideoRenderingOffscreen(bool offscreen);

}  // namespace tessoma
