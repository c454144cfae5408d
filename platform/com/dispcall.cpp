/*
 * Calls a function whose signature is known only at run time, either a vtable slot of an object or
 * a plain address. The VARTYPEs are mapped to libffi types, the argument pointers are aimed at the
 * values inside the variants, and the result is put back into a variant. The returned HRESULT says
 * only whether the call could be made; the function's own result goes to pvargResult.
 */
#include "platform/com/dispcall.h"

#include <ffi.h>

#include <cstring>
#include <vector>

namespace tessoma {

namespace {

// The libffi type of a VARTYPE, or null for a type that cannot be passed exactly.
ffi_type* FfiTypeOf(VARTYPE vt) {
  // Tested before the switch, because the flag added to a base type matches no case there.
  if (vt & VT_BYREF) return &ffi_type_pointer;
  switch (vt) {
    case VT_I1: return &ffi_type_sint8;
    case VT_UI1: return &ffi_type_uint8;
    case VT_I2:
    case VT_BOOL: return &ffi_type_sint16;
    case VT_UI2: return &ffi_type_uint16;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
    case VT_HRESULT: return &ffi_type_sint32;
    case VT_UI4:
    case VT_UINT: return &ffi_type_uint32;
    case VT_I8:
    case VT_CY: return &ffi_type_sint64;
    case VT_UI8: return &ffi_type_uint64;
    case VT_R4: return &ffi_type_float;
    case VT_R8:
    case VT_DATE: return &ffi_type_double;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_PTR: return &ffi_type_pointer;
    default: return nullptr;
  }
}

// Owns a prepared call interface for the duration of one call.
class Cif {
 public:
  // libffi keeps the pointer to args rather than a copy, so the vector must stay alive and
  // unchanged until the call is done.
  bool Prepare(ffi_type* ret, std::vector<ffi_type*>& args) {
    return ffi_prep_cif(&cif_, FFI_DEFAULT_ABI, static_cast<unsigned>(args.size()), ret, args.data()) == FFI_OK;
  }
  ffi_cif* get() { return &cif_; }

 private:
  ffi_cif cif_{};
};

}  // namespace

HRESULT DispCallFunc(void* pvInstance, std::intptr_t oVft, CALLCONV cc, VARTYPE vtReturn, std::uint32_t cActuals,
                     const VARTYPE* prgvt, VARIANT* const* prgpvarg, VARIANT* pvargResult) {
  // On this platform both conventions are the one C calling convention.
  if (cc != CC_STDCALL && cc != CC_CDECL) return E_INVALIDARG;
  if (cActuals > 0 && (!prgvt || !prgpvarg)) return E_INVALIDARG;

  void* fn = nullptr;
  if (pvInstance) {
    // oVft is a byte offset: with 8-byte pointers, slot 3 is offset 24, and 24 / 8 gives table[3].
    // An offset between two slots is refused.
    if (oVft < 0 || oVft % static_cast<std::intptr_t>(sizeof(void*)) != 0) return E_INVALIDARG;
    void** table = *static_cast<void***>(pvInstance);
    if (!table) return E_POINTER;
    fn = table[oVft / static_cast<std::intptr_t>(sizeof(void*))];
  } else {
    fn = reinterpret_cast<void*>(oVft);
  }
  if (!fn) return E_POINTER;

  ffi_type* retType = &ffi_type_void;
  if (vtReturn != VT_EMPTY && vtReturn != VT_VOID) {
    retType = FfiTypeOf(vtReturn);
    if (!retType) return DISP_E_BADVARTYPE;
  }

  std::vector<ffi_type*> types;
  std::vector<void*> values;
  types.reserve(cActuals + 1);
  values.reserve(cActuals + 1);
  if (pvInstance) {
    types.push_back(&ffi_type_pointer);
    // The object is the hidden first argument. libffi wants the address of each value, hence the
    // address of the local pointer and not the pointer itself.
    values.push_back(&pvInstance);
  }
  for (std::uint32_t i = 0; i < cActuals; ++i) {
    // The type comes from prgvt, not from the variant's own vt, and nothing is converted, so the
    // two must agree.
    ffi_type* t = FfiTypeOf(prgvt[i]);
    if (!t) return DISP_E_BADVARTYPE;
    if (!prgpvarg[i]) return E_INVALIDARG;
    types.push_back(t);
    // Every value sits at the start of the union, as on the platform this is shaped like.
    values.push_back(&prgpvarg[i]->llVal);
  }

  Cif cif;
  if (!cif.Prepare(retType, types)) return E_INVALIDARG;

  // libffi widens small integral results to a full register.
  alignas(8) unsigned char ret[16] = {};
  ffi_call(cif.get(), FFI_FN(fn), ret, values.data());

  if (pvargResult) {
    // Reached only after the call, so an earlier error return leaves the caller's variant as it
    // was. It must hold a valid variant, since its old content is released here.
    VariantClear(pvargResult);
    pvargResult->vt = (vtReturn == VT_VOID) ? static_cast<VARTYPE>(VT_EMPTY) : vtReturn;
    if (retType != &ffi_type_void) {
      // Floating and 8-byte results lie in ret at their own size. Smaller integers are read as a
      // whole ffi_arg and cut down: a VT_I2 result of -1 arrives widened, and its low 16 bits,
      // 0xFFFF, read as -1 again.
      if (retType->type == FFI_TYPE_FLOAT || retType->type == FFI_TYPE_DOUBLE || retType->size == 8) {
        std::memcpy(&pvargResult->llVal, ret, retType->size);
      } else {
        ffi_arg wide;
        std::memcpy(&wide, ret, sizeof wide);
        switch (retType->size) {
          case 1: pvargResult->bVal = static_cast<std::uint8_t>(wide); break;
          case 2: pvargResult->uiVal = static_cast<std::uint16_t>(wide); break;
          case 4: pvargResult->ulVal = static_cast<std::uint32_t>(wide); break;
        }
      }
    }
  }
  return S_OK;
}

}  // namespace tessoma
