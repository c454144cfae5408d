// A filter's and a pin's pages in the UI service's property frame, as the camera shows them:
// the pages GetPages names, made by the frame, edited through the frame's test seam.
#include "platform/ui/property_frame.h"
#include "platform/ui/testing.h"
#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

// Opens the property frame for one object and checks that an edit made inside it reaches that
// object. The fixture asks the object for its pages, passes the list to OleCreatePropertyFrame and
// frees it. A handler scoped to the test takes the user's place: it edits the pages and says how
// the frame closes. It must be installed before the frame is shown, because it runs during that
// call and fills the title list checked afterwards.
class dshowPropertyFrame : public DshowTest {
 protected:
  // Shows the frame for the object with the pages it names.
  static HRESULT ShowPages(IUnknown* object) {
    ComPtr<ISpecifyPropertyPages> specify;
    EXPECT_EQ(object->QueryInterface(ISpecifyPropertyPages::kIID, specify.put_void()), S_OK);
    CAUUID pages{0, nullptr};
    EXPECT_EQ(specify->GetPages(&pages), S_OK);
    IUnknown* objects[] = {object};
    HRESULT hr = OleCreatePropertyFrame(0, 0, 0, u"Sink", 1, objects, pages.cElems, pages.pElems, 0, 0, nullptr);
    // GetPages hands this array to the caller, so it is freed here, once the frame is done with
    // it.
    CoTaskMemFree(pages.pElems);
    return hr;
  }
  // On nullopt *row may still hold the last row read, so use it only with an index.
  static std::optional<std::uint32_t> RowOf(IPropertyPage* page, std::u16string_view name, PropertyPageRow* row) {
    std::uint32_t count = 0;
    EXPECT_EQ(page->GetRowCount(&count), S_OK);
    for (std::uint32_t i = 0; i < count; ++i)
      if (SUCCEEDED(page->GetRow(i, row)) && row->Name == name) return i;
    return std::nullopt;
  }
};

TEST_F(dshowPropertyFrame, AnEditMadeInTheFilterPageReachesTheElementOnOK) {
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> sink = AddFactory(graph.get(), u"filesink");
  ComPtr<IUnknown> filter, pin;
  ASSERT_EQ(sink->get_Filter(filter.put()), S_OK);
  ASSERT_EQ(PinNamed(sink.get(), u"Input")->get_Pin(pin.put()), S_OK);

  std::vector<std::u16string> titles;
  ScopedPropertyFrameHandlerForTesting handler([&](const PropertyFrameRecord& r) {
    EXPECT_EQ(r.Pages.size(), 1u);
    for (const ComPtr<IPropertyPage>& page : r.Pages) {
      char16_t* title = nullptr;
      EXPECT_EQ(page->GetTitle(&title), S_OK);
      titles.emplace_back(title);
      CoTaskMemFree(title);
      PropertyPageRow row;
      if (auto location = RowOf(page.get(), u"location", &row)) {
        EXPECT_EQ(page->SetValue(*location, u"/tmp/frame.bin"), S_OK);
      }
    }
    return PropertyFrameClose::OK;
  });
  // The pin goes first, which fixes the title order. Its page has no location row, so the handler
  // edits nothing there.
  ASSERT_EQ(ShowPages(pin.get()), S_OK);
  ASSERT_EQ(ShowPages(filter.get()), S_OK);
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Pin", u"Properties"}));
  char16_t* file = nullptr;
  ASSERT_EQ(filter.As<IFileSinkFilter>()->GetCurFile(&file, nullptr), S_OK);
  EXPECT_EQ(std::u16string(file), u"/tmp/frame.bin");
  CoTaskMemFree(file);
}

}  // namespace
}  // namespace tessoma::testing
