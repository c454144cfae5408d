// libFuzzer target: GUID texts through CLSIDFromString. A text it takes must come back the
// same GUID through StringFromGUID and CLSIDFromString again; a crash, a sanitizer report or a
// GUID that does not survive that round trip is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

using namespace tessoma;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input as UTF-16 code units (a ragged last byte is dropped), ended where a NUL is.
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  GUID guid{};
  if (FAILED(CLSIDFromString(text.c_str(), &guid))) return 0;
  const std::u16string again = StringFromGUID(guid);
  GUID back{};
  if (FAILED(CLSIDFromString(again.c_str(), &back)) || back != guid) {
    std::fprintf(stderr, "guid_fuzzer: a parsed GUID does not survive its own text\n");
    std::abort();
  }
  return 0;
}
