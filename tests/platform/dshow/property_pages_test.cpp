// Property pages of filters and pins: the pages they name, the element page's rows and edits
// on real elements, and the pin page's format before and after negotiation.
#include <gst/gst.h>

#include <algorithm>

#include "platform/ole/property_page.h"
#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

// An element with a property that can only be set when it is made, which no stock element
// of the test machine has.
struct TessomaPageProbe {
  // Has to stay the first member: GObject uses one pointer for both the GstElement and the probe.
  GstElement parent;
  // Backs property id 1. GObject fills it while making the element, with the default 42 when the
  // maker names no value.
  gint fixed;
};
struct TessomaPageProbeClass {
  // First for the same reason as in the instance struct: the class casts rely on a shared address.
  GstElementClass parent_class;
};
// Generates tessoma_page_probe_get_type() and binds to the class_init and init functions below by
// name, so renaming one of them breaks the build.
G_DEFINE_TYPE(TessomaPageProbe, tessoma_page_probe, GST_TYPE_ELEMENT)

void tessoma_page_probe_set_property(GObject* object, guint id, const GValue* value, GParamSpec* param) {
  // Id 1 is the number given when the property is installed in class_init. Any other id only logs
  // a warning and leaves the probe unchanged.
  if (id == 1) reinterpret_cast<TessomaPageProbe*>(object)->fixed = g_value_get_int(value);
  else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
}
void tessoma_page_probe_get_property(GObject* object, guint id, GValue* value, GParamSpec* param) {
  if (id == 1) g_value_set_int(value, reinterpret_cast<TessomaPageProbe*>(object)->fixed);
  else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
}
void tessoma_page_probe_class_init(TessomaPageProbeClass* klass) {
  auto* object_class = G_OBJECT_CLASS(klass);
  // Both accessors are set before the property is installed, because GObject refuses to install a
  // writable property without a setter or a readable one without a getter.
  object_class->set_property = tessoma_page_probe_set_property;
  object_class->get_property = tessoma_page_probe_get_property;
  // CONSTRUCT_ONLY bars writes after creation while READWRITE keeps the value readable, so a page
  // can show it but not change it. STATIC_STRINGS stops GObject from copying the texts, which is
  // fine for literals as they outlive the class.
  g_object_class_install_property(
      object_class, 1,
      g_param_spec_int("fixed", "Fixed", "Set once, when made", 0, 100, 42,
                       static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS)));
  gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Page probe", "Generic", "A property fixed when made",
                                        "Tessoma developers");
}
// Nothing to set: GObject assigns construct properties after this runs, and that is when fixed
// becomes 42.
void tessoma_page_probe_init(TessomaPageProbe*) {}

// The helpers return values, so they check with EXPECT, as ASSERT works only in functions
// returning void. A failed step is therefore recorded and the test carries on, possibly with a
// null pointer or a blank row.
class dshowPropertyPages : public DshowTest {
 protected:
  // Hides the base function of the same name, so the base setup must be called explicitly. It goes
  // first because registering an element needs GStreamer initialised. The null plugin registers
  // the factory for this process without a plugin file.
  static void SetUpTestSuite() {
    DshowTest::SetUpTestSuite();
    gst_element_register(nullptr, "tessomapageprobe", GST_RANK_NONE, tessoma_page_probe_get_type());
  }

  // Fetches the filter behind its automation view. The element page takes the former and turns the
  // latter away with E_NOINTERFACE.
  static ComPtr<IUnknown> RawFilter(IFilterInfo* info) {
    ComPtr<IUnknown> filter;
    EXPECT_EQ(info->get_Filter(filter.put()), S_OK);
    return filter;
  }
  static ComPtr<IUnknown> RawPin(IPinInfo* info) {
    ComPtr<IUnknown> pin;
    EXPECT_EQ(info->get_Pin(pin.put()), S_OK);
    return pin;
  }
  // Makes a filter that belongs to no graph, using the class id derived from the element factory's
  // name.
  static ComPtr<IUnknown> NewFilter(std::u16string_view factory) {
    ComPtr<IUnknown> filter;
    EXPECT_EQ(CoCreateInstance(FilterClassIdForFactory(factory), nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::kIID,
                               filter.put_void()),
              S_OK);
    return filter;
  }

