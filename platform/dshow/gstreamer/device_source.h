// DeviceSource: one entry of a device category as the device enumerator lists it: its
// names, its property bag's values and how its filter is made. Made by DeviceCatalog; read
// on any thread, filters made on the caller's thread.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/comptr.h"
#include "platform/com/guid.h"

namespace tessoma::dshow {

class Filter;

class DeviceSource {
 public:
  explicit DeviceSource(const CLSID& category) : category_(category) {}
  virtual ~DeviceSource() = default;
  DeviceSource(const DeviceSource&) = delete;
  DeviceSource& operator=(const DeviceSource&) = delete;

  const CLSID& Category() const { return category_; }
  virtual std::u16string FriendlyName() const = 0;
  // The moniker's display name: unique within the category and stable across runs.
  virtual std::u16string DisplayName() const = 0;
  virtual bool HasPropertyBag() const { return true; }
  // "FriendlyName", "CLSID" and what the kind of device adds; nothing for other names.
  virtual std::optional<std::u16string> Property(std::u16string_view name) const;
  // A new filter for the device, or a failure code.
  virtual HRESULT CreateFilter(ComPtr<Filter>* filter) const = 0;

 protected:
  // The class identifier the bag reports (the factory's, for the element made).
  virtual CLSID ClassId() const = 0;

 private:
  CLSID category_;
};

}  // namespace tessoma::dshow
