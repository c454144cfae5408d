// RegistryKey: one key of a read-only registry tree: text values and subkeys, both found
// ignoring letter case, kept in the order they were added. A key can be filled on first use,
// so a view only looks at what it is asked about. Used on one thread at a time.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessoma::registry {

class RegistryKey final {
 public:
  // Adds the key's values and subkeys when one of them is first asked for.
  using Filler = std::function<void(RegistryKey& key)>;

  explicit RegistryKey(std::u16string name, Filler fill = {}) : name_(std::move(name)), fill_(std::move(fill)) {}
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  const std::u16string& Name() const { return name_; }

  // A new subkey; null when one of that name is there already.
  RegistryKey* AddSubkey(std::u16string name, Filler fill = {});
  void SetValue(std::u16string name, std::u16string text);

  std::vector<std::u16string> SubkeyNames();
  RegistryKey* Subkey(std::u16string_view name);
  std::optional<std::u16string> Value(std::u16string_view name);
  // The key a "\"-separated path leads to; the empty path is this key, an empty segment no key.
  RegistryKey* Find(std::u16string_view path);

 private:
  void Fill();

  std::u16string name_;
  Filler fill_;
  std::vector<std::unique_ptr<RegistryKey>> subkeys_;
  std::vector<std::pair<std::u16string, std::u16string>> values_;
};

}  // namespace tessoma::registry
