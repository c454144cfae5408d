// DirectCOM.dll: creates objects from component libraries named by their path, without any
// registration. Any thread; the reason of a failure is kept per thread.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/os/library_file.h"
#include "platform/os/utf.h"
#include "regfree/directcom/component.h"

using tessoma::BSTR;
using tessoma::HRESULT;
using tessoma::IUnknown;

namespace {

thread_local std::string tLastError;

IUnknown* Fail(std::string reason) {
  tLastError = std::move(reason);
  return nullptr;
}

std::string TextAt(const char16_t* const* pCell) {
  if (!pCell || !*pCell) return {};
  return tessoma::os_detail::Utf16ToUtf8(*pCell);
}

IUnknown* CreateFrom(const char16_t* const* pDllPath, const char16_t* const* pClassName) {
  std::string strPath = TextAt(pDllPath);
  std::string strClass = TextAt(pClassName);
  if (strPath.empty()) return Fail("no component library given");
  if (strClass.empty()) return Fail("no class name given for " + strPath);
  // A component is named by its path; a bare name would be looked for in the current folder.
  if (strPath.find('/') == std::string::npos) return Fail("cannot load " + strPath + ": not a path");

  // A library, once loaded, stays: unloading one whose thread-local blocks other threads may
  // still hold leaves them dangling.
  tessoma::os::LoadedLibrary loaded = tessoma::os::LoadLibraryFile(strPath);
  if (!loaded.handle) return Fail("cannot load " + strPath + ": " + loaded.reason);
  auto fnCreate =
      reinterpret_cast<tessoma::DllCreateInstanceByNameFn>(dlsym(loaded.handle, "DllCreateInstanceByName"));
  if (!fnCreate) return Fail(strPath + " exports no DllCreateInstanceByName");

  void* pObject = nullptr;
  HRESULT hr = tessoma::E_UNEXPECTED;
  try {
    hr = fnCreate(*pClassName, &tessoma::IID_IUnknown, &pObject);
  } catch (...) {
    hr = tessoma::E_UNEXPECTED;
    pObject = nullptr;
  }
  if (tessoma::SUCCEEDED(hr) && pObject) {
    // The library stays loaded: the object's code lives in it.
    tLastError.clear();
    return static_cast<IUnknown*>(pObject);
  }
  if (hr == tessoma::CLASS_E_CLASSNOTAVAILABLE) return Fail("class " + strClass + " not found in " + strPath);
  char code[16];
  std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
  return Fail("class " + strClass + " of " + strPath + " could not be created: " + code);
}

}  // namespace

extern "C" IUnknown* GetInstanceEx(const char16_t** pDllPath, const char16_t** pClassName, std::int16_t useUnload) {
  try {
    return CreateFrom(pDllPath, pClassName);
  } catch (...) {
    return Fail("out of memory");
  }
}

extern "C" BSTR GETINSTANCELASTERROR() {
  return tessoma::SysAllocStringByteLen(tLastError.data(), static_cast<std::uint32_t>(tLastError.size()));
}
