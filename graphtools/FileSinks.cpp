// clsCamera::CheckForFileSinkAndSetFileName and CheckForFileSinkAndGetFileName: a file
// sink's output file named and read through raw slot calls on IFileSinkFilter.
#include "camera/clsCamera.h"

namespace tessoma {

namespace {
constexpr char16_t kFileSinkIID[] = u"{A2104830-7C70-11CF-8BCE-00AA00A3F1A6}";
constexpr std::int32_t kSetFileNameSlot = 3;
constexpr std::int32_t kGetCurFileSlot = 4;

std::intptr_t Address(const ComPtr<IUnknown>& p) { return reinterpret_cast<std::intptr_t>(p.get()); }
}  // namespace

VARIANT_BOOL clsCamera::CheckForFileSinkAndSetFileName(ComPtr<IUnknown> Flt, const std::optional<std::u16string>& FileName) {
  ComPtr<IUnknown> sink = CastToUnkByIID(std::move(Flt), kFileSinkIID);
  // Addresses travel as 64-bit values on this platform; no media type is given.
  const Variant result = vtblCall(Address(sink), kSetFileNameSlot,
                                  {Variant::FromPointer(FileName ? FileName->c_str() : nullptr), Variant::FromPointer(nullptr)});
  return ToVariantBool(result.AsInt32() == 0);
}

VARIANT_BOOL clsCamera::CheckForFileSinkAndGetFileName(ComPtr<IUnknown> Flt, std::u16string& FileName) {
  ComPtr<IUnknown> sink = CastToUnkByIID(std::move(Flt), kFileSinkIID);
  std::intptr_t name = 0;
  const Variant result =
      vtblCall(Address(sink), kGetCurFileSlot, {Variant::FromPointer(&name), Variant::FromPointer(nullptr)});
  if (result.AsInt32() != 0) return VARIANT_FALSE;
  FileName = BStrFromLPWStr(name, VARIANT_TRUE);  // copies the sink's name and frees its memory
  return VARIANT_TRUE;
}

}  // namespace tessoma
