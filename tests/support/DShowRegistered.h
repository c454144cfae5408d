// Base of fixtures whose members create graph objects: registers the graph service first.
#pragma once
#include "platform/dshow.h"

namespace tessoma {

struct DShowRegistered {
  DShowRegistered() { RegisterDShowClasses(); }
};

}  // namespace tessoma
