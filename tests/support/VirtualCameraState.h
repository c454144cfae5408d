// A control folder of the virtual camera for one test process: faults switched on in one
// test do not reach tests running beside it. Restores TESSOMA_VCAM_STATE_DIR on exit.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace tessoma {

class ScopedVirtualCameraState final {
 public:
  ScopedVirtualCameraState() {
    if (const char* old = std::getenv("TESSOMA_VCAM_STATE_DIR")) previous_ = old;
    std::string pattern = (std::filesystem::temp_directory_path() / "tessoma-vcam-test-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    ::setenv("TESSOMA_VCAM_STATE_DIR", dir_.c_str(), 1);
  }
  ~ScopedVirtualCameraState() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    if (previous_)
      ::setenv("TESSOMA_VCAM_STATE_DIR", previous_->c_str(), 1);
    else
      ::unsetenv("TESSOMA_VCAM_STATE_DIR");
  }
  ScopedVirtualCameraState(const ScopedVirtualCameraState&) = delete;
  ScopedVirtualCameraState& operator=(const ScopedVirtualCameraState&) = delete;

  // Switches a fault on ("unplugged", "busy") or off.
  void Set(const char* name) { std::ofstream(dir_ / name) << "1\n"; }
  void Clear(const char* name) { std::filesystem::remove(dir_ / name); }
  // A file whose content counts ("mode").
  void Write(const char* name, const std::string& text) { std::ofstream(dir_ / name) << text; }

 private:
  std::filesystem::path dir_;
  std::optional<std::string> previous_;
};

}  // namespace tessoma
