// Texts of the modal services that need no toolkit, shared by the windowed and the headless
// implementation. Any thread.
#pragma once
#include <string>
#include <string_view>

namespace tessoma {

// CR LF, a lone CR and a lone LF each become one LF.
std::u16string LineBreaksAsShown(std::u16string_view text);

}  // namespace tessoma
