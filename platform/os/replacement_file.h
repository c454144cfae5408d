// The one atomic file replace: the next version of a file is written under a temporary name
// in the file's folder and renamed over the file, so the path names a whole version at every
// moment and a failure leaves the old one as it was. ReplaceFile is the whole job for one
// path; ReplacementFile is its steps, for writers that lock or keep the new file open.
// Caller's thread.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/handle/posix.h"

namespace tessoma::os {

// Writes data as the file at path. 0, or the errno of the step that failed. A path naming a
// folder or a file we may not write fails with EISDIR or EACCES, as opening it for writing
// would. The new file gets the usual permissions (0666 less the umask).
[[nodiscard]] int ReplaceFile(const std::string& path, const void* data, std::size_t size);

class ReplacementFile final {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Removes the temporary file unless it was published.
  ~ReplacementFile();

  // 0 or the errno. folderFd is the folder's descriptor (borrowed; it outlives this); the new
  // file gets keepMode's permission bits, or the usual ones (0666 less the umask).
  [[nodiscard]] int Create(int folderFd, const std::string& name, std::optional<mode_t> keepMode);
  // Opened for reading and writing, so it can carry locks before anyone else sees it.
  int Fd() const { return fd_.get(); }
  // Writes the whole content.
  [[nodiscard]] int Write(const void* data, std::size_t size);
  // Syncs what was written to the device.
  [[nodiscard]] int Sync();
  // Closes the new file, with close's own report (a deferred write error shows here).
  [[nodiscard]] int Close();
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

}  // namespace tessoma::os
