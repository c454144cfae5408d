// libFuzzer target: lookups in the registry view the registry provider reads (HKEY_CLASSES_ROOT
// as generated from the filter registration): the input, as UTF-8, is a key path, then after
// the first NUL byte a value name. A crash, a leak or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/text.h"
#include "platform/dshow.h"
#include "platform/registry/classes_root_view.h"

using namespace tessoma;

namespace {
registry::RegistryKey& View() {
  static std::unique_ptr<registry::RegistryKey> view = [] {
    RegisterDShowClasses();
    return registry::MakeClassesRootView();
  }();
  return *view;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)View();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return -1;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\0');
  const std::u16string path = FromUtf8(text.substr(0, split));
  const std::u16string value = split == std::string::npos ? std::u16string() : FromUtf8(text.substr(split + 1));
  if (registry::RegistryKey* key = View().Find(path)) {
    (void)key->Value(value);
    for (const std::u16string& name : key->SubkeyNames()) (void)key->Subkey(name);
  }
  return 0;
}