  // A page of the class, given the object; hr says whether it took it.
  static ComPtr<IPropertyPage> Page(const CLSID& clsid, IUnknown* object, HRESULT expected = S_OK) {
    ComPtr<IPropertyPage> page;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IPropertyPage::kIID, page.put_void()), S_OK);
    // The failure is already recorded; returning here avoids calling SetObjects through a null
    // pointer.
    if (!page) return nullptr;
    IUnknown* objects[] = {object};
    // The page is returned even when it refuses the object, so a test can inspect what a refusing
    // page shows.
    EXPECT_EQ(page->SetObjects(1, objects), expected);
    return page;
  }

  // A snapshot: later SetValue or Apply calls do not alter rows already returned, so tests read
  // again after each change.
  static std::vector<PropertyPageRow> Rows(IPropertyPage* page) {
    std::uint32_t count = 0;
    EXPECT_EQ(page->GetRowCount(&count), S_OK);
    std::vector<PropertyPageRow> rows(count);
    for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(page->GetRow(i, &rows[i]), S_OK);
    return rows;
  }
  // For a missing name this records a failure and returns the row count, one past the last valid
  // index. With 5 rows the answer is 5, which RowNamed detects with its bounds check.
  static std::uint32_t IndexOf(IPropertyPage* page, std::u16string_view name) {
    auto rows = Rows(page);
    auto it = std::find_if(rows.begin(), rows.end(), [&](const PropertyPageRow& r) { return r.Name == name; });
    EXPECT_NE(it, rows.end()) << "no row " << ToUtf8(name);
    return static_cast<std::uint32_t>(it - rows.begin());
  }
  static PropertyPageRow RowNamed(IPropertyPage* page, std::u16string_view name) {
    auto rows = Rows(page);
    // IndexOf reads the page a second time, so its index fits this copy only while the page keeps
    // its row order. A missing name yields a blank row.
    std::uint32_t i = IndexOf(page, name);
    return i < rows.size() ? rows[i] : PropertyPageRow{};
  }
  // Records no failure when the name is absent, unlike IndexOf, so it suits checks that a property
  // is left out.
  static bool HasRow(IPropertyPage* page, std::u16string_view name) {
    auto rows = Rows(page);
    return std::any_of(rows.begin(), rows.end(), [&](const PropertyPageRow& r) { return r.Name == name; });
  }
  // Applies, answering the refusal text (empty when all was taken).
  static std::u16string Apply(IPropertyPage* page, HRESULT expected) {
    char16_t* refused = nullptr;
    EXPECT_EQ(page->Apply(&refused), expected);
    // The text is copied before its task memory is freed. A null refusal and an empty one both
    // come back as an empty string.
    std::u16string text = refused ? std::u16string(refused) : std::u16string();
    CoTaskMemFree(refused);
    return text;
  }
};

TEST_F(dshowPropertyPages, FiltersAndPinsNameTheirPageInTaskMemory) {
  ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{.name = u"Cam"}});
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> sink = AddFactory(graph.get(), u"fakesink");
  ComPtr<IFilterInfo> tee = AddFactory(graph.get(), u"tee");
  ComPtr<IFilterInfo> camera = AddCamera(graph.get());
  struct Case {
    const char* what;
    ComPtr<IUnknown> object;
    CLSID page;
  };
  // Covers both kinds of filter and three kinds of pin. A tee creates its source pads on request,
  // so its Output 0 stands for a pin not yet in use.
  const Case cases[] = {
      {"element filter", RawFilter(sink.get()), CLSID_ElementPropertyPage},
      {"device filter", RawFilter(camera.get()), CLSID_ElementPropertyPage},
      {"pad pin", RawPin(PinNamed(sink.get(), u"Input").get()), CLSID_PinPropertyPage},
      {"free request pin", RawPin(PinNamed(tee.get(), u"Output 0").get()), CLSID_PinPropertyPage},
      {"device pin", RawPin(PinNamed(camera.get(), u"Capture").get()), CLSID_PinPropertyPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<ISpecifyPropertyPages> specify;
    ASSERT_EQ(c.object->QueryInterface(ISpecifyPropertyPages::kIID, specify.put_void()), S_OK);
    // Starts at a count no case expects, so a GetPages that returned S_OK without writing cElems
    // would fail the check for 1.
    CAUUID pages{99, nullptr};
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    ASSERT_NE(pages.pElems, nullptr);
    EXPECT_EQ(pages.pElems[0], c.page);
    CoTaskMemFree(pages.pElems);
    // A null result pointer must be answered with an error, not written through.
    EXPECT_EQ(specify->GetPages(nullptr), E_POINTER);
    // The page named takes the object and shows something.
    ComPtr<IPropertyPage> page = Page(c.page, c.object.get());
    EXPECT_FALSE(Rows(page.get()).empty());
  }
}

TEST_F(dshowPropertyPages, ElementPageShowsReadablePropertiesWithTheirValuesAndKinds) {
  // The temporary filter reference ends with this statement, so every row read below depends on
  // the page holding a reference of its own.
  ComPtr<IPropertyPage> page = Page(CLSID_ElementPropertyPage, NewFilter(u"fakesink").get());
  char16_t* title = nullptr;
  ASSERT_EQ(page->GetTitle(&title), S_OK);
  EXPECT_EQ(std::u16string(title), u"Properties");
  CoTaskMemFree(title);

  // Every GStreamer object has these two properties, yet the page leaves them out.
  EXPECT_FALSE(HasRow(page.get(), u"name"));
  EXPECT_FALSE(HasRow(page.get(), u"parent"));

  PropertyPageRow sync = RowNamed(page.get(), u"sync");
  EXPECT_EQ(sync.Value, u"false");
  EXPECT_TRUE(sync.Editable);
  // A boolean offers its two texts as choices, false first.
  EXPECT_EQ(sync.Choices, (std::vector<std::u16string>{u"false", u"true"}));

  PropertyPageRow buffers = RowNamed(page.get(), u"num-buffers");
  EXPECT_EQ(buffers.Value, u"-1");
  EXPECT_TRUE(buffers.Editable);
  EXPECT_TRUE(buffers.Choices.empty());
  // The description is the text the element registered for the property, so this check is tied to
  // fakesink's own wording.
  EXPECT_EQ(buffers.Description, u"Number of buffers to accept going EOS");

  // Enum values appear by their short names rather than their numbers, both as the value and among
  // the choices.
  PropertyPageRow stateError = RowNamed(page.get(), u"state-error");
  EXPECT_EQ(stateError.Value, u"none");
  ASSERT_EQ(stateError.Choices.size(), 7u);
  EXPECT_EQ(stateError.Choices[1], u"null-to-ready");

  // These are 64-bit times in nanoseconds, shown as plain whole numbers: 20000000 is 20 ms.
  EXPECT_EQ(RowNamed(page.get(), u"max-lateness").Value, u"-1");
  EXPECT_EQ(RowNamed(page.get(), u"processing-deadline").Value, u"20000000");
  // Read-only: a status text and a structure, shown but not editable.
  for (const char16_t* name : {u"last-message", u"stats"})
    EXPECT_FALSE(RowNamed(page.get(), name).Editable) << ToUtf8(name);
  // The structure is shown as text with its field names. Looking for one field keeps the check
  // independent of the figures in it.
  EXPECT_NE(RowNamed(page.get(), u"stats").Value.find(u"rendered"), std::u16string::npos);
}

// One Apply carries four kinds of value: a path with non-ASCII characters, a boolean, an enum name
// and an integer. Each is then read back from somewhere other than the page that was edited.
TEST_F(dshowPropertyPages, ApplySetsTheElementAndTheFilterReadsItBack) {
  ComPtr<IUnknown> filter = NewFilter(u"filesink");
  ComPtr<IPropertyPage> page = Page(CLSID_ElementPropertyPage, filter.get());
  ASSERT_EQ(page->SetValue(IndexOf(page.get(), u"location"), u"/tmp/页面.bin"), S_OK);
  ASSERT_EQ(page->SetValue(IndexOf(page.get(), u"append"), u"true"), S_OK);
  ASSERT_EQ(page->SetValue(IndexOf(page.get(), u"buffer-mode"), u"full"), S_OK);
  ASSERT_EQ(page->SetValue(IndexOf(page.get(), u"buffer-size"), u"1024"), S_OK);
  EXPECT_EQ(Apply(page.get(), S_OK), u"");
  // S_FALSE means that no edit is waiting any more.
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);

  char16_t* file = nullptr;
  ASSERT_EQ(ComPtr<IUnknown>(filter).As<IFileSinkFilter>()->GetCurFile(&file, nullptr), S_OK);
  EXPECT_EQ(std::u16string(file), u"/tmp/页面.bin");
  CoTaskMemFree(file);
  // A new page has no edits of its own, so its values can only come from the element.
  ComPtr<IPropertyPage> fresh = Page(CLSID_ElementPropertyPage, filter.get());
  EXPECT_EQ(RowNamed(fresh.get(), u"append").Value, u"true");
  EXPECT_EQ(RowNamed(fresh.get(), u"buffer-mode").Value, u"full");
  EXPECT_EQ(RowNamed(fresh.get(), u"buffer-size").Value, u"1024");
}

