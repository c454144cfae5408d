// The number of the error a call raises; a test failure when it raises none.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/com.h"

namespace tessoma {

inline std::int32_t RaisedNumber(const std::function<void()>& call, std::u16string* description = nullptr) {
  try {
    call();
  } catch (const RaisedError& e) {
    if (description) *description = e.Description();
    return e.Number();
  }
  ADD_FAILURE() << "nothing was raised";
  return 0;
}

}  // namespace tessoma
