/*
 * Calls methods and properties of an object by name through IDispatch. CallMember and PutMember
 * both look the name up with Find, pack their arguments into a RawArguments and Invoke the id. A
 * missing object raises kObjectNotSet; a missing IDispatch or member raises kNoSuchMember, whether
 * noticed at lookup or at the call. Ids are not cached, so each call repeats the lookup.
 */
#include "graphtools/LateBound.h"

#include <string>

namespace tessoma {

namespace {

// The standard DISPID_PROPERTYPUT, which marks the argument holding the new value.
constexpr DISPID kDispidPropertyPut = -3;

struct Member {
  ComPtr<IDispatch> dispatch;
  DISPID id = 0;
};

Member Find(IUnknown* object, std::u16string_view name) {
  if (!object) Raise(err::kObjectNotSet);
  Member m;
  if (FAILED(object->QueryInterface(IID_IDispatch, m.dispatch.put_void())) || !m.dispatch) Raise(err::kNoSuchMember);
  // GetIDsOfNames wants a writable, NUL-terminated name, and a string_view promises neither.
  std::u16string text(name);
  char16_t* names[] = {text.data()};
  const HRESULT hr = m.dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &m.id);
  if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND) Raise(err::kNoSuchMember);
  RaiseIfFailed(hr);
  return m;
}

// Raw arguments, last one first as IDispatch takes them; cleared when this goes.
class RawArguments final {
 public:
  explicit RawArguments(std::size_t count) : raw_(count) {}
  // Takes positions in calling order and mirrors them: of three arguments, position 0 lands in
  // raw_[2]. The position must be below the count given at construction.
  void Set(std::size_t position, const Variant& value) {
    RaiseIfFailed(value.ToRaw(raw_[raw_.size() - 1 - position].get()));
  }
  // The result points into raw_ and at named, so both must outlive the Invoke.
  DISPPARAMS Params(DISPID* named, std::uint32_t namedCount) {
    return DISPPARAMS{raw_.empty() ? nullptr : raw_.front().get(), named, static_cast<std::uint32_t>(raw_.size()),
                      namedCount};
  }

 private:
  // RawVariant is neither copied nor moved, so the array is made once at its size.
  std::vector<RawVariant> raw_;
};

}  // namespace

Variant CallMember(IUnknown* object, std::u16string_view name, std::uint16_t kind, const std::vector<Variant>& args) {
  Member m = Find(object, name);
  RawArguments raw(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) raw.Set(i, args[i]);
  DISPPARAMS params = raw.Params(nullptr, 0);
  RawVariant result;
  const HRESULT hr = m.dispatch->Invoke(m.id, GUID_NULL, 0, kind, &params, result.get(), nullptr, nullptr);
  if (hr == DISP_E_MEMBERNOTFOUND) Raise(err::kNoSuchMember);
  RaiseIfFailed(hr);
  return Variant::FromRaw(*result.get());
}

void PutMember(IUnknown* object, std::u16string_view name, const std::vector<Variant>& indices, const Variant& value) {
  Member m = Find(object, name);
  RawArguments raw(indices.size() + 1);
  for (std::size_t i = 0; i < indices.size(); ++i) raw.Set(i, indices[i]);
  raw.Set(indices.size(), value);  // the value comes last, so it is the first raw argument
  // A property put must name its value argument; the one name applies to the first raw argument,
  // and the indices stay positional.
  DISPID named = kDispidPropertyPut;
  DISPPARAMS params = raw.Params(&named, 1);
  const HRESULT hr = m.dispatch->Invoke(m.id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
  if (hr == DISP_E_MEMBERNOTFOUND) Raise(err::kNoSuchMember);
  RaiseIfFailed(hr);
}

}  // namespace tessoma
