// Identifiers that files, registry readers and scripts carry from the real platform: each must
// equal the platform's published value, written out here as text from its public headers.
#include <gtest/gtest.h>

#include "platform/com/dispatch.h"
#include "platform/com/enumvariant.h"
#include "platform/com/guid.h"
#include "platform/com/stream.h"
#include "platform/com/text.h"
#include "platform/com/unknown.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/uuids.h"
#include "platform/gdiplus/types.h"
#include "platform/ole/picture.h"
#include "platform/ole/specify_property_pages.h"
#include "platform/storage.h"

namespace tessoma {
namespace {

// Compares the GUID constants of the project with the text form of the same identifiers, one table
// row for each. A row goes through the parameterised fixture into a single test body, which parses
// the text and compares the result with the constant, so a wrong digit on either side fails that
// row alone. The rows share no state and can run in any order. The row's name labels the case in
// the test list, in printed parameters and in failure messages.
struct PublishedId {
  // Also becomes the last part of the test's name, so it has to be unique in the table and hold
  // only letters, digits and underscores, as GoogleTest requires.
  const char* name;
  GUID ours;
  // Braced text in 8-4-4-4-12 digit groups, the form CLSIDFromString parses. Rows mix upper and
  // lower case hex digits, which makes no difference because the comparison is between parsed
  // values, not strings.
  const char16_t* published;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PublishedId. Without it a parameter would be printed as raw bytes.
void PrintTo(const PublishedId& c, std::ostream* os) { *os << c.name; }

class DshowPublishedIds : public ::testing::TestWithParam<PublishedId> {};

TEST_P(DshowPublishedIds, EqualThePlatformsValue) {
  const PublishedId& c = GetParam();
  GUID published{};
  // A row whose text does not parse ends here, so a typing slip in the table is reported as such
  // and not as a mismatch with a GUID that was never filled in.
  ASSERT_EQ(CLSIDFromString(c.published, &published), S_OK) << c.name;
  // The constant is turned back into text for the message, and into UTF-8 because the stream takes
  // narrow characters. The failure then shows a value that can be held against the row's text.
  EXPECT_EQ(c.ours, published) << c.name << " is " << ToUtf8(StringFromGUID(c.ours));
}

// A new identifier needs only a new row; the lambda at the end names its test, as in
// Table/DshowPublishedIds.EqualThePlatformsValue/IID_IPin. Neighbouring values often differ in one
// digit, so copy with care: RGB565 has e436eb7b and RGB555 has e436eb7c, and IPin ends its first
// group in 91 where IBaseFilter has 95. Two swapped rows would therefore both fail.
INSTANTIATE_TEST_SUITE_P(
    Table, DshowPublishedIds,
    ::testing::Values(
        // Classes and device categories.
        PublishedId{"CLSID_FilterGraph", CLSID_FilterGraph, u"{e436ebb3-524f-11ce-9f53-0020af0ba770}"},
        PublishedId{"CLSID_SystemDeviceEnum", CLSID_SystemDeviceEnum, u"{62BE5D10-60EB-11d0-BD3B-00A0C911CE86}"},
        PublishedId{"CLSID_VideoInputDeviceCategory", CLSID_VideoInputDeviceCategory,
                    u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}"},
        PublishedId{"CLSID_AudioInputDeviceCategory", CLSID_AudioInputDeviceCategory,
                    u"{33d9a762-90c8-11d0-bd43-00a0c911ce86}"},
        PublishedId{"CLSID_AudioRendererCategory", CLSID_AudioRendererCategory,
                    u"{e0f158e1-cb04-11d0-bd4e-00a0c911ce86}"},
        PublishedId{"CLSID_VideoCompressorCategory", CLSID_VideoCompressorCategory,
                    u"{33d9a760-90c8-11d0-bd43-00a0c911ce86}"},
        PublishedId{"CLSID_AudioCompressorCategory", CLSID_AudioCompressorCategory,
                    u"{33d9a761-90c8-11d0-bd43-00a0c911ce86}"},
        PublishedId{"CLSID_LegacyAmFilterCategory", CLSID_LegacyAmFilterCategory,
                    u"{083863F1-70DE-11d0-BD40-00A0C911CE86}"},
        // Media types and subtypes.
        PublishedId{"MEDIATYPE_Video", MEDIATYPE_Video, u"{73646976-0000-0010-8000-00aa00389b71}"},
        PublishedId{"MEDIATYPE_Audio", MEDIATYPE_Audio, u"{73647561-0000-0010-8000-00aa00389b71}"},
        PublishedId{"MEDIATYPE_Stream", MEDIATYPE_Stream, u"{e436eb83-524f-11ce-9f53-0020af0ba770}"},
        PublishedId{"MEDIASUBTYPE_None", MEDIASUBTYPE_None, u"{e436eb8e-524f-11ce-9f53-0020af0ba770}"},
        PublishedId{"MEDIASUBTYPE_RGB32", MEDIASUBTYPE_RGB32, u"{e436eb7e-524f-11ce-9f53-0020af0ba770}"},
        PublishedId{"MEDIASUBTYPE_RGB24", MEDIASUBTYPE_RGB24, u"{e436eb7d-524f-11ce-9f53-0020af0ba770}"},
        PublishedId{"MEDIASUBTYPE_RGB565", MEDIASUBTYPE_RGB565, u"{e436eb7b-524f-11ce-9f53-0020af0ba770}"},
        PublishedId{"MEDIASUBTYPE_RGB555", MEDIASUBTYPE_RGB555, u"{e436eb7c-524f-11ce-9f53-0020af0ba770}"},
        PublishedId{"MEDIASUBTYPE_ARGB32", MEDIASUBTYPE_ARGB32, u"{773c9ac0-3274-11d0-b724-00aa006c1a01}"},
        // Filter-graph interfaces.
        PublishedId{"IID_IPin", IPin::kIID, u"{56a86891-0ad4-11ce-b03a-0020af0ba770}"},
        PublishedId{"IID_IBaseFilter", IBaseFilter::kIID, u"{56a86895-0ad4-11ce-b03a-0020af0ba770}"},
        PublishedId{"IID_IFileSinkFilter", IFileSinkFilter::kIID, u"{a2104830-7c70-11cf-8bce-00aa00a3f1a6}"},
        PublishedId{"IID_IFileSourceFilter", IFileSourceFilter::kIID, u"{56a868a6-0ad4-11ce-b03a-0020af0ba770}"},
        PublishedId{"IID_IAMCollection", IAMCollection::kIID, u"{56a868b9-0ad4-11ce-b03a-0020af0ba770}"},
        PublishedId{"IID_IMediaControl", IMediaControl::kIID, u"{56a868b1-0ad4-11ce-b03a-0020af0ba770}"},
        PublishedId{"IID_IGraphBuilder", IGraphBuilder::kIID, u"{56a868a9-0ad4-11ce-b03a-0020af0ba770}"},
        PublishedId{"IID_IBasicVideo2", IBasicVideo2::kIID, u"{329bb360-f6ea-11d1-9038-00a0c9697298}"},
        PublishedId{"IID_IVideoWindow", IVideoWindow::kIID, u"{56a868b4-0ad4-11ce-b03a-0020af0ba770}"},
        PublishedId{"IID_IFilterInfo", IFilterInfo::kIID, u"{56a868ba-0ad4-11ce-b03a-0020af0ba770}"},
        PublishedId{"IID_IMediaTypeInfo", IMediaTypeInfo::kIID, u"{56a868bc-0ad4-11ce-b03a-0020af0ba770}"},
        PublishedId{"IID_IPinInfo", IPinInfo::kIID, u"{56a868bd-0ad4-11ce-b03a-0020af0ba770}"},
        PublishedId{"IID_IRegFilterInfo", IRegFilterInfo::kIID, u"{56a868bb-0ad4-11ce-b03a-0020af0ba770}"},
        PublishedId{"IID_ICreateDevEnum", ICreateDevEnum::kIID, u"{29840822-5b84-11d0-bd3b-00a0c911ce86}"},
        // COM, OLE and structured storage interfaces.
        PublishedId{"IID_IUnknown", IUnknown::kIID, u"{00000000-0000-0000-c000-000000000046}"},
        PublishedId{"IID_IDispatch", IDispatch::kIID, u"{00020400-0000-0000-c000-000000000046}"},
        PublishedId{"IID_IEnumVARIANT", IEnumVARIANT::kIID, u"{00020404-0000-0000-c000-000000000046}"},
        PublishedId{"IID_ISequentialStream", ISequentialStream::kIID, u"{0c733a30-2a1c-11ce-ade5-00aa0044773d}"},
        PublishedId{"IID_IStream", IStream::kIID, u"{0000000c-0000-0000-c000-000000000046}"},
        PublishedId{"IID_IStorage", IStorage::kIID, u"{0000000b-0000-0000-c000-000000000046}"},
        PublishedId{"IID_IPersistStream", IPersistStream::kIID, u"{00000109-0000-0000-c000-000000000046}"},
        PublishedId{"IID_IMoniker", IMoniker::kIID, u"{0000000f-0000-0000-c000-000000000046}"},
        PublishedId{"IID_IEnumMoniker", IEnumMoniker::kIID, u"{00000102-0000-0000-c000-000000000046}"},
        PublishedId{"IID_IPropertyBag", IPropertyBag::kIID, u"{55272a00-42cb-11ce-8135-00aa004bb851}"},
        PublishedId{"IID_ISpecifyPropertyPages", ISpecifyPropertyPages::kIID,
                    u"{b196b28b-bab4-101a-b69c-00aa00341d07}"},
        PublishedId{"IID_IPicture", IPicture::kIID, u"{7bf80980-bf32-101a-8bbb-00aa00300cab}"},
        PublishedId{"IID_IPictureDisp", IPictureDisp::kIID, u"{7bf80981-bf32-101a-8bbb-00aa00300cab}"},
        // The image encoder's parameters.
        PublishedId{"EncoderQuality", EncoderQuality, u"{1d5be4b5-fa4a-452d-9cdd-5db35105e7eb}"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessoma
