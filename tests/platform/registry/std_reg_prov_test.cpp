// The registry provider: its moniker bind, and the view of the filter registration it reads
// through EnumKey and GetStringValue, on real GStreamer registration and injected devices.
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <unordered_set>

#include "platform/com/text.h"
#include "platform/dshow.h"
#include "platform/dshow/testing.h"
#include "platform/registry.h"
#include "platform/registry/testing.h"

namespace tessoma {
namespace {

// Raw strings keep each backslash single, as in a registry path. The paths are relative to the
// root key that is passed separately.
constexpr char16_t kVideoInstance[] = uR"(CLSID\{860BB310-5D01-11d0-BD3B-00A0C911CE86}\Instance)";
constexpr char16_t kLegacyInstance[] = uR"(CLSID\{083863F1-70DE-11d0-BD40-00A0C911CE86}\Instance)";
// These are the provider's status values, reported through an out parameter and separate from the
// HRESULT of the call.
constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kNotFound = 2;

// Each call makes a new bind, which matters because a provider keeps the listing it has made.
ComPtr<IStdRegProv> Bind() {
  ComPtr<IStdRegProv> provider;
  EXPECT_EQ(CoGetObject(kStdRegProvMoniker, IStdRegProv::kIID, provider.put_void()), S_OK);
  return provider;
}

struct Reply {
  Variant value;
  // 99 is neither of the two expected statuses, so a call that never writes its status fails the
  // check.
  std::uint32_t status = 99;
};

// The out variable starts with a value, so a reply of no value shows it was cleared.
Reply EnumKey(IStdRegProv* provider, std::u16string_view path, std::uint32_t root = HKEY_CLASSES_ROOT) {
  Reply r{Variant(u"stale")};
  // The call must return S_OK even when the key is missing; the status and the emptied value carry
  // that outcome. The copy into a string supplies the terminator that a string_view may lack.
  EXPECT_EQ(provider->EnumKey(root, std::u16string(path).c_str(), &r.value, &r.status), S_OK);
  return r;
}

Reply Value(IStdRegProv* provider, std::u16string_view path, const char16_t* name,
            std::uint32_t root = HKEY_CLASSES_ROOT) {
  Reply r{Variant(u"stale")};
  EXPECT_EQ(provider->GetStringValue(root, std::u16string(path).c_str(), name, &r.value, &r.status), S_OK);
  return r;
}

// Keeps the order of the array, which the tests on device order and on positions rely on.
std::vector<std::u16string> Texts(const Variant& array) {
  std::vector<std::u16string> out;
  for (const Variant& v : array.AsArray()) out.push_back(v.AsString());
  return out;
}

// Friendly names of the category's entries, read key by key as a registry reader would.
std::vector<std::u16string> FriendlyNames(IStdRegProv* provider, std::u16string_view instance) {
  std::vector<std::u16string> names;
  Reply keys = EnumKey(provider, instance);
  // A key without subkeys answers with an empty value and not with an empty array, so this check
  // must come before Texts.
  if (!keys.value.IsArray()) return names;
  for (const std::u16string& key : Texts(keys.value)) {
    Reply name = Value(provider, std::u16string(instance) + u"\\" + key, u"FriendlyName");
    // A placeholder stands in for a missing name, so there is one result per key and positions
    // here match those of DeviceClasses.
    names.push_back(name.value.IsEmpty() ? u"<none>" : name.value.AsString());
  }
  return names;
}

// Turns the text into a CLSID, so comparisons do not depend on the letter case of the digits.
CLSID ParsedClsid(const Variant& text) {
  CLSID clsid;
  EXPECT_EQ(CLSIDFromString(text.AsString().c_str(), &clsid), S_OK) << ToUtf8(text.AsString());
  return clsid;
}

// ---- The bind ----

struct BindCase {
  const char16_t* moniker;
  HRESULT expected;
};
// The quotes make the empty moniker and the one with a trailing space readable in test output.
void PrintTo(const BindCase& c, std::ostream* os) { *os << '"' << ToUtf8(c.moniker) << '"'; }

class RegistryBind : public ::testing::TestWithParam<BindCase> {};

TEST_P(RegistryBind, OnlyTheProviderMonikerBinds) {
  ComPtr<IStdRegProv> provider;
  EXPECT_EQ(CoGetObject(GetParam().moniker, IStdRegProv::kIID, provider.put_void()), GetParam().expected);
  // The out pointer must be filled exactly when the bind succeeds.
  EXPECT_EQ(static_cast<bool>(provider), SUCCEEDED(GetParam().expected));
}

// The error shows how far the moniker was understood. Without the lower-case winmgmts: prefix it
// is MK_E_SYNTAX; with another host or namespace, or no class part, it is
// WBEM_E_INVALID_NAMESPACE; with the right namespace but another class it is WBEM_E_NOT_FOUND. The
// last case differs from the valid one by a single trailing space.
INSTANTIATE_TEST_SUITE_P(
    Monikers, RegistryBind,
    ::testing::Values(BindCase{uR"(winmgmts:\\.\root\default:StdRegProv)", S_OK},
                      BindCase{u"", MK_E_SYNTAX},
                      BindCase{u"StdRegProv", MK_E_SYNTAX},
                      BindCase{uR"(WINMGMTS:\\.\root\default:StdRegProv)", MK_E_SYNTAX},
                      BindCase{uR"(winmgmts:\\.\root\cimv2:StdRegProv)", WBEM_E_INVALID_NAMESPACE},
                      BindCase{uR"(winmgmts:\\otherhost\root\default:StdRegProv)", WBEM_E_INVALID_NAMESPACE},
                      BindCase{uR"(winmgmts:\\.\root\default)", WBEM_E_INVALID_NAMESPACE},
                      BindCase{uR"(winmgmts:\\.\root\default:Win32_Process)", WBEM_E_NOT_FOUND},
                      BindCase{uR"(winmgmts:\\.\root\default:StdRegProv )", WBEM_E_NOT_FOUND}));

TEST(RegistryBindArguments, NullNameOrForeignInterfaceFails) {
  // Starts as a non-null value, so the null check after the first failed bind shows that the call
  // cleared it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoGetObject(nullptr, IStdRegProv::kIID, &object), E_INVALIDARG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoGetObject(kStdRegProvMoniker, IDispatch::kIID, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoGetObject(kStdRegProvMoniker, IStdRegProv::kIID, nullptr), E_POINTER);
}

// ---- The view ----

class RegistryView : public ::testing::Test {
 protected:
  // Runs once before the first test of this suite, since the tests also create filters by class ID
  // and not only read keys.
  static void SetUpTestSuite() { RegisterDShowClasses(); }
};

TEST_F(RegistryView, InjectedCamerasAreTheVideoInstancesInOrderNamedByTheirClass) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{u"Front"}, {u"Back"}, {u"Side"}});
  ComPtr<IStdRegProv> provider = Bind();
  Reply keys = EnumKey(provider.get(), kVideoInstance);
  EXPECT_EQ(keys.status, kOk);
  ASSERT_TRUE(keys.value.IsArray());
  // UBound is the last index and not a count, so 2 means three entries.
  ASSERT_EQ(keys.value.UBound(), 2);
  std::unordered_set<CLSID> classes;
  for (const std::u16string& key : Texts(keys.value)) {
    Reply clsid = Value(provider.get(), std::u16string(kVideoInstance) + u"\\" + key, u"CLSID");
    EXPECT_EQ(clsid.status, kOk);
    // An entry's key name and its CLSID value are the same text, so either one leads to the class.
    EXPECT_EQ(clsid.value.AsString(), key);
    classes.insert(ParsedClsid(clsid.value));
  }
  // The set drops duplicates, so a size of 3 means each camera has a class ID of its own.
  EXPECT_EQ(classes.size(), 3u);
  EXPECT_EQ(FriendlyNames(provider.get(), kVideoInstance), (std::vector<std::u16string>{u"Front", u"Back", u"Side"}));
  // Identifiers are derived, not counted: another bind names the same entries the same way.
  EXPECT_EQ(Texts(EnumKey(Bind().get(), kVideoInstance).value), Texts(keys.value));
}

