/*
 * Holds subkeys and values in vectors searched from the front, so a lookup takes linear time and a
 * listing keeps the order of adding. Methods that touch either vector call Fill first, which runs
 * a waiting filler once. Find goes down one Subkey call per segment, so it fills the keys it
 * passes through but not the one it returns.
 */
#include "platform/registry/registry_key.h"

#include "platform/com/text.h"

namespace tessoma::registry {

// The filler's own AddSubkey and SetValue calls come back here and must find fill_ null, or they
// would recurse without end.
void RegistryKey::Fill() {
  // Taken out first: the filler adds to this very key.
  if (Filler fill = std::exchange(fill_, nullptr)) fill(*this);
}

RegistryKey* RegistryKey::AddSubkey(std::u16string name, Filler fill) {
  Fill();
  if (Subkey(name)) return nullptr;
  subkeys_.push_back(std::make_unique<RegistryKey>(std::move(name), std::move(fill)));
  // Subkeys live on the heap, so this pointer stays good when the vector grows.
  return subkeys_.back().get();
}

void RegistryKey::SetValue(std::u16string name, std::u16string text) {
  Fill();
  for (auto& [existing, value] : values_)
    if (EqualsNoCase(existing, name)) {
      value = std::move(text);
      return;
    }
  values_.emplace_back(std::move(name), std::move(text));
}

std::vector<std::u16string> RegistryKey::SubkeyNames() {
  Fill();
  std::vector<std::u16string> names;
  names.reserve(subkeys_.size());
  for (const auto& key : subkeys_) names.push_back(key->name_);
  return names;
}

RegistryKey* RegistryKey::Subkey(std::u16string_view name) {
  Fill();
  for (const auto& key : subkeys_)
    if (EqualsNoCase(key->name_, name)) return key.get();
  return nullptr;
}

std::optional<std::u16string> RegistryKey::Value(std::u16string_view name) {
  Fill();
  for (const auto& [existing, value] : values_)
    if (EqualsNoCase(existing, name)) return value;
  return std::nullopt;
}

RegistryKey* RegistryKey::Find(std::u16string_view path) {
  RegistryKey* key = this;
  if (path.empty()) return key;
  for (;;) {
    // For "CLSID\X", end is 5 and six units are dropped, leaving "X". A trailing "\" leaves an
    // empty segment, hence null.
    const std::size_t end = path.find(u'\\');
    const std::u16string_view segment = path.substr(0, end);
    if (segment.empty()) return nullptr;
    key = key->Subkey(segment);
    if (!key || end == std::u16string_view::npos) return key;
    path.remove_prefix(end + 1);
  }
}

}  // namespace tessoma::registry
