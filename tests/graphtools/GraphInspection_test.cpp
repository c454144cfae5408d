// The graph-editing window's utilities: list controls filled with the registered filters and
// the graph's filters, a registered filter added from such a list, casts, task-memory text
// and file sinks.
#include <gtest/gtest.h>

#include <cstring>

#include "camera/clsCamera.h"
#include "support/CameraFixture.h"
#include "tests/platform/dshow/dshow_fixture.h"
#include "tests/support/FakeListControl.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

// The graph lookups of the filter-graph tests, for a camera fixture.
struct Lookups : testing::DshowTest {
  using DshowTest::AddFactory;
  using DshowTest::FilterNamed;
  using DshowTest::Filters;
};

class GraphInspectionTest : public CameraFixture {
 protected:
  IMediaControl* Graph() { return clsCameraTestAccess::Graph(camera).get(); }
  ComPtr<IFilterInfo> Add(std::u16string_view factory) { return Lookups::AddFactory(Graph(), factory); }
  std::vector<std::u16string> Names() { return GraphFilterNames(camera); }
  std::vector<std::u16string> RegisteredNames() {
    std::vector<std::u16string> names;
    ComPtr<IUnknown> collection;
    EXPECT_EQ(Graph()->get_RegFilterCollection(collection.put()), S_OK);
    for (auto& r : CollectionItems<IRegFilterInfo>(collection.get())) {
      Bstr name;
      EXPECT_EQ(r->get_Name(name.put()), S_OK);
      names.push_back(name.str());
    }
    return names;
  }
  // A registered filter chosen from a list filled by RefreshRegFilters.
  void Choose(std::u16string_view name) {
    camera.RefreshRegFilters(list);
    ASSERT_TRUE(list->Select(name)) << ToUtf8(name);
  }
  // Answers file dialogs with a path, or cancels them, and counts them by kind.
  void AnswerDialogs(std::optional<std::u16string> path) {
    dialogs.reset();  // seams nest: the old one goes first
    dialogs = std::make_unique<ScopedFileDialogHandlerForTesting>([this, path](const FileDialogRecord& r) {
      (r.Save ? saves : opens)++;
      return path ? FileDialogChoice::Choose({*path}) : FileDialogChoice::Cancelled();
    });
  }

  // A camera whose graph went with a stop, as after a preview on the virtual camera.
  void LoseGraph() {
    (void)camera.StartCamera(HostWindow(), 320, 240, VirtualCameraIndex(camera));
    camera.StopCamera();
    ASSERT_FALSE(Graph());
  }

  clsCamera camera;
  ComPtr<FakeListControl> list = MakeCom<FakeListControl>();
  std::unique_ptr<ScopedFileDialogHandlerForTesting> dialogs;
  int opens = 0, saves = 0;
};

TEST_F(GraphInspectionTest, GraphFiltersFillTheListFromTheTopInReverseWithTheirPositions) {
  Add(u"identity");
  Add(u"fakesink");
  Add(u"tee");
  camera.RefreshFilters(list);
  EXPECT_EQ(list->items, (std::vector<std::u16string>{u"Tee pipe fitting", u"Fake Sink", u"Identity"}));
  EXPECT_EQ(list->itemData, (std::vector<std::int32_t>{2, 1, 0}));
  EXPECT_EQ(list->listIndex, 0);  // the top entry: the last filter of the collection
}

TEST_F(GraphInspectionTest, RegisteredFiltersFillTheListInCollectionOrder) {
  list->items = {u"left over"};
  list->itemData = {7};
  camera.RefreshRegFilters(list);
  const auto registered = RegisteredNames();
  ASSERT_GT(registered.size(), 10u);
  EXPECT_EQ(list->items, registered);
  for (std::size_t i = 0; i < list->itemData.size(); ++i) ASSERT_EQ(list->itemData[i], static_cast<std::int32_t>(i));
  EXPECT_EQ(list->listIndex, 0);
  // Per entry: AddItem, NewIndex, ListCount, then ItemData; the selection once at the end.
  EXPECT_EQ(std::vector<std::string>(list->calls.begin(), list->calls.begin() + 5),
            (std::vector<std::string>{"Clear", "AddItem", "get NewIndex", "get ListCount", "put ItemData"}));
  EXPECT_EQ(list->calls.back(), "put ListIndex");
}

TEST_F(GraphInspectionTest, AnEmptyOrMissingGraphClearsTheListAndSelectsNothing) {
  list->items = {u"x"};
  list->itemData = {0};
  camera.RefreshFilters(list);  // a graph without filters
  EXPECT_TRUE(list->items.empty());
  EXPECT_EQ(std::count(list->calls.begin(), list->calls.end(), "put ListIndex"), 0);

  LoseGraph();
  list->items = {u"y"};
  list->itemData = {0};
  camera.RefreshRegFilters(list);
  EXPECT_TRUE(list->items.empty());
  EXPECT_EQ(list->listIndex, -1);
  // No list at all: nothing escapes.
  camera.RefreshFilters(nullptr);
}

TEST_F(GraphInspectionTest, AddingWithNothingSelectedOrWithoutAGraphDoesNothing) {
  camera.AddRegFilterClick(list);  // ListIndex -1
  EXPECT_TRUE(Names().empty());
  LoseGraph();
  list->calls.clear();
  list->items = {u"Identity"};
  list->listIndex = 0;
  camera.AddRegFilterClick(list);
  EXPECT_EQ(list->calls, (std::vector<std::string>{"get ListIndex"}));  // read, then nothing
}

