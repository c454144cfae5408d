/*
 * Manages raw VARIANT structures and converts them to and from the typed Variant class. Strings
 * and object pointers in a raw VARIANT are owned by it unless VT_BYREF is set, so VariantClear
 * must release what VariantCopy and ToRaw put there. The Variant accessors follow references
 * first, then read the stored alternative, and raise error 13 when it does not fit.
 */
#include "platform/com/variant.h"

#include <cstring>

#include "platform/com/dispatch.h"
#include "platform/com/error.h"

namespace tessoma {

// Overwrites without releasing, so use it on fresh storage; a VARIANT that owns something needs
// VariantClear.
void VariantInit(VARIANT* v) { std::memset(v, 0, sizeof *v); }

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  // A by-reference VARIANT only points at someone else's value, so nothing is released and just
  // the structure is zeroed.
  if (!(v->vt & VT_BYREF)) {
    switch (v->vt) {
      case VT_BSTR: SysFreeString(v->bstrVal); break;
      case VT_UNKNOWN:
      case VT_DISPATCH:
        if (v->punkVal) v->punkVal->Release();
        break;
      default:
        // Returns before the reset, so a refused array VARIANT is left unchanged.
        if (v->vt & VT_ARRAY) return DISP_E_BADVARTYPE;  // no safe arrays cross this layer
        break;
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest == src) return S_OK;
  // The copy is completed in tmp before dest is touched. A failed allocation therefore leaves dest
  // as it was, and the new reference is taken before the old one is dropped, which matters when
  // both are the same object.
  VARIANT tmp = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt == VT_BSTR && src->bstrVal) {
      // The explicit length keeps embedded null characters.
      tmp.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
      if (!tmp.bstrVal) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
      src->punkVal->AddRef();
    } else if (src->vt & VT_ARRAY) {
      return DISP_E_BADVARTYPE;
    }
  }
  VariantClear(dest);
  *dest = tmp;
  return S_OK;
}

namespace {
constexpr std::int32_t kTypeMismatch = 13;

struct TypeOf {
  VARTYPE operator()(std::monostate) const { return VT_EMPTY; }
  VARTYPE operator()(Variant::Null) const { return VT_NULL; }
  VARTYPE operator()(std::int16_t) const { return VT_I2; }
  VARTYPE operator()(std::int32_t) const { return VT_I4; }
  VARTYPE operator()(std::int64_t) const { return VT_I8; }
  VARTYPE operator()(std::uint8_t) const { return VT_UI1; }
  VARTYPE operator()(float) const { return VT_R4; }
  VARTYPE operator()(double) const { return VT_R8; }
  VARTYPE operator()(Variant::Bool) const { return VT_BOOL; }
  VARTYPE operator()(Variant::ErrorCode) const { return VT_ERROR; }
  VARTYPE operator()(const std::u16string&) const { return VT_BSTR; }
  VARTYPE operator()(const ComPtr<IUnknown>&) const { return VT_UNKNOWN; }
  VARTYPE operator()(const VariantArray&) const { return VT_ARRAY | VT_VARIANT; }
  // A reference reports its target's type with the flag added: one to a 32-bit integer gives VT_I4
  // | VT_BYREF.
  VARTYPE operator()(Variant::Ref r) const { return static_cast<VARTYPE>(r.target->Type() | VT_BYREF); }
};
}  // namespace

VARTYPE Variant::Type() const { return std::visit(TypeOf{}, v_); }

// Follows a chain of references to the first value that is not one, or returns this object itself.
// The result lives in the target, so the target must outlive its use, and a chain must not lead
// back to itself.
const Variant& Variant::Deref() const {
  const Variant* v = this;
  while (auto* r = std::get_if<Ref>(&v->v_)) v = r->target;
  return *v;
}

Variant& Variant::Deref() {
  Variant* v = this;
  while (auto* r = std::get_if<Ref>(&v->v_)) v = r->target;
  return *v;
}

// Accepts the integer types, Bool, ErrorCode and empty, which counts as 0. Floating-point values,
// strings and Null are not converted and raise 13. A Bool gives its stored number, not a
// normalized 0 or 1.
std::int64_t Variant::AsInt64() const {
  const auto& v = Deref().v_;
  if (auto* p = std::get_if<std::int16_t>(&v)) return *p;
  if (auto* p = std::get_if<std::int32_t>(&v)) return *p;
  if (auto* p = std::get_if<std::int64_t>(&v)) return *p;
  if (auto* p = std::get_if<std::uint8_t>(&v)) return *p;
  if (auto* p = std::get_if<Bool>(&v)) return p->value;
  if (auto* p = std::get_if<ErrorCode>(&v)) return p->value;
  if (std::holds_alternative<std::monostate>(v)) return 0;
  Raise(kTypeMismatch, u"Type mismatch");
}

std::int32_t Variant::AsInt32() const {
  std::int64_t v = AsInt64();
  // The value is read at 64 bits and checked before narrowing: 2147483648 raises error 6 instead
  // of wrapping to a negative number.
  if (v < INT32_MIN || v > INT32_MAX) Raise(err::kOverflow);
  return static_cast<std::int32_t>(v);
}

