// libFuzzer target: the loader's name patterns through MatchesNamePattern: the input is a name
// and a pattern, split at the first NUL byte, as UTF-8. A crash, a sanitizer report or a
// pattern that does not match a name identical to it (with no wildcard in it) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/text.h"
#include "platform/os.h"

using namespace tessoma;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return -1;  // patterns of file names stay short
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\0');
  const std::u16string name = FromUtf8(text.substr(0, split));
  const std::u16string pattern = split == std::string::npos ? name : FromUtf8(text.substr(split + 1));
  (void)MatchesNamePattern(name, pattern);
  if (name.find_first_of(u"*?") == std::u16string::npos && !name.empty() && !MatchesNamePattern(name, name)) {
    std::fprintf(stderr, "namepattern_fuzzer: a plain name does not match itself\n");
    std::abort();
  }
  return 0;
}
