// Names of the elements of a storage. Any thread.
#pragma once
#include <string_view>

namespace tessoma::storage {

// At most 31 UTF-16 units (the directory entry keeps 32 with the terminator), not empty,
// none of / \ : !, and no unpaired surrogate, since the name also travels as UTF-8.
[[nodiscard]] bool IsValidElementName(std::u16string_view name);

// Element names compare without regard to case, as ole32 compares them.
[[nodiscard]] bool SameElementName(std::u16string_view a, std::u16string_view b);

}  // namespace tessoma::storage
