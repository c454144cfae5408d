// Class, interface, category and media-type identifiers of the filter-graph service.
#pragma once
#include "platform/com/guid.h"

namespace tessoma {

inline constexpr CLSID CLSID_FilterGraph = GUID::Parse("{E436EBB3-524F-11CE-9F53-0020AF0BA770}");
inline constexpr CLSID CLSID_SystemDeviceEnum = GUID::Parse("{62BE5D10-60EB-11d0-BD3B-00A0C911CE86}");

// The property pages that filters and pins name in GetPages: a filter's element properties,
// a pin's format. Pages are made through CoCreateInstance once the classes are registered.
inline constexpr CLSID CLSID_ElementPropertyPage = GUID::Parse("{7C1E3A52-4F0B-4D6A-9E21-5B8D0C6F1A11}");
inline constexpr CLSID CLSID_PinPropertyPage = GUID::Parse("{7C1E3A52-4F0B-4D6A-9E21-5B8D0C6F1A12}");

// Device categories.
inline constexpr CLSID CLSID_VideoInputDeviceCategory = GUID::Parse("{860BB310-5D01-11d0-BD3B-00A0C911CE86}");
inline constexpr CLSID CLSID_AudioInputDeviceCategory = GUID::Parse("{33D9A762-90C8-11d0-BD43-00A0C911CE86}");
inline constexpr CLSID CLSID_AudioRendererCategory = GUID::Parse("{E0F158E1-CB04-11d0-BD4E-00A0C911CE86}");
inline constexpr CLSID CLSID_VideoCompressorCategory = GUID::Parse("{33D9A760-90C8-11d0-BD43-00A0C911CE86}");
inline constexpr CLSID CLSID_AudioCompressorCategory = GUID::Parse("{33D9A761-90C8-11d0-BD43-00A0C911CE86}");
inline constexpr CLSID CLSID_LegacyAmFilterCategory = GUID::Parse("{083863F1-70DE-11d0-BD40-00A0C911CE86}");

// Major media types.
inline constexpr GUID MEDIATYPE_Video = GUID::Parse("{73646976-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIATYPE_Audio = GUID::Parse("{73647561-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIATYPE_Stream = GUID::Parse("{E436EB83-524F-11CE-9F53-0020AF0BA770}");

// Media subtypes with identifiers of their own; the others are FOURCC codes in the pattern
// {XXXXXXXX-0000-0010-8000-00AA00389B71}.
inline constexpr GUID MEDIASUBTYPE_None = GUID::Parse("{E436EB8E-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB32 = GUID::Parse("{E436EB7E-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB24 = GUID::Parse("{E436EB7D-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB565 = GUID::Parse("{E436EB7B-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB555 = GUID::Parse("{E436EB7C-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_ARGB32 = GUID::Parse("{773C9AC0-3274-11D0-B724-00AA006C1A01}");

}  // namespace tessoma
