// tessoma-cli regfree DLL CLASS [--bin SUBFOLDER] [--root DIR]: creates a component object
// without registration and prints the class name it reports.
#include <cstdio>
#include <memory>

#include "platform/com.h"
#include "platform/os.h"
#include "regfree/clsRegFreeDll.h"
#include "regfree/sample/ISampleObject.h"
#include "tools/cli/command.h"

namespace tessoma::cli {
namespace {

// Creates an object from a component library through a loader instead of the registry, then asks
// it for its class name as proof that it works. The command's callback notes whether a root folder
// was given and hands the options to RunRegFree, which sets the loader's root before it requests
// the object. Failures are raised, so the status is written only on success.
struct RegFreeOptions {
  std::string strDll;
  std::string strClass;
  std::string strBin;
  std::string strRoot;
  bool bRootGiven = false;
};

int RunRegFree(const RegFreeOptions& options) {
  // Declared before the object pointers, so it is destroyed after they have released the object;
  // keep that order.
  clsRegFreeDll loader;
  // A given --root wins, then the installed library folder; with neither, the loader keeps its own
  // default.
  if (options.bRootGiven) {
    loader.AppPath(FromUtf8(options.strRoot));
  } else if (std::u16string strInstalled = GetInstalledLibraryFolder(); !strInstalled.empty()) {
    // Installed, the components lie in the program's private library folder, not beside it.
    loader.AppPath(strInstalled);
  }
  ComPtr<IUnknown> object =
      loader.GetRegFreeObject(FromUtf8(options.strDll), FromUtf8(options.strClass), FromUtf8(options.strBin));
  ComPtr<ISampleObject> named = object.Query<ISampleObject>();
  Bstr bstrName;
  RaiseIfFailed(named->get_ClassName(bstrName.put()));
  std::printf("%s\n", ToUtf8(bstrName.str()).c_str());
  return kExitOk;
}

const CommandRegistrar kRegFree("regfree", [](CLI::App& app, int* status) {
  auto* sub = app.add_subcommand("regfree", "Create a component object without registration and print its class name");
  auto options = std::make_shared<RegFreeOptions>();
  sub->add_option("DLL", options->strDll, "Component library file name, with or without .dll (e.g. TessomaSample.dll)")
      ->required();
  sub->add_option("CLASS", options->strClass, "Class to create (e.g. SampleClass)")->required();
  sub->add_option("--bin", options->strBin, "Sub-folder of the program's folder that holds the library");
  auto* root = sub->add_option("--root", options->strRoot,
                               "Root folder searched when the library is not beside the program (default: the "
                               "program's folder; installed, <prefix>/lib/tessoma)");
  sub->footer(
      "The library is looked for beside the program (or in its --bin sub-folder), then anywhere under --root.\n"
      "DirectCOM.dll is looked for beside the program, in its Bin/ and RC5Bin/ sub-folders, in --root, beside\n"
      "the library and anywhere under --root.");
  sub->callback([status, options, root] {
    // Counted here because the count is known only after parsing; it tells an option that was
    // given from one left out without looking at its text.
    options->bRootGiven = root->count() > 0;
    *status = RunRegFree(*options);
  });
});

}  // namespace
}  // namespace tessoma::cli
