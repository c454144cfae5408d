// The next version of a file: written under a temporary name in the file's folder, made
// durable, then renamed over the file, so the path names a whole version at every moment and
// a failure leaves the old one as it was. Caller's thread.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/storage/compound_image.h"
#include "platform/storage/unique_fd.h"

namespace tessoma::storage {

class ReplacementFile final {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Removes the temporary file unless it was published.
  ~ReplacementFile();

  // 0 or the errno. folderFd is the folder's descriptor; the new file gets keepMode's
  // permission bits, or the usual ones (0666 less the umask) for a file that is new.
  [[nodiscard]] int Create(int folderFd, const std::string& name, std::optional<mode_t> keepMode);
  // Opened for reading and writing, so it can carry locks before anyone else sees it.
  int Fd() const { return fd_.get(); }
  // Writes the whole content and syncs it to the device.
  [[nodiscard]] int Write(const Bytes& content);
  // Renames over the target; with replaceExisting false only where nothing is there yet
  // (EEXIST otherwise).
  [[nodiscard]] int Publish(bool replaceExisting);
  // After Publish: syncs the folder, so the rename lasts too.
  [[nodiscard]] int SyncFolder();
  // After Publish: the descriptor of the file now at the target's path.
  [[nodiscard]] UniqueFd TakeFd() { return std::move(fd_); }

 private:
  int folderFd_ = -1;
  std::string name_;
  std::string tempName_;
  UniqueFd fd_;
};

}  // namespace tessoma::storage