TEST_F(GraphInspectionTest, AddingAPlainFilterAsksForNoFile) {
  AnswerDialogs(u"/tmp/never.bin");
  Choose(u"Identity");
  camera.AddRegFilterClick(list);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Identity"}));
  EXPECT_EQ(opens + saves, 0);
}

TEST_F(GraphInspectionTest, AFileSourceAsksForItsFileAndStaysWithoutOneWhenCancelled) {
  AnswerDialogs(std::nullopt);
  Choose(u"File Source");
  camera.AddRegFilterClick(list);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(saves, 0);
  ASSERT_EQ(Names().size(), 1u);
  Bstr file;
  EXPECT_EQ(Lookups::FilterNamed(Graph(), u"File Source")->get_Filename(file.put()), S_OK);
  EXPECT_TRUE(file.str().empty());

  AnswerDialogs(u"/tmp/clip.avi");
  camera.AddRegFilterClick(list);
  EXPECT_EQ(opens, 2);
  const auto filters = Lookups::Filters(Graph());
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(testing::ReadText([&](BSTR* b) { return filters.back()->get_Filename(b); }), u"/tmp/clip.avi");
}

TEST_F(GraphInspectionTest, AFileSinkWithoutAFileIsGivenTheSavedPathAndOneWithAFileIsLeftAlone) {
  AnswerDialogs(u"/tmp/tessoma-out.bin");
  Choose(u"File Sink");
  camera.AddRegFilterClick(list);
  EXPECT_EQ(saves, 1);
  std::u16string name = u"unchanged";
  ComPtr<IUnknown> sink;
  ASSERT_EQ(Lookups::FilterNamed(Graph(), u"File Sink")->get_Filter(sink.put()), S_OK);
  EXPECT_EQ(camera.CheckForFileSinkAndGetFileName(sink, name), VARIANT_TRUE);
  EXPECT_EQ(name, u"/tmp/tessoma-out.bin");

  Choose(u"Multi-File Sink");  // comes with a file name pattern of its own
  camera.AddRegFilterClick(list);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(Names().size(), 2u);
}

TEST_F(GraphInspectionTest, FileSinkChecksReportTheSinksAnswerAndLeaveOthersAlone) {
  ComPtr<IUnknown> sink, plain;
  ASSERT_EQ(Add(u"filesink")->get_Filter(sink.put()), S_OK);
  ASSERT_EQ(Add(u"identity")->get_Filter(plain.put()), S_OK);
  std::u16string name = u"as it was";
  EXPECT_EQ(camera.CheckForFileSinkAndGetFileName(plain, name), VARIANT_FALSE);
  EXPECT_EQ(name, u"as it was");
  EXPECT_EQ(camera.CheckForFileSinkAndSetFileName(plain, u"/tmp/x"), VARIANT_FALSE);

  EXPECT_EQ(camera.CheckForFileSinkAndGetFileName(sink, name), VARIANT_TRUE);  // a sink without a name yet
  EXPECT_EQ(name, u"");
  EXPECT_EQ(camera.CheckForFileSinkAndSetFileName(sink, u"/tmp/tessoma-ü.bin"), VARIANT_TRUE);
  EXPECT_EQ(camera.CheckForFileSinkAndGetFileName(sink, name), VARIANT_TRUE);
  EXPECT_EQ(name, u"/tmp/tessoma-ü.bin");
}

TEST_F(GraphInspectionTest, CastsGiveTheInterfaceOrNothingAndMalformedTextRaisesItsCode) {
  ComPtr<IUnknown> filter;
  ASSERT_EQ(Add(u"identity")->get_Filter(filter.put()), S_OK);
  ComPtr<IUnknown> base = camera.CastToUnkByIID(filter, u"{56A86895-0AD4-11CE-B03A-0020AF0BA770}");
  EXPECT_TRUE(base);
  EXPECT_FALSE(camera.CastToUnkByIID(filter, u"{A2104830-7C70-11CF-8BCE-00AA00A3F1A6}"));  // not a file sink
  EXPECT_EQ(RaisedNumber([&] { (void)camera.CastToUnkByIID(filter, u"{not a guid}"); }), CO_E_CLASSSTRING);
  EXPECT_EQ(RaisedNumber([&] { (void)camera.CastToUnkByIID(nullptr, u"{56A86895-0AD4-11CE-B03A-0020AF0BA770}"); }),
            err::kObjectNotSet);
}

TEST_F(GraphInspectionTest, TaskMemoryTextIsCopiedAndFreedOnlyWhenAsked) {
  const std::u16string text = u"Capture ü";
  auto* block = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
  std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  std::intptr_t address = reinterpret_cast<std::intptr_t>(block);
  EXPECT_EQ(camera.BStrFromLPWStr(address, VARIANT_FALSE), text);
  EXPECT_EQ(std::u16string(block), text);  // untouched: still ours
  EXPECT_EQ(camera.BStrFromLPWStr(address), text);  // freed now (the sanitizer run checks it)
  EXPECT_EQ(address, reinterpret_cast<std::intptr_t>(block));
  std::intptr_t none = 0;
  EXPECT_EQ(camera.BStrFromLPWStr(none), u"");
}

}  // namespace
}  // namespace tessoma
