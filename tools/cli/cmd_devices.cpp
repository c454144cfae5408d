// tessoma-cli devices [CATEGORY-GUID] [--long]: the devices of a category, one
// "index<TAB>name" per line; with --long each is followed by its path and, for a device with
// an output pin, the formats and frame sizes it offers, each on an indented line.
#include <algorithm>
#include <cstdio>

#include "discovery/DeviceCategories.h"
#include "discovery/GetDevicesInCategory.h"
#include "platform/dshow.h"
#include "platform/dshow/capture_formats.h"
#include "tools/cli/command.h"

namespace tessoma::cli {
namespace {

std::string Text(const Variant& value) { return value.IsEmpty() ? std::string() : ToUtf8(value.AsString()); }

std::string SizeText(std::int32_t w, std::int32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// "YUY2: 640x480, 1280x720" per format, in the order the device lists them.
std::vector<std::string> FormatLines(IBaseFilter* filter) {
  ComPtr<IPin> pin;
  if (FAILED(filter->FindPin(u"Capture", pin.put()))) {
    // A device without a capture pin: its first output pin, if any, is the one to describe.
    for (const char16_t* id : {u"Output", u"src"})
      if (SUCCEEDED(filter->FindPin(id, pin.put()))) break;
  }
  std::vector<std::string> lines;
  if (!pin) return lines;
  for (const CaptureFormat& f : GetCaptureFormats(pin.get())) {
    const std::string name = ToUtf8(f.Format);
    const std::string size = f.MinWidth == f.MaxWidth && f.MinHeight == f.MaxHeight
                                 ? SizeText(f.MinWidth, f.MinHeight)
                                 : SizeText(f.MinWidth, f.MinHeight) + " to " + SizeText(f.MaxWidth, f.MaxHeight);
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(name + ":", 0) == 0; });
    if (it == lines.end())
      lines.push_back(name + ": " + size);
    else
      *it += ", " + size;
  }
  return lines;
}

// The devices as `devices` lists them (a device whose filter or bag does not bind is left
// out), each with its bag's DevicePath.
void PrintLong(const CLSID& category) {
  ComPtr<ICreateDevEnum> devices;
  RaiseIfFailed(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, ICreateDevEnum::kIID,
                                 devices.put_void()));
  ComPtr<IEnumMoniker> monikers;
  RaiseIfFailed(devices->CreateClassEnumerator(category, monikers.put(), 0));
  if (!monikers) return;
  std::size_t index = 0;
  for (;;) {
    ComPtr<IMoniker> moniker;
    std::uint32_t fetched = 0;
    if (monikers->Next(1, moniker.put(), &fetched) != S_OK) break;
    ComPtr<IBaseFilter> filter;
    ComPtr<IPropertyBag> bag;
    (void)moniker->BindToObject(nullptr, nullptr, IBaseFilter::kIID, filter.put_void());
    (void)moniker->BindToStorage(nullptr, nullptr, IPropertyBag::kIID, bag.put_void());
    if (!filter || !bag) continue;
    RawVariant name, path;
    (void)bag->Read(u"FriendlyName", name.get(), nullptr);
    const bool hasPath = SUCCEEDED(bag->Read(u"DevicePath", path.get(), nullptr));
    std::printf("%zu\t%s\n", index++, Text(Variant::FromRaw(*name.get())).c_str());
    std::printf("\tpath: %s\n", hasPath ? Text(Variant::FromRaw(*path.get())).c_str() : "(none)");
    for (const std::string& line : FormatLines(filter.get())) std::printf("\t%s\n", line.c_str());
  }
}

const CommandRegistrar kDevices("devices", [](CLI::App& app, int* status) {
  auto* sub = app.add_subcommand("devices", "List the devices of a category (video input when none is given)");
  auto category = std::make_shared<std::string>(ToUtf8(kVideoInputDeviceCategory));
  auto longForm = std::make_shared<bool>(false);
  sub->add_option("category", *category, "Category identifier in braces, e.g. {860BB310-5D01-11d0-BD3B-00A0C911CE86}")
      ->check(kGuidText);
  sub->add_flag("-l,--long", *longForm,
                "Also print each device's path and the formats and frame sizes it offers, on indented lines");
  sub->callback([status, category, longForm] {
    RegisterDShowClasses();
    if (*longForm) {
      GUID id;
      RaiseIfFailed(CLSIDFromString(FromUtf8(*category).c_str(), &id));
      PrintLong(id);
      *status = kExitOk;
      return;
    }
    std::shared_ptr<Collection> filters;
    Variant names = GetDevicesInCategory(FromUtf8(*category), filters);
    const VariantArray& list = names.AsArray();
    for (std::size_t i = 0; i < list.size(); ++i) std::printf("%zu\t%s\n", i, Text(list[i]).c_str());
    *status = kExitOk;
  });
});

}  // namespace
}  // namespace tessoma::cli
