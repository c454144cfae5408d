// RaisedError: the one raised-error type (number, source, description, where raised). Any thread.
#pragma once
#include <cstdint>
#include <exception>
#include <source_location>
#include <string>

#include "platform/com/hresult.h"

namespace tessoma {

// The standard automation error numbers the system raises itself.
namespace err {
inline constexpr std::int32_t kInvalidCall = 5;
inline constexpr std::int32_t kOverflow = 6;
inline constexpr std::int32_t kSubscriptOutOfRange = 9;
inline constexpr std::int32_t kDivisionByZero = 11;
inline constexpr std::int32_t kObjectNotSet = 91;
inline constexpr std::int32_t kProgramError = static_cast<std::int32_t>(0x80040000u);
}  // namespace err

// Source given to an error raised without one.
const std::u16string& DefaultErrorSource();
// The standard description of a standard number or a known HRESULT; empty when unknown.
std::u16string StandardErrorDescription(std::int32_t number);

class RaisedError final : public std::exception {
 public:
  // An empty source becomes the default source; an empty description the standard one.
  RaisedError(std::int32_t number, std::u16string description = {}, std::u16string source = {},
              std::source_location where = std::source_location::current());

  std::int32_t Number() const { return number_; }
  const std::u16string& Source() const { return source_; }
  const std::u16string& Description() const { return description_; }
  const std::source_location& Where() const { return where_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::int32_t number_;
  std::u16string description_;
  std::u16string source_;
  std::source_location where_;
  std::string what_;
};

[[noreturn]] void Raise(std::int32_t number, std::u16string description = {}, std::u16string source = {},
                        std::source_location where = std::source_location::current());

// Raises a failed HRESULT as its own number; success codes pass.
inline HRESULT RaiseIfFailed(HRESULT hr, std::source_location where = std::source_location::current()) {
  if (FAILED(hr)) Raise(hr, {}, {}, where);
  return hr;
}

// Raises 91 when the reference is unset, as using an unset object variable does.
template <typename P>
P& RequireObject(P& p, std::source_location where = std::source_location::current()) {
  if (!p) Raise(err::kObjectNotSet, {}, {}, where);
  return p;
}

}  // namespace tessoma
