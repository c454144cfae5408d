// tessoma-cli categories CATEGORY-GUID [--clsids]: the entries registered in a filter category,
// one "index<TAB>name" line each (with --clsids, a further tab and the class identifier).
#include <cstdio>

#include "discovery/SubCategoriesOf.h"
#include "platform/dshow.h"
#include "tools/cli/command.h"

namespace tessoma::cli {
namespace {

std::string Field(const Variant& value) { return value.IsEmpty() ? std::string() : ToUtf8(value.AsString()); }

const CommandRegistrar kCategories("categories", [](CLI::App& app, int* status) {
  auto* sub = app.add_subcommand("categories", "List the entries registered in a filter category");
  auto category = std::make_shared<std::string>();
  auto withClsids = std::make_shared<bool>(false);
  // Passed on as typed: an identifier the registry does not know simply lists nothing.
  sub->add_option("category", *category, "Category identifier in braces, e.g. {860BB310-5D01-11d0-BD3B-00A0C911CE86}")
      ->required();
  sub->add_flag("--clsids", *withClsids, "Also print each entry's class identifier");
  sub->callback([status, category, withClsids] {
    RegisterDShowClasses();
    Variant clsids;
    Variant names = SubCategoriesOf(FromUtf8(*category), *withClsids ? &clsids : nullptr);
    const VariantArray& list = names.AsArray();
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string line = std::to_string(i) + "\t" + Field(list[i]);
      if (*withClsids) line += "\t" + Field(clsids.AsArray()[i]);
      std::printf("%s\n", line.c_str());
    }
    *status = kExitOk;
  });
});

}  // namespace
}  // namespace tessoma::cli