TEST_F(RegistryView, KeysAndValueNamesAreFoundIgnoringLetterCase) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{u"Front"}});
  ComPtr<IStdRegProv> provider = Bind();
  Reply keys = EnumKey(provider.get(), kVideoInstance);
  ASSERT_TRUE(keys.value.IsArray());
  const std::u16string entry = Texts(keys.value)[0];
  const std::u16string lower = ToLower(std::u16string(kVideoInstance) + u"\\" + entry);
  // Asking with a lower-case path must still return the keys in their stored spelling, so the
  // lists are compared exactly.
  EXPECT_EQ(Texts(EnumKey(provider.get(), ToLower(kVideoInstance)).value), Texts(keys.value));
  EXPECT_EQ(Value(provider.get(), lower, u"friendlyname").value.AsString(), u"Front");
  EXPECT_EQ(Value(provider.get(), ToUpper(lower), u"CLSID").value.AsString(), entry);
}

TEST_F(RegistryView, MissingKeysAndValuesGiveNoValue) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{u"Front"}});
  ComPtr<IStdRegProv> provider = Bind();
  const std::u16string entry = std::u16string(kVideoInstance) + u"\\" + Texts(EnumKey(provider.get(), kVideoInstance).value)[0];
  struct Case {
    std::u16string path;
    std::uint32_t root;
    std::uint32_t status;  // EnumKey's: 0 for a key without subkeys
  };
  // The first row is an entry that exists but has no subkeys, so its status is kOk with no value.
  // The others each miss in one way: an unknown class, no braces, a doubled backslash, a trailing
  // backslash and the wrong root key. None of these forms is quietly corrected.
  const Case cases[] = {
      {entry, HKEY_CLASSES_ROOT, kOk},
      {uR"(CLSID\{00000000-1111-2222-3333-444444444444}\Instance)", HKEY_CLASSES_ROOT, kNotFound},
      {uR"(CLSID\860BB310-5D01-11d0-BD3B-00A0C911CE86\Instance)", HKEY_CLASSES_ROOT, kNotFound},
      {uR"(CLSID\\{860BB310-5D01-11d0-BD3B-00A0C911CE86}\Instance)", HKEY_CLASSES_ROOT, kNotFound},
      {std::u16string(kVideoInstance) + u"\\", HKEY_CLASSES_ROOT, kNotFound},
      {kVideoInstance, HKEY_LOCAL_MACHINE, kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    Reply keys = EnumKey(provider.get(), c.path, c.root);
    EXPECT_TRUE(keys.value.IsEmpty());
    EXPECT_EQ(keys.status, c.status);
    Reply name = Value(provider.get(), c.path, u"FriendlyName", c.root);
    // Only the first row has a FriendlyName. For it both conditions are false, so the value must
    // not be empty; for the other rows it must be.
    EXPECT_EQ(name.value.IsEmpty(), c.root != HKEY_CLASSES_ROOT || c.status != kOk);
  }
  Reply merit = Value(provider.get(), entry, u"Merit");
  EXPECT_TRUE(merit.value.IsEmpty());
  // The key exists here and only the value name is missing, yet the status is the same as for a
  // missing key.
  EXPECT_EQ(merit.status, kNotFound);

  // The keys above the entries are there, with subkeys of their own.
  Reply root = EnumKey(provider.get(), u"");
  // An empty path names the root key itself, whose only subkey is CLSID.
  ASSERT_TRUE(root.value.IsArray());
  EXPECT_EQ(Texts(root.value), std::vector<std::u16string>{u"CLSID"});
  // Six categories and the category of categories, whose entries are those six.
  EXPECT_EQ(EnumKey(provider.get(), u"CLSID").value.UBound(), 6);
  // As the last index, 5 means six entries here, and the 6 above means seven keys.
  EXPECT_EQ(EnumKey(provider.get(), uR"(CLSID\{DA4E3DA0-D07D-11D0-BD50-00A0C911CE86}\Instance)").value.UBound(), 5);
  // A category's own key, one level above Instance, carries a name too.
  EXPECT_EQ(Value(provider.get(), uR"(CLSID\{860BB310-5D01-11d0-BD3B-00A0C911CE86})", u"FriendlyName").value.AsString(),
            u"Video Capture Sources");
}

TEST_F(RegistryView, CategoryWithoutDevicesHasAnInstanceKeyWithoutSubkeys) {
  // Injecting an empty list makes the category empty whatever devices the machine has. The status
  // is kOk, which tells this existing key from a missing one.
  ScopedDevicesForTesting none(CLSID_VideoInputDeviceCategory, {});
  Reply keys = EnumKey(Bind().get(), kVideoInstance);
  EXPECT_TRUE(keys.value.IsEmpty());
  EXPECT_EQ(keys.status, kOk);
}

TEST_F(RegistryView, DeviceWithoutPropertyBagIsListedWithItsClassButNoName) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory,
                                  {{u"Front"}, {.name = u"Mute", .bindsToPropertyBag = false}, {u"Back"}});
  ComPtr<IStdRegProv> provider = Bind();
  EXPECT_EQ(FriendlyNames(provider.get(), kVideoInstance), (std::vector<std::u16string>{u"Front", u"<none>", u"Back"}));
  // Index 1 is the device without a property bag, because the listing keeps the order of
  // injection.
  const std::u16string second = std::u16string(kVideoInstance) + u"\\" + Texts(EnumKey(provider.get(), kVideoInstance).value)[1];
  EXPECT_EQ(Value(provider.get(), second, u"FriendlyName").status, kNotFound);
  ComPtr<IBaseFilter> filter;
  // Its class ID can still be read and used to create the filter; only the name is lost.
  ASSERT_EQ(CoCreateInstance(ParsedClsid(Value(provider.get(), second, u"CLSID").value), nullptr,
                             CLSCTX_INPROC_SERVER, IBaseFilter::kIID, filter.put_void()),
            S_OK);
}