// SetValue accepts any text for an editable row; parsing and range checks happen in Apply. So
// "abc" and "1.5" fail as whole numbers, while "-5" parses but falls outside the range, and each
// refusal names the property and the text.
TEST_F(dshowPropertyPages, AValueTheElementCannotTakeIsRefusedAndLeavesItAsItWas) {
  struct Case {
    const char16_t* property;
    const char16_t* value;
    std::u16string refused;
  };
  const Case cases[] = {
      {u"num-buffers", u"abc", u"num-buffers: \"abc\" is not a value of this property"},
      {u"num-buffers", u"-5", u"num-buffers: \"-5\" is out of range"},
      {u"max-lateness", u"1.5", u"max-lateness: \"1.5\" is not a value of this property"},
  };
  ComPtr<IUnknown> filter = NewFilter(u"fakesink");
  for (const Case& c : cases) {
    // Each case needs its own page, because a refused edit stays waiting and would still be there
    // at the next Apply.
    ComPtr<IPropertyPage> page = Page(CLSID_ElementPropertyPage, filter.get());
    const std::u16string before = RowNamed(page.get(), c.property).Value;
    ASSERT_EQ(page->SetValue(IndexOf(page.get(), c.property), c.value), S_OK);
    EXPECT_EQ(Apply(page.get(), E_FAIL), c.refused);
    EXPECT_EQ(page->IsPageDirty(), S_OK);  // still waiting, for the user to correct
    ComPtr<IPropertyPage> fresh = Page(CLSID_ElementPropertyPage, filter.get());
    EXPECT_EQ(RowNamed(fresh.get(), c.property).Value, before) << ToUtf8(c.value);
  }
}

