// Handles for libgsf's objects (each one a GObject) and the GErrors it reports, in the one
// handle template. Same thread rules as the object held.
#pragma once
#include <gsf/gsf.h>

#include "platform/handle/glib.h"
#include "platform/handle/handle.h"

namespace tessoma::storage {

using GsfInputHandle = Handle<glib::ObjectTraits<GsfInput>>;
using GsfInfileHandle = Handle<glib::ObjectTraits<GsfInfile>>;
using GsfOutputHandle = Handle<glib::ObjectTraits<GsfOutput>>;
using GsfOutfileHandle = Handle<glib::ObjectTraits<GsfOutfile>>;
using GErrorHandle = glib::Error;

}  // namespace tessoma::storage
