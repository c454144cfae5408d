/*
 * Asks a filter for its file sink interface and calls that interface by vtable slot, without a
 * declared C++ type for it. Each call's result is read as a 32-bit HRESULT, and just 0 counts as
 * success, so S_FALSE (1) gives VARIANT_FALSE too. A null Flt raises in CastToUnkByIID before any
 * slot is called.
 */
#include "graphtools/FileSinks.h"

#include "discovery/vtblCall.h"
#include "graphtools/BStrFromLPWStr.h"
#include "graphtools/CastToUnkByIID.h"

namespace tessoma {

namespace {
constexpr char16_t kFileSinkIID[] = u"{A2104830-7C70-11CF-8BCE-00AA00A3F1A6}";
// Slots count from 0 and IUnknown takes 0 to 2, so the interface's own methods start at 3.
constexpr std::int32_t kSetFileNameSlot = 3;
constexpr std::int32_t kGetCurFileSlot = 4;

std::intptr_t Address(const ComPtr<IUnknown>& p) { return reinterpret_cast<std::intptr_t>(p.get()); }
}  // namespace

VARIANT_BOOL CheckForFileSinkAndSetFileName(ComPtr<IUnknown> Flt, const std::optional<std::u16string>& FileName,
                                            udtCallRecord& call) {
  ComPtr<IUnknown> sink = CastToUnkByIID(std::move(Flt), kFileSinkIID);
  // Addresses travel as 64-bit values on this platform; no media type is given.
  const Variant result = vtblCall(
      Address(sink), kSetFileNameSlot,
      {Variant::FromPointer(FileName ? FileName->c_str() : nullptr), Variant::FromPointer(nullptr)}, call);
  return ToVariantBool(result.AsInt32() == 0);
}

VARIANT_BOOL CheckForFileSinkAndGetFileName(ComPtr<IUnknown> Flt, std::u16string& FileName, udtCallRecord& call) {
  ComPtr<IUnknown> sink = CastToUnkByIID(std::move(Flt), kFileSinkIID);
  // Receives the address of a text the sink allocates; the callee writes through the pointer
  // passed below.
  std::intptr_t name = 0;
  const Variant result =
      vtblCall(Address(sink), kGetCurFileSlot, {Variant::FromPointer(&name), Variant::FromPointer(nullptr)}, call);
  // FileName is left as it was on this path.
  if (result.AsInt32() != 0) return VARIANT_FALSE;
  FileName = BStrFromLPWStr(name, VARIANT_TRUE);  // copies the sink's name and frees its memory
  return VARIANT_TRUE;
}

// For callers with no use for the call record; a local one serves the single call.
VARIANT_BOOL CheckForFileSinkAndSetFileName(ComPtr<IUnknown> Flt, const std::optional<std::u16string>& FileName) {
  udtCallRecord call;
  return CheckForFileSinkAndSetFileName(std::move(Flt), FileName, call);
}

VARIANT_BOOL CheckForFileSinkAndGetFileName(ComPtr<IUnknown> Flt, std::u16string& FileName) {
  udtCallRecord call;
  return CheckForFileSinkAndGetFileName(std::move(Flt), FileName, call);
}

}  // namespace tessoma
