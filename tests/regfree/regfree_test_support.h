// Helpers the loader tests share: the built libraries, and what a test asks of the process.
#pragma once
#include <dlfcn.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/com.h"
#include "regfree/sample/ISampleObject.h"

namespace tessoma::testing {

inline const std::filesystem::path kDirectCOMLibrary = TESSOMA_DIRECTCOM_LIBRARY;
inline const std::filesystem::path kSampleLibrary = TESSOMA_SAMPLE_LIBRARY;

// Whether this very file is loaded in the process (the loader tells copies apart by file).
inline bool IsLoaded(const std::filesystem::path& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);
  return true;
}

// The class name a sample object reports.
inline std::u16string ClassNameOf(const ComPtr<IUnknown>& object) {
  ComPtr<ISampleObject> named = object.As<ISampleObject>();
  if (!named) return u"<not a sample object>";
  Bstr name;
  if (FAILED(named->get_ClassName(name.put()))) return u"<get_ClassName failed>";
  return name.str();
}

// The error a call raises; a failure of the test when it raises none.
template <typename Fn>
RaisedError ErrorOf(Fn&& fn) {
  try {
    fn();
  } catch (const RaisedError& e) {
    return e;
  }
  ADD_FAILURE() << "no error was raised";
  return RaisedError(0, u"(none raised)");
}

}  // namespace tessoma::testing
