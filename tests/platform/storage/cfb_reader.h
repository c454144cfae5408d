// A small reader of compound files written from the file format alone, without libgsf, so
// tests can check what the writer put where: the streams of the root storage, and whether
// each lives in the mini stream (small blocks) or in big blocks of its own.
#pragma once
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tessoma::testing {

struct CfbStream {
  std::u16string name;
  std::string bytes;
  bool inMiniStream = false;
};

namespace cfb_detail {
inline std::uint32_t U32(const std::string& f, std::size_t at) {
  std::uint32_t v = 0;
  if (at + 4 <= f.size()) std::memcpy(&v, f.data() + at, 4);
  return v;
}
inline std::uint16_t U16(const std::string& f, std::size_t at) {
  std::uint16_t v = 0;
  if (at + 2 <= f.size()) std::memcpy(&v, f.data() + at, 2);
  return v;
}
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
}  // namespace cfb_detail

// The root's streams, or nothing when the file breaks a rule this reader checks.
inline std::optional<std::vector<CfbStream>> ReadCfbRootStreams(const std::string& file) {
  using namespace cfb_detail;
  static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  if (file.size() < 512 || file.compare(0, 8, kSignature, 8) != 0) return std::nullopt;
  if (U16(file, 0x1C) != 0xFFFE || U16(file, 0x1A) != 3 || U16(file, 0x1E) != 9 || U16(file, 0x20) != 6)
    return std::nullopt;
  if (U32(file, 0x48) != 0) return std::nullopt;  // no DIFAT sectors for files this small
  const std::uint32_t cutoff = U32(file, 0x38);

  auto sector = [&](std::uint32_t n) { return (static_cast<std::size_t>(n) + 1) * 512; };
  std::vector<std::uint32_t> fat;
  for (std::uint32_t i = 0; i < U32(file, 0x2C) && i < 109; ++i) {
    const std::size_t at = sector(U32(file, 0x4C + 4 * i));
    if (at + 512 > file.size()) return std::nullopt;
    for (int k = 0; k < 128; ++k) fat.push_back(U32(file, at + 4 * k));
  }
  auto chain = [&](const std::vector<std::uint32_t>& table, std::uint32_t start) {
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t s = start; s != kEndOfChain; s = table[s]) {
      if (s >= table.size() || blocks.size() > table.size()) return std::vector<std::uint32_t>{};
      blocks.push_back(s);
    }
    return blocks;
  };
  auto bigStream = [&](std::uint32_t start) {
    std::string out;
    for (std::uint32_t s : chain(fat, start)) out += file.substr(sector(s), 512);
    return out;
  };

  const std::string directory = bigStream(U32(file, 0x30));
  if (directory.size() < 128 || directory[0x42] != 5) return std::nullopt;  // entry 0 is the root
  const std::string miniStream = bigStream(U32(directory, 0x74));
  std::vector<std::uint32_t> miniFat;
  const std::string miniFatBytes = U32(file, 0x40) ? bigStream(U32(file, 0x3C)) : std::string();
  for (std::size_t at = 0; at + 4 <= miniFatBytes.size(); at += 4) miniFat.push_back(U32(miniFatBytes, at));

  std::vector<CfbStream> streams;
  std::vector<std::uint32_t> pending = {U32(directory, 0x4C)};
  std::size_t visited = 0;
  while (!pending.empty()) {
    const std::uint32_t id = pending.back();
    pending.pop_back();
    if (id == 0xFFFFFFFF) continue;
    const std::size_t e = static_cast<std::size_t>(id) * 128;
    if (e + 128 > directory.size() || ++visited > directory.size() / 128) return std::nullopt;
    pending.push_back(U32(directory, e + 0x44));
    pending.push_back(U32(directory, e + 0x48));
    if (directory[e + 0x42] != 2) continue;  // storages are not looked into
    CfbStream s;
    const std::uint16_t nameBytes = U16(directory, e + 0x40);
    if (nameBytes < 2 || nameBytes > 64) return std::nullopt;
    s.name.resize(nameBytes / 2 - 1);
    std::memcpy(s.name.data(), directory.data() + e, s.name.size() * 2);
    const std::uint32_t size = U32(directory, e + 0x78);
    const std::uint32_t start = U32(directory, e + 0x74);
    s.inMiniStream = size < cutoff;
    if (size == 0) {
    } else if (s.inMiniStream) {
      for (std::uint32_t m : chain(miniFat, start)) s.bytes += miniStream.substr(static_cast<std::size_t>(m) * 64, 64);
    } else {
      s.bytes = bigStream(start);
    }
    if (s.bytes.size() < size) return std::nullopt;
    s.bytes.resize(size);
    streams.push_back(std::move(s));
  }
  return streams;
}

}  // namespace tessoma::testing
