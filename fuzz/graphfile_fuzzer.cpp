// libFuzzer target: any bytes as a graph file on disk, through CreateGraphFromFile
// (the compound file, then the graph stream in it). Raised errors are expected outcomes; a
// crash, a leak or a sanitizer report is a finding.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphtools/GraphFiles.h"
#include "platform/com/text.h"
#include "platform/dshow.h"

namespace {

using namespace tessoma;

const std::string& FilePath() {
  static const std::string path = [] {
    std::string pattern = "/tmp/tessoma-graphfile-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern + "/input.grf";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterDShowClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = FilePath();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  try {
    ComPtr<IMediaControl> graph = CreateGraphFromFile(FromUtf8(path));
  } catch (const RaisedError&) {
  }
  return 0;
}
