// Test seams of the registry provider: a log of the calls providers receive, and a failing
// bind. For tests only; use them on the thread that calls the provider.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/hresult.h"

namespace tessoma {

struct RegistryRead {
  std::u16string method;  // "EnumKey" or "GetStringValue"
  std::uint32_t hDefKey = 0;
  std::u16string subKeyName;
  std::u16string valueName;  // empty for EnumKey
  friend bool operator==(const RegistryRead&, const RegistryRead&) = default;
};

// While alive, every provider call is recorded here, in order. Scopes nest; the innermost
// one records.
class ScopedRegistryReadLogForTesting final {
 public:
  ScopedRegistryReadLogForTesting();
  ~ScopedRegistryReadLogForTesting();
  ScopedRegistryReadLogForTesting(const ScopedRegistryReadLogForTesting&) = delete;
  ScopedRegistryReadLogForTesting& operator=(const ScopedRegistryReadLogForTesting&) = delete;

  const std::vector<RegistryRead>& Reads() const { return reads_; }

 private:
  friend void RecordRegistryRead(RegistryRead read);
  std::vector<RegistryRead> reads_;
  ScopedRegistryReadLogForTesting* outer_;
};

// While alive, binding the provider fails with hr, as it does where WMI is not available.
class ScopedRegistryBindFailureForTesting final {
 public:
  explicit ScopedRegistryBindFailureForTesting(HRESULT hr);
  ~ScopedRegistryBindFailureForTesting();
  ScopedRegistryBindFailureForTesting(const ScopedRegistryBindFailureForTesting&) = delete;
  ScopedRegistryBindFailureForTesting& operator=(const ScopedRegistryBindFailureForTesting&) = delete;

 private:
  HRESULT previous_;
};

}  // namespace tessoma
