// The platform's list box as the graph tools' list procedures see it: filled, read and
// chosen from by name through its late-bound face, with the control's own view agreeing.
#include <gtest/gtest.h>

#include "graphtools/FilterLists.h"
#include "graphtools/LateBound.h"
#include "platform/ui/listbox.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

// A form with one list box, which the tests reach both through the late-bound face from Object()
// and through the control itself. The form owns the box, so list is good until the form is reset.
class ListBoxTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    form = std::make_unique<Form>(FormDesign{u"frmList", u"list", 0, 0, 6000, 6000});
    list = &AddListBox(*form, ListBoxDesign{u"lstTest", 0, 0, 4000, 4000});
    form->Show();
  }
  void TearDown() override {
    form.reset();
    EditorFixture::TearDown();
  }
  std::unique_ptr<Form> form;
  ListBox* list = nullptr;
};

TEST_F(ListBoxTest, RefreshFilters_ShowsTheGraphsFiltersLastFirstWithTheirPositions) {
  ComPtr<IMediaControl> graph = ChainGraph(u"Identity|Fake Sink", u"");
  int clicks = 0;
  // Attached before the refresh, as the selection made in it must be counted.
  list->OnClick([&] { ++clicks; });
  RefreshFilters(list->Object().get(), graph.get());
  ASSERT_EQ(list->ListCount(), 2);
  EXPECT_EQ(list->List(0), u"Fake Sink");
  EXPECT_EQ(list->List(1), u"Identity");
  // ItemData holds the position in the graph: Fake Sink was added second, so row 0 carries 1 and
  // row 1 carries 0.
  EXPECT_EQ(list->ItemData(0), 1);
  EXPECT_EQ(list->ItemData(1), 0);
  EXPECT_EQ(list->ListIndex(), 0) << "the top entry is selected";
  EXPECT_EQ(clicks, 1) << "selecting through the face raises the control's Click";
}

TEST_F(ListBoxTest, RefreshRegFilters_ListsInCollectionOrderAndAnEmptyGraphClears) {
  ComPtr<IMediaControl> graph = NewGraph();
  RefreshRegFilters(list->Object().get(), graph.get());
  ASSERT_GT(list->ListCount(), 10);
  for (std::int32_t i = 0; i < list->ListCount(); ++i) ASSERT_EQ(list->ItemData(i), i);
  EXPECT_EQ(list->ListIndex(), 0);
  // The list is still full from the step before, so an empty graph must clear it and drop the
  // selection to -1.
  RefreshFilters(list->Object().get(), graph.get());
  EXPECT_EQ(list->ListCount(), 0);
  EXPECT_EQ(list->ListIndex(), -1);
}

TEST_F(ListBoxTest, AddRegFilterClick_AddsTheEntryChosenInANarrowedList) {
  ComPtr<IMediaControl> graph = NewGraph();
  RefreshRegFilters(list->Object().get(), graph.get());
  // Narrowed as the editor's search does: the entries keep their collection positions.
  std::vector<std::pair<std::u16string, std::int32_t>> all;
  // Copied out before Clear drops the entries together with their positions.
  for (std::int32_t i = 0; i < list->ListCount(); ++i) all.emplace_back(list->List(i), list->ItemData(i));
  list->Clear();
  for (const auto& [name, data] : all)
    if (name == u"Identity" || name == u"Fake Sink") {
      list->AddItem(name, 0);
      // NewIndex tells where the entry landed, so the position goes to the right row whatever the
      // insertion order.
      list->SetItemData(list->NewIndex(), data);
    }
  ASSERT_EQ(list->ListCount(), 2);
  list->SetListIndex(list->List(0) == u"Identity" ? 0 : 1);
  std::u16string last;
  udtCallRecord call;
  // The row is 0 or 1 in the narrowed list, so adding by row would take one of the collection's
  // first two entries; the position kept in ItemData is what leads to Identity.
  AddRegFilterClick(list->Object().get(), graph.get(), last, call);
  EXPECT_EQ(Factories(graph.get()), std::vector<std::u16string>{u"identity"});
}

TEST_F(ListBoxTest, LateBoundFace_RefusesBadPositionsUnknownNamesAndAGoneBox) {
  // Held beyond the form, so that the last check can call it when the box is gone.
  ComPtr<IDispatch> face = list->Object();
  CallMember(face.get(), u"AddItem", DISPATCH_METHOD, {Variant(std::u16string(u"a"))});
  EXPECT_EQ(CallMember(face.get(), u"ListCount", DISPATCH_PROPERTYGET).AsInt32(), 1);
  // One entry exists, so 0 is the sole valid position.
  EXPECT_EQ(RaisedNumber([&] { CallMember(face.get(), u"ItemData", DISPATCH_PROPERTYGET, {Variant(std::int32_t{5})}); }),
            DISP_E_BADINDEX);
  EXPECT_EQ(RaisedNumber([&] { CallMember(face.get(), u"NoSuchMember", DISPATCH_METHOD); }), err::kNoSuchMember);
  EXPECT_EQ(RaisedNumber([&] { list->SetListIndex(3); }), kInvalidPropertyValue);
  form.reset();
  EXPECT_EQ(RaisedNumber([&] { CallMember(face.get(), u"Clear", DISPATCH_METHOD); }), E_UNEXPECTED);
}

}  // namespace
}  // namespace tessoma
