/*
 * Answers the property names common to all devices; a derived source overrides Property to add
 * more.
 */
#include "platform/dshow/gstreamer/device_source.h"

namespace tessoma::dshow {

std::optional<std::u16string> DeviceSource::Property(std::u16string_view name) const {
  if (name == u"FriendlyName") return FriendlyName();
  if (name == u"CLSID") return StringFromGUID(ClassId());
  return std::nullopt;
}

}  // namespace tessoma::dshow