std::u16string Variant::AsString() const {
  // No number is formatted here: an integer raises 13, while empty gives an empty string.
  const auto& v = Deref().v_;
  if (auto* p = std::get_if<std::u16string>(&v)) return *p;
  if (std::holds_alternative<std::monostate>(v)) return {};
  Raise(kTypeMismatch, u"Type mismatch");
}

ComPtr<IUnknown> Variant::AsObject() const {
  const auto& v = Deref().v_;
  if (auto* p = std::get_if<ComPtr<IUnknown>>(&v)) return *p;
  Raise(kTypeMismatch, u"Type mismatch");
}

// Returns the stored array itself, not a copy, so the reference is good only while the variant
// keeps that array.
const VariantArray& Variant::AsArray() const {
  if (auto* p = std::get_if<VariantArray>(&Deref().v_)) return *p;
  Raise(kTypeMismatch, u"Type mismatch");
}

VariantArray& Variant::AsArray() {
  if (auto* p = std::get_if<VariantArray>(&Deref().v_)) return *p;
  Raise(kTypeMismatch, u"Type mismatch");
}

// Three elements give 2, and an empty array gives -1, so a loop from 0 to UBound runs no times.
std::int32_t Variant::UBound() const { return static_cast<std::int32_t>(AsArray().size()) - 1; }

HRESULT Variant::ToRaw(VARIANT* out) const {
  VariantInit(out);
  const auto& v = Deref().v_;
  // The type is taken after Deref, so a reference goes out as a plain value without VT_BYREF.
  VARTYPE vt = Deref().Type();
  out->vt = vt;
  if (auto* p = std::get_if<std::int16_t>(&v)) out->iVal = *p;
  else if (auto* p = std::get_if<std::int32_t>(&v)) out->lVal = *p;
  else if (auto* p = std::get_if<std::int64_t>(&v)) out->llVal = *p;
  else if (auto* p = std::get_if<std::uint8_t>(&v)) out->bVal = *p;
  else if (auto* p = std::get_if<float>(&v)) out->fltVal = *p;
  else if (auto* p = std::get_if<double>(&v)) out->dblVal = *p;
  else if (auto* p = std::get_if<Bool>(&v)) out->boolVal = p->value;
  else if (auto* p = std::get_if<ErrorCode>(&v)) out->scode = p->value;
  else if (auto* p = std::get_if<std::u16string>(&v)) {
    out->bstrVal = SysAllocStringLen(p->data(), static_cast<std::uint32_t>(p->size()));
    if (!out->bstrVal) {
      // The type was set before the allocation, so it is put back to empty on failure.
      out->vt = VT_EMPTY;
      return E_OUTOFMEMORY;
    }
  } else if (auto* p = std::get_if<ComPtr<IUnknown>>(&v)) {
    out->punkVal = p->get();
    // This reference belongs to the raw VARIANT, and VariantClear releases it.
    if (out->punkVal) out->punkVal->AddRef();
  } else if (std::holds_alternative<VariantArray>(v)) {
    // VariantClear refuses array types, so the output must not keep one.
    out->vt = VT_EMPTY;
    return DISP_E_BADVARTYPE;
  }
  return S_OK;
}

Variant Variant::FromRaw(const VARIANT& raw) {
  // Matches the whole type word, so anything with VT_BYREF or VT_ARRAY set falls to the default
  // and raises 13.
  switch (raw.vt) {
    case VT_EMPTY: return Variant();
    case VT_NULL: return Variant(Null{});
    case VT_I2: return Variant(raw.iVal);
    case VT_I4:
    case VT_INT: return Variant(raw.lVal);
    case VT_UI4:
    // Widened to 64 bits because 4294967295 would not fit a signed 32-bit integer. The signed
    // 8-bit and unsigned 16-bit cases below widen to keep their values too.
    case VT_UINT: return Variant(static_cast<std::int64_t>(raw.ulVal));
    case VT_I8: return Variant(raw.llVal);
    case VT_UI1: return Variant(raw.bVal);
    case VT_I1: return Variant(static_cast<std::int16_t>(raw.cVal));
    case VT_UI2: return Variant(static_cast<std::int32_t>(raw.uiVal));
    case VT_R4: return Variant(raw.fltVal);
    case VT_R8: return Variant(raw.dblVal);
    case VT_BOOL: return Variant(Bool{raw.boolVal});
    case VT_ERROR: return Variant(ErrorCode{raw.scode});
    // A null BSTR stands for the empty string, so it gives a string value rather than an empty
    // variant.
    case VT_BSTR: return Variant(raw.bstrVal ? std::u16string(raw.bstrVal, SysStringLen(raw.bstrVal)) : std::u16string());
    case VT_UNKNOWN:
    // Both pointer types become one alternative, so a value read as VT_DISPATCH is written back by
    // ToRaw as VT_UNKNOWN.
    case VT_DISPATCH: return Variant(ComPtr<IUnknown>(raw.punkVal));
    default: Raise(kTypeMismatch, u"Type mismatch");
  }
}

}  // namespace tessoma
