// TessomaSample.dll: a component library with two classes, "SampleClass" and "SecondClass",
// each reporting its class name through ISampleObject.
#include <new>
#include <string_view>

#include "platform/com/classtable.h"
#include "regfree/directcom/component.h"
#include "regfree/sample/ISampleObject.h"

namespace tessoma {
namespace {

class SampleObject final : public ComObject<ISampleObject> {
 public:
  // Only the view is kept, not a copy, so the text must outlive the object; the string literals in
  // kClassNames do.
  explicit SampleObject(std::u16string_view strClassName) : strClassName_(strClassName) {}

  HRESULT get_ClassName(BSTR* pbstrName) override {
    if (!pbstrName) return E_POINTER;
    *pbstrName = SysAllocStringLen(strClassName_.data(), static_cast<std::uint32_t>(strClassName_.size()));
    // A null BSTR is reported as lack of memory, so the caller never gets S_OK without a string to
    // free.
    return *pbstrName ? S_OK : E_OUTOFMEMORY;
  }

 private:
  std::u16string_view strClassName_;  // one of the literals below
};

constexpr std::u16string_view kClassNames[] = {u"SampleClass", u"SecondClass"};

}  // namespace
}  // namespace tessoma

extern "C" tessoma::HRESULT DllCreateInstanceByName(const char16_t* pClassName, const tessoma::IID* riid, void** ppv) {
  using namespace tessoma;
  // Checked ahead of the other arguments because *ppv is set to null next, which the failure
  // returns below rely on.
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!pClassName || !riid) return E_INVALIDARG;
  for (std::u16string_view strName : kClassNames) {
    // The match is exact, case included: "sampleclass" falls through to CLASS_E_CLASSNOTAVAILABLE.
    if (strName != pClassName) continue;
    auto* pObject = new (std::nothrow) SampleObject(strName);
    if (!pObject) return E_OUTOFMEMORY;
    return CreateAndQuery(pObject, *riid, ppv);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}
