// The binary interface between DirectCOM.dll and a component library: the one function a
// component exports, and the two DirectCOM.dll exports the loader calls. docs/components.md
// describes it for component authors.
#pragma once
#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

#define TESSOMA_EXPORT __attribute__((visibility("default")))

extern "C" {

// Exported by a component library. Creates the class named pClassName (zero-terminated UTF-16)
// and answers the interface riid into *ppv with a reference that becomes the caller's.
// S_OK on success; CLASS_E_CLASSNOTAVAILABLE for a name the library does not know; another
// failure code when the class cannot be made. Sets *ppv to null on failure; never throws.
TESSOMA_EXPORT tessoma::HRESULT DllCreateInstanceByName(const char16_t* pClassName, const tessoma::IID* riid,
                                                        void** ppv);

// Exported by DirectCOM.dll. *pDllPath and *pClassName hold the addresses of zero-terminated
// UTF-16 texts: the component library's path and the class name. Answers the new object's
// IUnknown (the reference is the caller's), or null with the reason kept for
// GETINSTANCELASTERROR. useUnload is part of the call form and is always -1 (true); a library
// that made an object stays loaded for the life of the process either way.
TESSOMA_EXPORT tessoma::IUnknown* GetInstanceEx(const char16_t** pDllPath, const char16_t** pClassName,
                                                std::int16_t useUnload);

// Exported by DirectCOM.dll. The calling thread's reason for the last failed GetInstanceEx, as
// a new BSTR whose bytes are UTF-8 text (SysAllocStringByteLen); empty after a success. The
// caller frees it with SysFreeString.
TESSOMA_EXPORT tessoma::BSTR GETINSTANCELASTERROR();
}

namespace tessoma {
using DllCreateInstanceByNameFn = decltype(&DllCreateInstanceByName);
using GetInstanceExFn = decltype(&GetInstanceEx);
using GetInstanceLastErrorFn = decltype(&GETINSTANCELASTERROR);
}  // namespace tessoma
