// VARIANT: the raw tagged value of slot calls, and Variant, the owning value the system's
// procedures pass around (empty, numbers, Booleans, text, objects, 0-based arrays, references
// to a caller's variable). Same thread rules as the values it holds.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/comptr.h"

namespace tessoma {

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
constexpr VARIANT_BOOL ToVariantBool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

enum : VARTYPE {
  VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7,
  VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13,
  VT_DECIMAL = 14, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
  VT_INT = 22, VT_UINT = 23, VT_VOID = 24, VT_HRESULT = 25, VT_PTR = 26,
  VT_ARRAY = 0x2000, VT_BYREF = 0x4000, VT_TYPEMASK = 0x0FFF,
};

struct IDispatch;

// Laid out as the platform's VARIANT: type, three reserved words, then the value.
struct VARIANT {
  VARTYPE vt;
  std::uint16_t wReserved1, wReserved2, wReserved3;
  union {
    std::int64_t llVal;
    std::uint64_t ullVal;
    std::int32_t lVal;
    std::uint32_t ulVal;
    std::int16_t iVal;
    std::uint16_t uiVal;
    std::int8_t cVal;
    std::uint8_t bVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    void* byref;
    struct {
      void* pvRecord;
      void* pRecInfo;
    } brecord;
  };
};
static_assert(sizeof(VARIANT) == 8 + 2 * sizeof(void*));

void VariantInit(VARIANT* v);
// Frees what the value owns (BSTR, object reference) and leaves VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);

class Variant;
using VariantArray = std::vector<Variant>;

class Variant {
 public:
  struct Null {};
  struct Bool {
    VARIANT_BOOL value;
  };
  struct ErrorCode {
    HRESULT value;
  };
  // Refers to a caller's variable, as a by-reference argument does.
  struct Ref {
    Variant* target;
  };

  Variant() = default;
  Variant(std::int16_t v) : v_(v) {}
  Variant(std::int32_t v) : v_(v) {}
  Variant(std::int64_t v) : v_(v) {}
  Variant(std::uint8_t v) : v_(v) {}
  Variant(float v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(Bool v) : v_(v) {}
  Variant(Null v) : v_(v) {}
  Variant(ErrorCode v) : v_(v) {}
  Variant(std::u16string v) : v_(std::move(v)) {}
  Variant(const char16_t* v) : v_(std::u16string(v)) {}
  Variant(ComPtr<IUnknown> v) : v_(std::move(v)) {}
  Variant(VariantArray v) : v_(std::move(v)) {}
  Variant(Ref v) : v_(v) {}

  static Variant FromBool(bool b) { return Variant(Bool{ToVariantBool(b)}); }
  // An address, passed as a pointer-sized integer (VT_I8 here).
  static Variant FromPointer(const void* p) { return Variant(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p))); }
  static Variant ByRef(Variant& target) { return Variant(Ref{&target}); }

  // The value's type; a reference reports its target's type with VT_BYREF.
  VARTYPE Type() const;
  // The value behind a reference, or this value.
  const Variant& Deref() const;
  Variant& Deref();

  bool IsEmpty() const { return Deref().Type() == VT_EMPTY; }
  bool IsArray() const { return (Deref().Type() & VT_ARRAY) != 0; }
  bool IsObject() const { return std::holds_alternative<ComPtr<IUnknown>>(Deref().v_); }

  // Typed reads; a value of another kind raises a type-mismatch error (13).
  std::int32_t AsInt32() const;
  std::int64_t AsInt64() const;
  std::u16string AsString() const;
  ComPtr<IUnknown> AsObject() const;
  const VariantArray& AsArray() const;
  VariantArray& AsArray();
  // Upper bound of a 0-based array: its size minus one (-1 for an empty array).
  std::int32_t UBound() const;

  template <typename T>
  const T* Get() const { return std::get_if<T>(&Deref().v_); }

  // Fills a raw VARIANT with a copy of this value (a reference is read through).
  HRESULT ToRaw(VARIANT* out) const;
  static Variant FromRaw(const VARIANT& raw);

 private:
  std::variant<std::monostate, Null, std::int16_t, std::int32_t, std::int64_t, std::uint8_t, float, double, Bool,
               ErrorCode, std::u16string, ComPtr<IUnknown>, VariantArray, Ref>
      v_;
};

// Owns one raw VARIANT.
class RawVariant {
 public:
  RawVariant() { VariantInit(&v_); }
  RawVariant(const RawVariant&) = delete;
  RawVariant& operator=(const RawVariant&) = delete;
  ~RawVariant() { VariantClear(&v_); }
  VARIANT* get() { return &v_; }
  const VARIANT* get() const { return &v_; }
  VARIANT* operator->() { return &v_; }

 private:
  VARIANT v_;
};

}  // namespace tessoma