TEST_F(dshowPropertyPages, PropertiesThatCannotChangeNowAreNotEditable) {
  // Fixed when the element was made.
  ComPtr<IPropertyPage> probe = Page(CLSID_ElementPropertyPage, NewFilter(u"tessomapageprobe").get());
  PropertyPageRow fixed = RowNamed(probe.get(), u"fixed");
  EXPECT_EQ(fixed.Value, u"42");
  EXPECT_FALSE(fixed.Editable);
  // Refused at once, while an unsuitable value is refused only by Apply. 7 lies within the
  // declared 0 to 100, so the range cannot be the cause.
  EXPECT_EQ(probe->SetValue(IndexOf(probe.get(), u"fixed"), u"7"), E_ACCESSDENIED);

  // The valve's drop mode changes only up to READY, its drop flag in any state.
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> source = AddFactory(graph.get(), u"videotestsrc");
  ComPtr<IFilterInfo> valve = AddFactory(graph.get(), u"valve");
  ComPtr<IFilterInfo> sink = AddFactory(graph.get(), u"fakesink");
  ASSERT_EQ(PinNamed(source.get(), u"Output")->ConnectDirect(RawPin(PinNamed(valve.get(), u"Input").get()).get()),
            S_OK);
  ASSERT_EQ(PinNamed(valve.get(), u"Output")->ConnectDirect(RawPin(PinNamed(sink.get(), u"Input").get()).get()), S_OK);
  ComPtr<IPropertyPage> page = Page(CLSID_ElementPropertyPage, RawFilter(valve.get()).get());
  EXPECT_TRUE(RowNamed(page.get(), u"drop-mode").Editable);
  // Both edits are stored while the graph is stopped, when drop-mode may still change. Neither
  // reaches the valve until Apply.
  ASSERT_EQ(page->SetValue(IndexOf(page.get(), u"drop-mode"), u"transform-to-gap"), S_OK);
  ASSERT_EQ(page->SetValue(IndexOf(page.get(), u"drop"), u"true"), S_OK);

  // The graph is paused with the edits still waiting. Had drop been applied first, the valve would
  // withhold the buffers that the sink needs to reach Paused.
  ASSERT_TRUE(SUCCEEDED(graph->Pause()));
  ASSERT_EQ(WaitForState(graph.get(), State_Paused), S_OK);
  // One refusal does not hold back the other edits: Apply reports E_FAIL for drop-mode, yet drop
  // is set, as the fresh page shows below.
  EXPECT_EQ(Apply(page.get(), E_FAIL), u"drop-mode: cannot be changed now");
  // The same page answered true before the pause, so whether a row is editable follows the
  // element's current state.
  EXPECT_FALSE(RowNamed(page.get(), u"drop-mode").Editable);
  EXPECT_EQ(RowNamed(page.get(), u"drop-mode").Value, u"transform-to-gap");  // the edit still waits
  // The edited page shows its waiting text, so the valve's real values are read through a new
  // page: drop-mode unchanged, drop now true.
  ComPtr<IPropertyPage> fresh = Page(CLSID_ElementPropertyPage, RawFilter(valve.get()).get());
  EXPECT_EQ(RowNamed(fresh.get(), u"drop-mode").Value, u"drop-all");
  EXPECT_EQ(RowNamed(fresh.get(), u"drop").Value, u"true");
  EXPECT_EQ(graph->Stop(), S_OK);
}

TEST_F(dshowPropertyPages, ADevicesFilterShowsThePropertiesOfTheDevicesElement) {
  auto monikers = Monikers(CLSID_VideoInputDeviceCategory);
  auto vcam = std::find_if(monikers.begin(), monikers.end(), [](const ComPtr<IMoniker>& m) {
    return FriendlyName(m.get()) == u"Tessoma Virtual Camera";
  });
  // Stops the test here when the device is missing, since vcam would then be the end iterator and
  // must not be dereferenced.
  ASSERT_NE(vcam, monikers.end()) << "the virtual camera is not on GST_PLUGIN_PATH";
  // Bound straight from the moniker, so the page is tested on a device filter that was never added
  // to a graph.
  ComPtr<IBaseFilter> filter = Bind(vcam->get());
  ComPtr<IPropertyPage> page = Page(CLSID_ElementPropertyPage, filter.get());
  // This property belongs to the device's source element, so finding it shows that the page
  // reaches the element inside the bound filter.
  PropertyPageRow name = RowNamed(page.get(), u"device-name");
  EXPECT_EQ(name.Value, u"Tessoma Virtual Camera");
  EXPECT_FALSE(name.Editable);
}

