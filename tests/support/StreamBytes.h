// A stream's whole content, from its start, as a string of bytes.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/com/stream.h"

namespace tessoma::testing {

inline std::string ReadAll(IStream* stream) {
  std::string all;
  EXPECT_EQ(stream->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
  char chunk[1000];
  std::uint32_t got = 0;
  while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got > 0) all.append(chunk, got);
  return all;
}

}  // namespace tessoma::testing
