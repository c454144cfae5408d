/*
 * Calls an interface method known only by address and slot number: the arguments are copied into
 * raw variants, their types and addresses are noted in the call record, and DispCallFunc reads
 * both arrays from there. The record thus feeds the call and must stay untouched until it returns.
 */
#include "discovery/vtblCall.h"

namespace tessoma {

Variant vtblCall(std::intptr_t pUnk, std::int32_t vtblIdx, std::vector<Variant> P, udtCallRecord& call) {
  if (pUnk == 0) return Variant(std::int16_t{5});

  // The private copy the call reads; a reference to a caller's variable is read through.
  std::vector<RawVariant> args(P.size());
  for (std::size_t i = 0; i < P.size(); ++i) {
    // The record's arrays hold 32 entries, so a 33rd argument (i = 32) raises before the method is
    // called.
    if (i >= call.intArgTypes.size()) Raise(err::kSubscriptOutOfRange);
    RaiseIfFailed(P[i].ToRaw(args[i].get()));
    call.intArgTypes[i] = static_cast<std::int16_t>(args[i]->vt);
    call.lngArgPtrs[i] = reinterpret_cast<std::uintptr_t>(args[i].get());
  }

  // With 8-byte pointers slot 3 lies at byte offset 24.
  const std::int64_t offset = static_cast<std::int64_t>(vtblIdx) * static_cast<std::int64_t>(sizeof(void*));
  if (offset < INT32_MIN || offset > INT32_MAX) Raise(err::kOverflow);

  RawVariant result;
  HRESULT hr = DispCallFunc(reinterpret_cast<void*>(pUnk), static_cast<std::intptr_t>(offset), CC_STDCALL, VT_I4,
                            static_cast<std::uint32_t>(P.size()),
                            reinterpret_cast<const VARTYPE*>(call.intArgTypes.data()),
                            reinterpret_cast<VARIANT* const*>(call.lngArgPtrs.data()), result.get());
  if (hr != S_OK) Raise(hr, u"Error in DispCallFunc");
  return Variant::FromRaw(*result.get());
}

Variant vtblCall(std::intptr_t pUnk, std::int32_t vtblIdx, std::vector<Variant> P) {
  udtCallRecord call;
  return vtblCall(pUnk, vtblIdx, std::move(P), call);
}

}  // namespace tessoma
