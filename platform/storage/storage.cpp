// The file-level calls: StgIsStorageFile, StgCreateDocfile and StgOpenStorage.
#include "platform/storage.h"

#include <new>

#include "platform/com/text.h"
#include "platform/storage/access_mode.h"
#include "platform/storage/compound_image.h"
#include "platform/storage/root_storage.h"
#include "platform/storage/storage_file.h"

namespace tessoma {

using storage::AccessMode;
using storage::Bytes;
using storage::CompoundStorage;
using storage::ModeUse;
using storage::RootStorage;
using storage::StorageFile;

// Takes no share locks and reads at most the 512 header bytes. A file of 100 bytes, or something
// that is not a regular file, yields a short buffer and so S_FALSE; a path that cannot be opened
// yields a failure.
HRESULT StgIsStorageFile(const char16_t* pwcsName) {
  if (!pwcsName || !*pwcsName) return STG_E_INVALIDNAME;
  try {
    Bytes start;
    if (HRESULT hr = StorageFile::ReadStart(ToUtf8(pwcsName), storage::kCompoundHeaderSize, &start); FAILED(hr))
      return hr;
    return storage::HasCompoundSignature(start.data(), start.size()) ? S_OK : S_FALSE;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT StgCreateDocfile(const char16_t* pwcsName, std::uint32_t grfMode, std::uint32_t reserved,
                         IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (reserved != 0) return STG_E_INVALIDPARAMETER;
  AccessMode mode;
  if (HRESULT hr = storage::ParseAccessMode(grfMode, ModeUse::kCreateFile, &mode); FAILED(hr)) return hr;
  // ole32 makes a temporary file for a null name; nothing here asks for one.
  if (!pwcsName || !*pwcsName) return STG_E_INVALIDNAME;
  try {
    Bytes empty;
    // The empty image is built before the path is touched, so a failure here leaves whatever is
    // there alone.
    if (HRESULT hr = storage::WriteCompoundFile(CompoundStorage{}, &empty); FAILED(hr)) return hr;
    std::unique_ptr<StorageFile> file;
    // In transacted mode with the create flag this does not write the image: the name stays as it
    // is until the first Commit, while the storage below starts out empty either way.
    if (HRESULT hr = StorageFile::Create(ToUtf8(pwcsName), mode, empty, &file); FAILED(hr)) return hr;
    *ppstgOpen = new RootStorage(std::move(file), mode, CompoundStorage{});
    return S_OK;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT StgOpenStorage(const char16_t* pwcsName, IStorage* pstgPriority, std::uint32_t grfMode, void* snbExclude,
                       std::uint32_t reserved, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (pstgPriority || snbExclude || reserved != 0) return STG_E_INVALIDPARAMETER;
  AccessMode mode;
  if (HRESULT hr = storage::ParseAccessMode(grfMode, ModeUse::kOpenFile, &mode); FAILED(hr)) return hr;
  // The mode is checked before the name, so a call with both wrong reports the mode.
  if (!pwcsName || !*pwcsName) return STG_E_INVALIDNAME;
  try {
    std::unique_ptr<StorageFile> file;
    // Open returns with the share locks already taken, so the content read next is that of the
    // locked file. If a later step fails, file is destroyed on return and its locks go with it.
    if (HRESULT hr = StorageFile::Open(ToUtf8(pwcsName), mode, &file); FAILED(hr)) return hr;
    Bytes image;
    if (HRESULT hr = file->ReadContent(&image); FAILED(hr)) return hr;
    CompoundStorage content;
    // Parsed in full before the storage object exists, so a damaged file fails the open and
    // *ppstgOpen stays null.
    if (HRESULT hr = storage::ReadCompoundFile(image, &content); FAILED(hr)) return hr;
    *ppstgOpen = new RootStorage(std::move(file), mode, std::move(content));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

}  // namespace tessoma
