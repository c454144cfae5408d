// A page of rows over plain objects, for the tests of pages and of the frame that shows them:
// Settings objects hold three values, and SettingsPage edits them ("mode" from a list,
// "width" as a number unless the object is frozen, "serial" read-only).
#pragma once
#include <map>
#include <string>

#include "platform/com/classtable.h"
#include "platform/com/comptr.h"
#include "platform/ole/row_property_page.h"

namespace tessoma::testing {

struct ISettings : IUnknown {
  static constexpr IID kIID = GUID::Parse("{2D4C9E10-7A35-4B61-9F08-C3E5A7D19B42}");

 protected:
  ~ISettings() = default;
};

class Settings final : public ComObject<ISettings> {
 public:
  std::map<std::u16string, std::u16string> values{{u"mode", u"auto"}, {u"width", u"640"}, {u"serial", u"A1"}};
  bool frozen = false;  // width cannot change while set
  // References held by others than the test's own one.
  std::uint32_t OtherReferences() {
    AddRef();
    return Release() - 1;
  }
};

inline constexpr CLSID kSettingsPageClsid = GUID::Parse("{2D4C9E10-7A35-4B61-9F08-C3E5A7D19B43}");

class SettingsPage final : public ole::RowPropertyPage {
 public:
  SettingsPage() : RowPropertyPage(u"Settings") {}

  static void Register() {
    CoRegisterClass(kSettingsPageClsid,
                    [](const IID& riid, void** ppv) { return CreateAndQuery(new SettingsPage(), riid, ppv); });
  }

 protected:
  bool Attach(std::span<IUnknown* const> objects) override {
    for (IUnknown* object : objects) {
      ComPtr<ISettings> settings;
      if (FAILED(object->QueryInterface(ISettings::kIID, settings.put_void()))) {
        targets_.clear();
        return false;
      }
      targets_.push_back(ComPtr<Settings>(static_cast<Settings*>(settings.get())));
    }
    return true;
  }
  void Detach() override { targets_.clear(); }
  std::vector<PropertyPageRow> ReadRows() override {
    if (targets_.empty()) return {};
    Settings& first = *targets_.front();
    return {{u"mode", first.values[u"mode"], u"How it runs", true, {u"auto", u"manual"}, false},
            {u"width", first.values[u"width"], u"Pixels", !first.frozen, {}, false},
            {u"serial", first.values[u"serial"], u"Set when made", false, {}, false}};
  }
  std::optional<std::u16string> Store(const PropertyPageRow& row, std::u16string_view value) override {
    if (row.Name == u"width" && value.find_first_not_of(u"0123456789") != std::u16string_view::npos)
      return u"not a number";
    for (const ComPtr<Settings>& target : targets_) target->values[row.Name] = std::u16string(value);
    return std::nullopt;
  }

 private:
  std::vector<ComPtr<Settings>> targets_;
};

}  // namespace tessoma::testing
