/*
 * Wraps a MediaType copied at creation and hands out its two GUIDs as newly allocated text, so the
 * answers do not follow later changes of the connection.
 */
#include "platform/dshow/gstreamer/media_type_info.h"

#include "platform/dshow/gstreamer/out_params.h"

namespace tessoma::dshow {

ComPtr<MediaTypeInfo> MediaTypeInfo::Create(const MediaType& type) {
  return ComPtr<MediaTypeInfo>::Adopt(new MediaTypeInfo(type));
}

HRESULT MediaTypeInfo::get_Type(BSTR* strType) { return PutBstr(strType, StringFromGUID(type_.major)); }
HRESULT MediaTypeInfo::get_Subtype(BSTR* strType) { return PutBstr(strType, StringFromGUID(type_.subtype)); }

}  // namespace tessoma::dshow