TEST_F(RegistryView, OneProviderKeepsItsListingAndANewBindSeesTheDevicesOfNow) {
  // Declared outside the block so that the provider outlives the devices it listed.
  ComPtr<IStdRegProv> before;
  {
    ScopedDevicesForTesting old(CLSID_VideoInputDeviceCategory, {{u"Old"}});
    before = Bind();
    EXPECT_EQ(FriendlyNames(before.get(), kVideoInstance), std::vector<std::u16string>{u"Old"});
  }
  ScopedDevicesForTesting fresh(CLSID_VideoInputDeviceCategory, {{u"New"}, {u"Newer"}});
  // The old device is gone, yet this provider still answers with it. It was already read once
  // inside the block, so the test does not settle whether the listing is made at the bind or at
  // the first read.
  EXPECT_EQ(FriendlyNames(before.get(), kVideoInstance), std::vector<std::u16string>{u"Old"});
  EXPECT_EQ(FriendlyNames(Bind().get(), kVideoInstance), (std::vector<std::u16string>{u"New", u"Newer"}));
}

TEST_F(RegistryView, EveryDeviceCategoryListsItsDevices) {
  // Each category constant is paired with its registry text, so a device injected under the
  // constant must turn up under the path built from the text.
  for (const auto& [category, text] :
       {std::pair{CLSID_VideoInputDeviceCategory, u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}"},
        std::pair{CLSID_AudioInputDeviceCategory, u"{33D9A762-90C8-11d0-BD43-00A0C911CE86}"},
        std::pair{CLSID_AudioRendererCategory, u"{E0F158E1-CB04-11d0-BD4E-00A0C911CE86}"}}) {
    SCOPED_TRACE(ToUtf8(text));
    ScopedDevicesForTesting devices(category, {{u"Only One"}});
    EXPECT_EQ(FriendlyNames(Bind().get(), u"CLSID\\" + std::u16string(text) + u"\\Instance"),
              std::vector<std::u16string>{u"Only One"});
  }
}

// ---- Factories ----

struct FactoryRef {
  std::u16string name;
  std::u16string longName;
};

