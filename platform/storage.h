// Structured storage: compound files (the OLE2 compound document format) holding named
// streams, shaped like ole32's calls. Only what graph files need: the root storage of a file
// and the streams directly in it. Caller's thread; one storage and its streams are used on
// one thread at a time.
#pragma once
#include <cstdint>

#include "platform/com/stream.h"

namespace tessoma {

// Access, sharing and creation flags (grfMode).
inline constexpr std::uint32_t STGM_READ = 0x0;
inline constexpr std::uint32_t STGM_WRITE = 0x1;
inline constexpr std::uint32_t STGM_READWRITE = 0x2;
inline constexpr std::uint32_t STGM_SHARE_DENY_NONE = 0x40;
inline constexpr std::uint32_t STGM_SHARE_DENY_READ = 0x30;
inline constexpr std::uint32_t STGM_SHARE_DENY_WRITE = 0x20;
inline constexpr std::uint32_t STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr std::uint32_t STGM_CREATE = 0x1000;
inline constexpr std::uint32_t STGM_FAILIFTHERE = 0x0;
inline constexpr std::uint32_t STGM_DIRECT = 0x0;
inline constexpr std::uint32_t STGM_TRANSACTED = 0x10000;

// Commit flags.
inline constexpr std::uint32_t STGC_DEFAULT = 0;

// The STG_E codes live with the other codes, in platform/com/hresult.h.

// A storage: here always the root storage of a compound file.
struct IStorage : IUnknown {
  static constexpr IID kIID = GUID::Parse("{0000000B-0000-0000-C000-000000000046}");
  // A new stream of the given name (at most 31 units; none of / \ : !). grfMode must hold
  // STGM_SHARE_EXCLUSIVE and write access; STGM_CREATE replaces a stream of that name,
  // otherwise an existing one gives STG_E_FILEALREADYEXISTS. A storage opened for reading
  // only gives STG_E_ACCESSDENIED. reserved1 and reserved2 must be 0.
  virtual HRESULT CreateStream(const char16_t* pwcsName, std::uint32_t grfMode, std::uint32_t reserved1,
                               std::uint32_t reserved2, IStream** ppstm) = 0;
  // The stream of that name, positioned at its start; STG_E_FILENOTFOUND when there is none.
  // grfMode must hold STGM_SHARE_EXCLUSIVE; write access needs a storage opened for it.
  // reserved1 must be null and reserved2 0.
  virtual HRESULT OpenStream(const char16_t* pwcsName, void* reserved1, std::uint32_t grfMode,
                             std::uint32_t reserved2, IStream** ppstm) = 0;
  // Transacted: writes the storage's streams as they stand into its file, replacing what the
  // file held, and makes them durable; until then the file is unchanged. Direct: flushes.
  virtual HRESULT Commit(std::uint32_t grfCommitFlags) = 0;
  // Transacted: forgets what was written since the last commit.
  virtual HRESULT Revert() = 0;

 protected:
  ~IStorage() = default;
};

// S_OK when the file is a compound file, S_FALSE when it exists but is not one;
// STG_E_FILENOTFOUND, STG_E_PATHNOTFOUND or STG_E_ACCESSDENIED when it cannot be read.
[[nodiscard]] HRESULT StgIsStorageFile(const char16_t* pwcsName);

// Creates a compound file and opens its root storage. With STGM_CREATE an existing file of
// that name is replaced at once by an empty compound file; without it an existing file gives
// STG_E_FILEALREADYEXISTS. grfMode must ask for write access. reserved must be 0.
[[nodiscard]] HRESULT StgCreateDocfile(const char16_t* pwcsName, std::uint32_t grfMode, std::uint32_t reserved,
                                       IStorage** ppstgOpen);

// Opens the root storage of an existing compound file; STG_E_FILEALREADYEXISTS when the
// file is not one (as ole32 answers), STG_E_FILENOTFOUND / STG_E_PATHNOTFOUND when it is
// missing. Sharing is kept among the program's processes with advisory locks: a file opened
// with STGM_SHARE_DENY_WRITE or STGM_SHARE_EXCLUSIVE refuses a conflicting open with
// STG_E_SHAREVIOLATION. pstgPriority and snbExclude must be null, reserved 0.
[[nodiscard]] HRESULT StgOpenStorage(const char16_t* pwcsName, IStorage* pstgPriority, std::uint32_t grfMode,
                                     void* snbExclude, std::uint32_t reserved, IStorage** ppstgOpen);

}  // namespace tessoma
