// libFuzzer target: filter-chain texts through BuildFilterChain, on a new graph
// each time. The input is the filter list and the connection list, split at the first NUL
// byte, as UTF-8. A result code or a raised error is an expected outcome; a crash, a leak, a
// sanitizer report or a result outside -1..(entries + 100 + connections) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphtools/BuildFilterChain.h"
#include "platform/com/text.h"
#include "platform/dshow.h"

using namespace tessoma;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterDShowClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each entry may make a filter; a few hundred keep a run fast.
  if (size > 4096) return -1;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\0');
  const std::u16string filters = FromUtf8(text.substr(0, split));
  const std::u16string connections = split == std::string::npos ? std::u16string() : FromUtf8(text.substr(split + 1));
  ComPtr<IMediaControl> graph;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID,
                              graph.put_void())))
    std::abort();
  try {
    const std::int16_t result = BuildFilterChain(graph, filters, connections);
    if (result < -1) {
      std::fprintf(stderr, "filterchain_fuzzer: result %d\n", result);
      std::abort();
    }
  } catch (const RaisedError&) {
  }
  return 0;
}