// Reads the factories straight from GStreamer, which gives the tests a list to compare with that
// does not come through the provider.
std::vector<FactoryRef> GstFactories() {
  std::vector<FactoryRef> out;
  GList* list = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
  for (GList* l = list; l; l = l->next) {
    GstElementFactory* f = GST_ELEMENT_FACTORY(l->data);
    out.push_back({FromUtf8(GST_OBJECT_NAME(f)),
                   FromUtf8(gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_LONGNAME))});
  }
  // The list holds a reference on each feature. It is released only after the loop, when the names
  // have been copied into strings of their own.
  gst_plugin_feature_list_free(list);
  return out;
}

TEST_F(RegistryView, LegacyFilterCategoryListsEveryElementFactoryByNameUnderItsClass) {
  ComPtr<IStdRegProv> provider = Bind();
  Reply keys = EnumKey(provider.get(), kLegacyInstance);
  ASSERT_TRUE(keys.value.IsArray());
  const std::vector<FactoryRef> factories = GstFactories();
  // Guards against a nearly empty GStreamer registry, with which the loop below would pass while
  // checking almost nothing.
  ASSERT_GT(factories.size(), 100u);
  EXPECT_EQ(keys.value.UBound() + 1, static_cast<std::int32_t>(factories.size()));
  for (const FactoryRef& f : factories) {
    // The path is computed from the factory's name and not looked up in the listing, so this also
    // checks how class IDs are derived.
    const std::u16string entry = std::u16string(kLegacyInstance) + u"\\" + StringFromGUID(FilterClassIdForFactory(f.name));
    Reply clsid = Value(provider.get(), entry, u"CLSID");
    ASSERT_EQ(clsid.status, kOk) << ToUtf8(f.name);
    EXPECT_EQ(ParsedClsid(clsid.value), FilterClassIdForFactory(f.name));
    EXPECT_EQ(Value(provider.get(), entry, u"FriendlyName").value.AsString(), f.longName);
  }
  std::vector<std::string> names;
  // The order is checked on UTF-8 bytes. UTF-16 units can sort differently: a surrogate pair
  // starts below U+E000, although its character lies above it.
  for (const std::u16string& n : FriendlyNames(provider.get(), kLegacyInstance)) names.push_back(ToUtf8(n));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(RegistryView, CompressorCategoriesListTheirEncoders) {
  ComPtr<IStdRegProv> provider = Bind();
  // Each encoder is also the other category's counterexample, so a category that listed every
  // encoder would fail.
  const struct {
    const char16_t* instance;
    const char16_t* encoder;
    const char16_t* notListed;
  } cases[] = {
      {uR"(CLSID\{33D9A760-90C8-11d0-BD43-00A0C911CE86}\Instance)", u"jpegenc", u"alawenc"},
      {uR"(CLSID\{33D9A761-90C8-11d0-BD43-00A0C911CE86}\Instance)", u"alawenc", u"jpegenc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.instance));
    auto path = [&](const char16_t* factory) {
      return std::u16string(c.instance) + u"\\" + StringFromGUID(FilterClassIdForFactory(factory));
    };
    EXPECT_EQ(Value(provider.get(), path(c.encoder), u"CLSID").status, kOk);
    EXPECT_EQ(EnumKey(provider.get(), path(c.notListed)).status, kNotFound);
    // The identity element is no encoder, so neither category may list it.
    EXPECT_EQ(Value(provider.get(), path(u"identity"), u"CLSID").status, kNotFound);
  }
}

// ---- Device classes ----

std::vector<CLSID> DeviceClasses(IStdRegProv* provider, std::u16string_view instance) {
  // Follows key order with one class per key, so an index found in FriendlyNames for the same
  // provider fits here too.
  std::vector<CLSID> classes;
  for (const std::u16string& key : Texts(EnumKey(provider, instance).value))
    classes.push_back(ParsedClsid(Value(provider, std::u16string(instance) + u"\\" + key, u"CLSID").value));
  return classes;
}

bool HasPin(IBaseFilter* filter, const char16_t* pin) {
  ComPtr<IPin> found;
  return filter->FindPin(pin, found.put()) == S_OK;
}

TEST_F(RegistryView, DeviceClassCreatesThatDevicesFilterWhileTheDeviceIsThere) {
  std::vector<CLSID> classes;
  {
    // Each device gets a differently named pin, which lets the created filter be matched to its
    // device.
    ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory,
                                    {{.name = u"Front", .outputPins = {u"Front Out"}},
                                     {.name = u"Back", .outputPins = {u"Back Out"}}});
    classes = DeviceClasses(Bind().get(), kVideoInstance);
    ASSERT_EQ(classes.size(), 2u);
    const char16_t* pins[] = {u"Front Out", u"Back Out"};
    for (std::size_t i = 0; i < 2; ++i) {
      ComPtr<IBaseFilter> filter;
      ASSERT_EQ(CoCreateInstance(classes[i], nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::kIID, filter.put_void()), S_OK);
      EXPECT_TRUE(HasPin(filter.get(), pins[i]));
      // The other device's pin must be absent: for i = 0 that is pins[1], for i = 1 it is pins[0].
      EXPECT_FALSE(HasPin(filter.get(), pins[1 - i]));
    }
  }
  ComPtr<IBaseFilter> gone;
  // The class IDs were saved outside the block. With the devices gone, the same ID that worked
  // before must be unknown.
  EXPECT_EQ(CoCreateInstance(classes[0], nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::kIID, gone.put_void()),
            REGDB_E_CLASSNOTREG);
}

// Points the virtual camera at a control folder of this process's own while alive.
class ScopedVcamControlFolder {
 public:
  // The process ID in the folder name keeps test processes that run at the same time apart.
  ScopedVcamControlFolder()
      : folder_(std::filesystem::temp_directory_path() / ("tessoma-registry-vcam-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
    // The text is copied before setenv, because a later change to the environment may invalidate
    // the pointer from getenv.
    if (const char* old = std::getenv("TESSOMA_VCAM_STATE_DIR")) previous_ = old;
    ::setenv("TESSOMA_VCAM_STATE_DIR", folder_.c_str(), 1);
  }
  ~ScopedVcamControlFolder() {
    // A variable that was not set before is unset again and not left empty, which is why previous_
    // is optional.
    if (previous_) ::setenv("TESSOMA_VCAM_STATE_DIR", previous_->c_str(), 1);
    else ::unsetenv("TESSOMA_VCAM_STATE_DIR");
    std::filesystem::remove_all(folder_);
  }
  // The temporary stream closes at the end of the statement, so the file is in place when the
  // method returns.
  void Unplug() { std::ofstream(folder_ / "unplugged").put('\n'); }

 private:
  std::filesystem::path folder_;
  std::optional<std::string> previous_;
};

TEST_F(RegistryView, VirtualCameraClassCreatesItsFilterUntilItIsUnplugged) {
  // Comes before the bind, so that the camera is listed under this test's own control folder.
  ScopedVcamControlFolder control;
  ComPtr<IStdRegProv> provider = Bind();
  std::vector<std::u16string> names = FriendlyNames(provider.get(), kVideoInstance);
  auto at = std::find(names.begin(), names.end(), u"Tessoma Virtual Camera");
  ASSERT_NE(at, names.end()) << "the virtual camera is not on GST_PLUGIN_PATH";
  // Both lists have one element per key in the same order, so the position of the name also
  // selects the class.
  const CLSID camera = DeviceClasses(provider.get(), kVideoInstance)[at - names.begin()];
  ComPtr<IBaseFilter> filter;
  ASSERT_EQ(CoCreateInstance(camera, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::kIID, filter.put_void()), S_OK);
  EXPECT_TRUE(HasPin(filter.get(), u"Capture"));

  control.Unplug();
  ComPtr<IBaseFilter> gone;
  // Creation must fail straight after the unplug, for a class ID that was read while the camera
  // was present.
  EXPECT_EQ(CoCreateInstance(camera, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::kIID, gone.put_void()),
            REGDB_E_CLASSNOTREG);
  // Needs a new bind, since the provider from above would go on listing the camera.
  names = FriendlyNames(Bind().get(), kVideoInstance);
  EXPECT_EQ(std::find(names.begin(), names.end(), u"Tessoma Virtual Camera"), names.end());
}

}  // namespace
}  // namespace tessoma
