// Property reads of the graph's information objects that raise their failure, so the
// camera and graph-tool procedures read like their steps.
#pragma once
#include <string>

#include "platform/com.h"
#include "platform/dshow.h"

namespace tessoma {

// A BSTR-returning property read as text; raises its failure.
template <typename I>
std::u16string ReadText(I* object, HRESULT (I::*getter)(BSTR*)) {
  if (!object) Raise(err::kObjectNotSet);
  Bstr text;
  RaiseIfFailed((object->*getter)(text.put()));
  return text.str();
}

// An object-returning property viewed as T; raises its failure or a missing T.
template <typename T, typename I>
ComPtr<T> ReadObject(I* object, HRESULT (I::*getter)(IUnknown**)) {
  if (!object) Raise(err::kObjectNotSet);
  ComPtr<IUnknown> unk;
  RaiseIfFailed((object->*getter)(unk.put()));
  if (!unk) return nullptr;
  return unk.Query<T>();
}

}  // namespace tessoma
