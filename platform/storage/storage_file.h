// The file behind a root storage: its folder's descriptor and its name there (so a commit
// lands beside it whatever the current folder becomes), and the descriptor that holds its
// share locks for the storage's life. Caller's thread.
#pragma once
#include <memory>
#include <string>

#include "platform/com/hresult.h"
#include "platform/storage/access_mode.h"
#include "platform/storage/compound_image.h"
#include "platform/handle/posix.h"

namespace tessoma::storage {

class StorageFile final {
 public:
  StorageFile(const StorageFile&) = delete;
  StorageFile& operator=(const StorageFile&) = delete;

  // An existing file, opened for reading with its share locks taken. A symbolic link is
  // followed, so commits replace the file it names and keep the link.
  [[nodiscard]] static HRESULT Open(const std::string& path, const AccessMode& mode,
                                    std::unique_ptr<StorageFile>* file);
  // A new file holding content. An existing one gives STG_E_FILEALREADYEXISTS, or with
  // mode.create is replaced, once no other open's sharing forbids it. With mode.create and
  // mode.transacted nothing is written: the name keeps what it holds (an existing file stays
  // locked) until the first Replace, and content is not used.
  [[nodiscard]] static HRESULT Create(const std::string& path, const AccessMode& mode, const Bytes& content,
                                      std::unique_ptr<StorageFile>* file);
  // Up to size bytes from the start of the file at path, without locks (for StgIsStorageFile).
  [[nodiscard]] static HRESULT ReadStart(const std::string& path, std::size_t size, Bytes* start);

  // The whole file as it stands.
  [[nodiscard]] HRESULT ReadContent(Bytes* content) const;
  // Puts content in the file's place; the locks move to the new file. On failure before the
  // rename, the file is as it was.
  [[nodiscard]] HRESULT Replace(const Bytes& content);

 private:
  StorageFile(UniqueFd folder, std::string name, UniqueFd fd, const AccessMode& mode);

  UniqueFd folder_;
  std::string name_;
  UniqueFd fd_;
  AccessMode mode_;
};

}  // namespace tessoma::storage
