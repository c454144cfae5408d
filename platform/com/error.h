// RaisedError: the one raised-error type (number, source, description, where raised). Any thread.
#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <version>

#include "platform/com/hresult.h"

#if defined(__cpp_lib_source_location)
#include <source_location>
namespace tessoma {
using SourceLocation = std::source_location;
}  // namespace tessoma
#else
namespace tessoma {
// clang 14 (the fuzz build) cannot use libstdc++'s std::source_location; the same interface
// over the builtins it has.
class SourceLocation final {
 public:
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                                          std::uint_least32_t line = __builtin_LINE()) noexcept {
    SourceLocation where;
    where.file_ = file;
    where.function_ = function;
    where.line_ = line;
    return where;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return 0; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  std::uint_least32_t line_ = 0;
};
}  // namespace tessoma
#endif

namespace tessoma {

// The standard automation error numbers the system raises itself.
namespace err {
inline constexpr std::int32_t kInvalidCall = 5;
inline constexpr std::int32_t kOverflow = 6;
inline constexpr std::int32_t kSubscriptOutOfRange = 9;
inline constexpr std::int32_t kDivisionByZero = 11;
inline constexpr std::int32_t kObjectNotSet = 91;
inline constexpr std::int32_t kNoSuchMember = 438;           // object has no such property or method
inline constexpr std::int32_t kDllEntryPointNotFound = 453;  // library lacks the entry point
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
              SourceLocation where = SourceLocation::current());

  std::int32_t Number() const { return number_; }
  const std::u16string& Source() const { return source_; }
  const std::u16string& Description() const { return description_; }
  const SourceLocation& Where() const { return where_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::int32_t number_;
  std::u16string description_;
  std::u16string source_;
  SourceLocation where_;
  std::string what_;
};

[[noreturn]] void Raise(std::int32_t number, std::u16string description = {}, std::u16string source = {},
                        SourceLocation where = SourceLocation::current());

// Raises a failed HRESULT as its own number; success codes pass.
inline HRESULT RaiseIfFailed(HRESULT hr, SourceLocation where = SourceLocation::current()) {
  if (FAILED(hr)) Raise(hr, {}, {}, where);
  return hr;
}

// Raises 91 when the reference is unset, as using an unset object variable does.
template <typename P>
P& RequireObject(P& p, SourceLocation where = SourceLocation::current()) {
  if (!p) Raise(err::kObjectNotSet, {}, {}, where);
  return p;
}

}  // namespace tessoma
