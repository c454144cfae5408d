// IStream: a seekable byte stream (a compound file's stream, or memory). Caller's thread.
#pragma once
#include "platform/com/unknown.h"

namespace tessoma {

enum : std::uint32_t { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

struct ISequentialStream : IUnknown {
  static constexpr IID kIID = GUID::Parse("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
  // S_FALSE with fewer bytes read at the end of the stream.
  virtual HRESULT Read(void* pv, std::uint32_t cb, std::uint32_t* pcbRead) = 0;
  virtual HRESULT Write(const void* pv, std::uint32_t cb, std::uint32_t* pcbWritten) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  static constexpr IID kIID = GUID::Parse("{0000000C-0000-0000-C000-000000000046}");
  virtual HRESULT Seek(std::int64_t dlibMove, std::uint32_t dwOrigin, std::uint64_t* plibNewPosition) = 0;
  virtual HRESULT SetSize(std::uint64_t libNewSize) = 0;
  virtual HRESULT Commit(std::uint32_t grfCommitFlags) = 0;

 protected:
  ~IStream() = default;
};

// A growable stream in memory, for tests and for callers that keep a graph in memory.
[[nodiscard]] HRESULT CreateStreamOnMemory(IStream** ppStream);

}  // namespace tessoma
