// MediaTypeInfo: IMediaTypeInfo, the major type and subtype of a connection as GUID text.
// Caller's thread.
#pragma once
#include "platform/com/comptr.h"
#include "platform/dshow/gstreamer/media_type.h"
#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

class MediaTypeInfo final : public ComObject<IMediaTypeInfo> {
 public:
  static ComPtr<MediaTypeInfo> Create(const MediaType& type);

  HRESULT get_Type(BSTR* strType) override;
  HRESULT get_Subtype(BSTR* strType) override;

 private:
  explicit MediaTypeInfo(const MediaType& type) : type_(type) {}

  MediaType type_;
};

}  // namespace tessoma::dshow
