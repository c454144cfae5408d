// tessoma-cli devices [CATEGORY-GUID]: the devices of a category, one "index<TAB>name" per line.
#include <cstdio>

#include "discovery/DeviceCategories.h"
#include "discovery/GetDevicesInCategory.h"
#include "platform/dshow.h"
#include "tools/cli/command.h"

namespace tessoma::cli {
namespace {

const CommandRegistrar kDevices("devices", [](CLI::App& app, int* status) {
  auto* sub = app.add_subcommand("devices", "List the devices of a category (video input when none is given)");
  auto category = std::make_shared<std::string>(ToUtf8(kVideoInputDeviceCategory));
  sub->add_option("category", *category, "Category identifier in braces, e.g. {860BB310-5D01-11d0-BD3B-00A0C911CE86}")
      ->check(kGuidText);
  sub->callback([status, category] {
    RegisterDShowClasses();
    std::shared_ptr<Collection> filters;
    Variant names = GetDevicesInCategory(FromUtf8(*category), filters);
    const VariantArray& list = names.AsArray();
    for (std::size_t i = 0; i < list.size(); ++i)
      std::printf("%zu\t%s\n", i, ToUtf8(list[i].IsEmpty() ? std::u16string() : list[i].AsString()).c_str());
    *status = kExitOk;
  });
});

}  // namespace
}  // namespace tessoma::cli
