// The one way a file is written: the next version of a regular file is written under a
// temporary name in its folder and renamed over it, so the path names a whole version at every
// moment and a failure leaves the old one as it was; a link is written through to what it
// names; a pipe, a device or one of the process's own descriptors gets the bytes streamed in.
// ReplaceFile is the whole job for one path; ReplacementFile is its steps, for writers that
// lock or keep the new file open. Caller's thread.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/handle/posix.h"

namespace tessoma::os {

// Writes data as the content at path; 0, or the errno of the step that failed.
//  - a regular file is replaced whole, keeping its permission bits and, where the process
//    may, its owner and group; a file we may not write fails with EACCES, as opening it for
//    writing would. A new file gets the usual permissions (0666 less the umask). The data and
//    the folder entry are on the device before 0 is returned.
//  - a symbolic link is followed to what it names (a link that leads nowhere: that file is
//    made), and the link stays a link.
//  - a FIFO or a character device is opened for writing (a FIFO waits for its reader) and
//    gets the bytes; /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are this
//    process's descriptor, which gets the bytes where it stands (WriteToDescriptor).
//  - a folder fails with EISDIR; anything else (a socket, a block device) with ENOTSUP, and
//    is left alone.
[[nodiscard]] int ReplaceFile(const std::string& path, const void* data, std::size_t size);

// Writes all of data to an open descriptor, where it stands, and syncs it when it is a file;
// 0 or the errno. A pipe whose reader has gone gives EPIPE, not the signal that would end
// the process.
[[nodiscard]] int WriteToDescriptor(int fd, const void* data, std::size_t size);

// The reason for a failure of the calls above, as the system words it; ENOTSUP says what
// ReplaceFile refuses.
std::string WriteFailureText(int error);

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
  // Gives the new file the owner and group of the file it replaces, as far as the process
  // may: the superuser both, the owner the group where it is a member; then puts back the
  // permission bits a change of owner clears. 0 or the errno of a failure other than EPERM.
  [[nodiscard]] int KeepOwner(const struct stat& replaced);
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
