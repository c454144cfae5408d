// The platform's COM core: GUIDs, HRESULTs, IUnknown, counted references, the class table,
// BSTR and task memory, variants, collections, slot calls and the raised-error type.
#pragma once
#include "platform/com/bstr.h"
#include "platform/com/classtable.h"
#include "platform/com/collection.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/dispcall.h"
#include "platform/com/enumvariant.h"
#include "platform/com/error.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/stream.h"
#include "platform/com/text.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