TEST_F(dshowPropertyPages, PinPageShowsTheTemplateUntilAFormatIsAgreedThenTheFormatAndThePeer) {
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> source = AddFactory(graph.get(), u"videotestsrc");
  ComPtr<IFilterInfo> sink = AddFactory(graph.get(), u"fakesink");
  ComPtr<IPinInfo> out = PinNamed(source.get(), u"Output"), in = PinNamed(sink.get(), u"Input");
  ComPtr<IPropertyPage> outPage = Page(CLSID_PinPropertyPage, RawPin(out.get()).get());
  std::vector<std::u16string> names;
  for (const PropertyPageRow& r : Rows(outPage.get())) {
    names.push_back(r.Name);
    EXPECT_FALSE(r.Editable) << ToUtf8(r.Name);
  }
  // The order is checked too. Row 0 is Name, which the SetValue call below relies on.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Name", u"Direction", u"Connected to", u"Negotiated", u"Format"}));
  // This is the name of the GStreamer pad; the graph calls the same pin Output.
  EXPECT_EQ(RowNamed(outPage.get(), u"Name").Value, u"src");
  EXPECT_EQ(RowNamed(outPage.get(), u"Direction").Value, u"Output");
  EXPECT_EQ(RowNamed(outPage.get(), u"Connected to").Value, u"(not connected)");
  EXPECT_EQ(RowNamed(outPage.get(), u"Negotiated").Value, u"No");
  // With nothing negotiated the row shows what the pad could produce, as ranges: a width from 1 to
  // 2147483647, the largest 32-bit signed integer.
  const std::u16string templ = RowNamed(outPage.get(), u"Format").Value;
  EXPECT_NE(templ.find(u"video/x-raw"), std::u16string::npos);
  EXPECT_NE(templ.find(u"width=(int)[ 1, 2147483647 ]"), std::u16string::npos) << ToUtf8(templ);
  // The page is for viewing only, so an edit is refused by SetValue and never waits for Apply.
  EXPECT_EQ(outPage->SetValue(0, u"sink"), E_ACCESSDENIED);

  ASSERT_EQ(out->ConnectDirect(RawPin(in.get()).get()), S_OK);
  ASSERT_TRUE(SUCCEEDED(graph->Pause()));
  ASSERT_EQ(WaitForState(graph.get(), State_Paused), S_OK);
  // A new page is made for the connected pin. These checks therefore do not tell whether a page
  // that is already open follows the change.
  outPage = Page(CLSID_PinPropertyPage, RawPin(out.get()).get());
  // The peer is written as the filter's name, a colon and the pin's name.
  EXPECT_EQ(RowNamed(outPage.get(), u"Connected to").Value, u"Fake Sink: Input");
  EXPECT_EQ(RowNamed(outPage.get(), u"Negotiated").Value, u"Yes");
  const std::u16string format = RowNamed(outPage.get(), u"Format").Value;
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // format begins with the media type.
  EXPECT_EQ(format.rfind(u"video/x-raw, ", 0), 0u) << ToUtf8(format);
  // The range has narrowed to one value. 320 by 240 is what videotestsrc settles on when nothing
  // downstream asks for another size, and fakesink accepts any.
  EXPECT_NE(format.find(u"width=(int)320"), std::u16string::npos) << ToUtf8(format);
  EXPECT_NE(format.find(u"height=(int)240"), std::u16string::npos) << ToUtf8(format);
  ComPtr<IPropertyPage> inPage = Page(CLSID_PinPropertyPage, RawPin(in.get()).get());
  EXPECT_EQ(RowNamed(inPage.get(), u"Direction").Value, u"Input");
  EXPECT_EQ(RowNamed(inPage.get(), u"Connected to").Value, u"Video test source: Output");
  // Both ends of a link agree on one format, so the two pages must show identical text.
  EXPECT_EQ(RowNamed(inPage.get(), u"Format").Value, format);
  EXPECT_EQ(graph->Stop(), S_OK);
}

