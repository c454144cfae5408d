// HRESULT: the 32-bit status every platform call returns. Any thread.
#pragma once
#include <cstdint>

namespace tessoma {

using HRESULT = std::int32_t;

// The top bit marks failure, so the sign decides. Positive codes such as S_FALSE count as success.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Reinterprets the usual hexadecimal form as signed: 0x80004005 becomes -2147467259. Being
// constexpr, it lets these codes serve as case labels.
constexpr HRESULT HResult(std::uint32_t value) { return static_cast<HRESULT>(value); }

inline constexpr HRESULT S_OK = 0;
// A success that carries a remark, such as a short read from a stream. FAILED and RaiseIfFailed
// let it through, so a caller that cares must compare for it.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HResult(0x80004001);
// ComObject::QueryInterface returns this with the caller's pointer set to null.
inline constexpr HRESULT E_NOINTERFACE = HResult(0x80004002);
inline constexpr HRESULT E_POINTER = HResult(0x80004003);
inline constexpr HRESULT E_ABORT = HResult(0x80004004);
inline constexpr HRESULT E_FAIL = HResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = HResult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = HResult(0x80070005);
inline constexpr HRESULT E_HANDLE = HResult(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = HResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = HResult(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HResult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HResult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HResult(0x80040154);
// CLSIDFromString gives this for text that is not in the braced form; null pointers get
// E_INVALIDARG instead.
inline constexpr HRESULT CO_E_CLASSSTRING = HResult(0x800401F3);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HResult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = HResult(0x80020003);
// Not the same number as 13, which the Variant accessors raise for a mismatch.
inline constexpr HRESULT DISP_E_TYPEMISMATCH = HResult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = HResult(0x80020006);
// The raw VARIANT functions return this for arrays, which they do not carry.
inline constexpr HRESULT DISP_E_BADVARTYPE = HResult(0x80020008);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = HResult(0x8002000E);
inline constexpr HRESULT DISP_E_BADCALLEE = HResult(0x80020010);
inline constexpr HRESULT DISP_E_BADINDEX = HResult(0x8002000B);
// Structured storage.
inline constexpr HRESULT STG_E_INVALIDFUNCTION = HResult(0x80030001);
// Each storage code in this group has its text in StandardErrorDescription; a new one needs an
// entry there, or errors raised from it have an empty description.
inline constexpr HRESULT STG_E_FILENOTFOUND = HResult(0x80030002);
inline constexpr HRESULT STG_E_PATHNOTFOUND = HResult(0x80030003);
inline constexpr HRESULT STG_E_ACCESSDENIED = HResult(0x80030005);
inline constexpr HRESULT STG_E_INVALIDHANDLE = HResult(0x80030006);
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = HResult(0x80030008);
inline constexpr HRESULT STG_E_INVALIDPOINTER = HResult(0x80030009);
inline constexpr HRESULT STG_E_WRITEFAULT = HResult(0x8003001D);
inline constexpr HRESULT STG_E_READFAULT = HResult(0x8003001E);
inline constexpr HRESULT STG_E_SHAREVIOLATION = HResult(0x80030020);
inline constexpr HRESULT STG_E_LOCKVIOLATION = HResult(0x80030021);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = HResult(0x80030050);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = HResult(0x80030057);
inline constexpr HRESULT STG_E_MEDIUMFULL = HResult(0x80030070);
inline constexpr HRESULT STG_E_INVALIDHEADER = HResult(0x800300FB);
inline constexpr HRESULT STG_E_INVALIDNAME = HResult(0x800300FC);
inline constexpr HRESULT STG_E_INVALIDFLAG = HResult(0x800300FF);
inline constexpr HRESULT STG_E_REVERTED = HResult(0x80030102);

// Win32 error codes folded into an HRESULT (FACILITY_WIN32).
constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t code) {
  // Zero is success in Win32 and must not gain the failure bit. Otherwise the low 16 bits are
  // kept: 206 is 0xCE and gives 0x800700CE. Pass plain Win32 codes only, since an HRESULT would
  // lose its own facility.
  return code == 0 ? S_OK : HResult((code & 0xFFFFu) | 0x80070000u);
}
// A path or one of its names longer than the system allows (ERROR_FILENAME_EXCED_RANGE).
inline constexpr HRESULT HRESULT_FILENAME_EXCED_RANGE = HRESULT_FROM_WIN32(206);

}  // namespace tessoma
