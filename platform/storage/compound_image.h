// What a compound file holds, in memory, and its conversion to and from the file's bytes with
// libgsf's OLE2 reader and writer. Caller's thread.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/hresult.h"

namespace tessoma::storage {

using Bytes = std::vector<std::uint8_t>;
using ClassId = std::array<std::uint8_t, 16>;

struct CompoundStorage;

struct CompoundElement {
  std::u16string name;
  // A stream's bytes; null for a storage.
  std::shared_ptr<Bytes> stream;
  // A storage inside the root, kept as it was read so a commit writes it back unchanged.
  std::shared_ptr<const CompoundStorage> storage;
};

struct CompoundStorage {
  ClassId classId{};
  std::vector<CompoundElement> elements;
};

// A copy with copies of the streams; nested storages are shared, since nothing changes them.
[[nodiscard]] CompoundStorage CopyWithStreams(const CompoundStorage& from);

inline constexpr std::size_t kCompoundHeaderSize = 512;

// True when the bytes start with a whole header carrying the compound file signature.
[[nodiscard]] bool HasCompoundSignature(const std::uint8_t* data, std::size_t size);

// S_OK with the root storage; STG_E_FILEALREADYEXISTS when the bytes are not a compound
// file, STG_E_INVALIDHEADER when its structure cannot be read, STG_E_READFAULT when a
// stream's data cannot.
[[nodiscard]] HRESULT ReadCompoundFile(const Bytes& file, CompoundStorage* root);

// The bytes of a compound file holding root: streams under 4096 bytes in small blocks, the
// others in big blocks of 512.
[[nodiscard]] HRESULT WriteCompoundFile(const CompoundStorage& root, Bytes* file);

}  // namespace tessoma::storage