TEST_F(dshowPropertyPages, PagesTakeOnlyTheFiltersOrPinsOfThisService) {
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> sinkInfo = AddFactory(graph.get(), u"fakesink");
  ComPtr<IUnknown> filter = RawFilter(sinkInfo.get());
  ComPtr<IUnknown> pin = RawPin(PinNamed(sinkInfo.get(), u"Input").get());
  struct Case {
    const char* what;
    CLSID page;
    ComPtr<IUnknown> object;
  };
  // The second case wraps the same filter that the element page would accept; only the interface
  // object handed over differs.
  const Case cases[] = {
      {"element page, pin", CLSID_ElementPropertyPage, pin},
      {"element page, filter's automation view", CLSID_ElementPropertyPage, ComPtr<IUnknown>(sinkInfo)},
      {"element page, graph", CLSID_ElementPropertyPage, ComPtr<IUnknown>(graph)},
      {"pin page, filter", CLSID_PinPropertyPage, filter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPropertyPage> page = Page(c.page, c.object.get(), E_NOINTERFACE);
    // A page that refused its object must still answer GetRowCount with S_OK and report no rows.
    EXPECT_TRUE(Rows(page.get()).empty());
  }
  // Turned away as a whole: the page keeps none of what it was given.
  ComPtr<IPropertyPage> page;
  ASSERT_EQ(CoCreateInstance(CLSID_ElementPropertyPage, nullptr, CLSCTX_INPROC_SERVER, IPropertyPage::kIID,
                             page.put_void()),
            S_OK);
  // COM has no call that reads a reference count, so an AddRef paired with a Release gives the
  // current count and leaves it unchanged.
  filter->AddRef();
  const std::uint32_t before = filter->Release();
  // The acceptable filter comes before the pin, so a page that kept objects one by one would still
  // hold the filter after failing on the pin.
  IUnknown* mixed[] = {filter.get(), pin.get()};
  EXPECT_EQ(page->SetObjects(2, mixed), E_NOINTERFACE);
  filter->AddRef();
  // The same count as before shows that the failed call left no reference behind.
  EXPECT_EQ(filter->Release(), before);
}

TEST_F(dshowPropertyPages, AnEditAppliedOnAPageMakesTheGraphDirty) {
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> sink = AddFactory(graph.get(), u"filesink");
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnMemory(stream.put()), S_OK);
  // OATRUE asks Save to clear the dirty mark, giving a known starting point after the filter was
  // added. IsDirty answers S_FALSE for unchanged and S_OK for changed.
  ASSERT_EQ(graph.As<IPersistStream>()->Save(stream.get(), OATRUE), S_OK);
  ASSERT_EQ(graph.As<IPersistStream>()->IsDirty(), S_FALSE);
  ComPtr<IPropertyPage> page = Page(CLSID_ElementPropertyPage, RawFilter(sink.get()).get());
  ASSERT_EQ(page->SetValue(IndexOf(page.get(), u"buffer-size"), u"1024"), S_OK);
  EXPECT_EQ(graph.As<IPersistStream>()->IsDirty(), S_FALSE);  // not applied yet
  EXPECT_EQ(Apply(page.get(), S_OK), u"");
  // The edit went through the page and not through the graph's own interfaces, yet the graph has
  // to notice it, or the change could be lost when saving only if dirty.
  EXPECT_EQ(graph.As<IPersistStream>()->IsDirty(), S_OK);
}

TEST_F(dshowPropertyPages, ACamerasSettingsFromItsPageSurviveASavedGraph) {
  auto monikers = Monikers(CLSID_VideoInputDeviceCategory);
  auto vcam = std::find_if(monikers.begin(), monikers.end(), [](const ComPtr<IMoniker>& m) {
    return FriendlyName(m.get()) == u"Tessoma Virtual Camera";
  });
  ASSERT_NE(vcam, monikers.end()) << "the virtual camera is not on GST_PLUGIN_PATH";
  ComPtr<IMediaControl> graph = NewGraph();
  // AddCamera takes a position in the device list, so the index is counted from the start of the
  // same category's monikers.
  ComPtr<IFilterInfo> camera = AddCamera(graph.get(), static_cast<std::size_t>(vcam - monikers.begin()));
  ASSERT_TRUE(camera);
  ComPtr<IPropertyPage> page = Page(CLSID_ElementPropertyPage, RawFilter(camera.get()).get());
  // An ordinary property of the source element, set so that the test can tell saved settings apart
  // from the mere choice of device.
  ASSERT_EQ(page->SetValue(IndexOf(page.get(), u"num-buffers"), u"300"), S_OK);
  EXPECT_EQ(Apply(page.get(), S_OK), u"");

  ComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnMemory(stream.put()), S_OK);
  ASSERT_EQ(graph.As<IPersistStream>()->Save(stream.get(), OATRUE), S_OK);
  // Saving leaves the stream positioned after the data, so it is rewound for Load to read from the
  // first byte.
  ASSERT_EQ(stream->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
  // Loading into a second graph means the 300 can come only from the stream, not from the camera
  // filter edited above.
  ComPtr<IMediaControl> loaded = NewGraph();
  ASSERT_EQ(loaded.As<IPersistStream>()->Load(stream.get()), S_OK);
  auto filters = Filters(loaded.get());
  // The saved graph held only the camera, so one filter is expected; the check also guards the use
  // of filters[0].
  ASSERT_EQ(filters.size(), 1u);
  ComPtr<IPropertyPage> fresh = Page(CLSID_ElementPropertyPage, RawFilter(filters[0].get()).get());
  EXPECT_EQ(RowNamed(fresh.get(), u"num-buffers").Value, u"300");
  EXPECT_EQ(RowNamed(fresh.get(), u"device-name").Value, u"Tessoma Virtual Camera");
}

}  // namespace
}  // namespace tessoma::testing
