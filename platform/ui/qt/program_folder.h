// The program folder rule, apart from where the program file's path comes from. Any thread.
#pragma once
#include <string>
#include <string_view>

namespace tessoma {

// The folder of an absolute file path, without a trailing separator except at "/".
std::u16string FolderOfProgramFile(std::u16string_view file);

}  // namespace tessoma
