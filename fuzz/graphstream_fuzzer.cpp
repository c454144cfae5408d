// libFuzzer target: any bytes as the graph manager's persisted stream, through
// IPersistStream::Load on a new graph. A failure code is an expected outcome; a crash, a leak
// or a sanitizer report is a finding, and so is a failed load that leaves filters behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/com/stream.h"
#include "platform/dshow.h"

using namespace tessoma;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterDShowClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnMemory(stream.put()))) std::abort();
  if (size && FAILED(stream->Write(data, static_cast<std::uint32_t>(size), nullptr))) std::abort();
  if (FAILED(stream->Seek(0, STREAM_SEEK_SET, nullptr))) std::abort();
  ComPtr<IMediaControl> graph;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID,
                              graph.put_void())))
    std::abort();
  ComPtr<IPersistStream> persist = graph.As<IPersistStream>();
  if (FAILED(persist->Load(stream.get()))) {
    ComPtr<IUnknown> filters;
    ComPtr<IAMCollection> collection;
    std::int32_t count = -1;
    if (SUCCEEDED(graph->get_FilterCollection(filters.put())) &&
        SUCCEEDED(filters->QueryInterface(IAMCollection::kIID, collection.put_void())) &&
        SUCCEEDED(collection->get_Count(&count)) && count != 0) {
      std::fprintf(stderr, "graphstream_fuzzer: a failed load left %d filters\n", count);
      std::abort();
    }
  }
  return 0;
}
