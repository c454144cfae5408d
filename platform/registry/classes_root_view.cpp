/*
 * Builds a tree of keys in which the categories and their names are made at once, while the device
 * entries under each category's "Instance" key wait for a filler that runs on the first access to
 * that key's contents. MakeClassesRootView walks kCategories twice, so a row added there shows up
 * both as a key under CLSID and in the list of categories. The caller owns the root, and the root
 * owns all keys below it.
 */
#include "platform/registry/classes_root_view.h"

#include "platform/dshow/registration.h"
#include "platform/dshow/uuids.h"

namespace tessoma::registry {

namespace {

struct Category {
  CLSID clsid;
  const char16_t* friendlyName;
};

// Rows need distinct class identifiers: AddSubkey gives null for a repeated name, and the loops
// below use its result unchecked.
constexpr Category kCategories[] = {
    {CLSID_VideoInputDeviceCategory, u"Video Capture Sources"},
    {CLSID_AudioInputDeviceCategory, u"Audio Capture Sources"},
    {CLSID_AudioRendererCategory, u"Audio Renderers"},
    {CLSID_VideoCompressorCategory, u"Video Compressors"},
    {CLSID_AudioCompressorCategory, u"Audio Compressors"},
    {CLSID_LegacyAmFilterCategory, u"Legacy Filters"},
};

// The category of categories: its entries are the categories above.
constexpr CLSID kActiveMovieCategories = GUID::Parse("{DA4E3DA0-D07D-11D0-BD50-00A0C911CE86}");

// Each entry is named after its class identifier, which is unique within the category.
void FillInstances(const CLSID& category, RegistryKey& instance) {
  for (FilterRegistration& entry : RegisteredFiltersInCategory(category)) {
    std::u16string clsid = StringFromGUID(entry.clsid);
    RegistryKey* key = instance.AddSubkey(clsid);
    if (!key) continue;  // two devices under one name: the registry holds the first
    // An entry without a friendly name gets no such value at all, so reading it reports status 2,
    // not an empty text.
    if (entry.friendlyName) key->SetValue(u"FriendlyName", std::move(*entry.friendlyName));
    key->SetValue(u"CLSID", std::move(clsid));
  }
}

}  // namespace

std::unique_ptr<RegistryKey> MakeClassesRootView() {
  auto root = std::make_unique<RegistryKey>(u"HKEY_CLASSES_ROOT");
  RegistryKey* classes = root->AddSubkey(u"CLSID");
  for (const Category& category : kCategories) {
    RegistryKey* key = classes->AddSubkey(StringFromGUID(category.clsid));
    key->SetValue(u"FriendlyName", category.friendlyName);
    key->SetValue(u"CLSID", StringFromGUID(category.clsid));
    const CLSID clsid = category.clsid;
    // Reaching or naming this key does not run the filler; listing or reading inside it does.
    key->AddSubkey(u"Instance", [clsid](RegistryKey& instance) { FillInstances(clsid, instance); });
  }
  RegistryKey* categories = classes->AddSubkey(StringFromGUID(kActiveMovieCategories));
  categories->SetValue(u"FriendlyName", u"ActiveMovie Filter Class Manager");
  RegistryKey* instances = categories->AddSubkey(u"Instance");
  for (const Category& category : kCategories) {
    RegistryKey* key = instances->AddSubkey(StringFromGUID(category.clsid));
    key->SetValue(u"FriendlyName", category.friendlyName);
    key->SetValue(u"CLSID", StringFromGUID(category.clsid));
  }
  return root;
}

}  // namespace tessoma::registry
