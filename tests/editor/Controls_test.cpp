// The canvas, text box, menu and choice of the UI service, driven with real input events.
#include <gtest/gtest.h>

#include "platform/ui/graphcanvas.h"
#include "platform/ui/inputbox.h"
#include "platform/ui/menu.h"
#include "platform/ui/textbox.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

// Two boxes side by side and no link: "a" has just an output, "b" an input and an output. The form
// owns the canvas, so the pointer is good until TearDown resets the form, before the base fixture
// takes its handlers away.
class ControlsTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    form = std::make_unique<Form>(FormDesign{u"frmControls", u"controls", 0, 0, 12000, 9000});
    canvas = &AddGraphCanvas(*form, GraphCanvasDesign{u"picCanvas", 0, 0, 9000, 6000});
    canvas->SetGraph({{u"a", u"A", {}, {{u"out", u"Out"}}, 20, 20}, {u"b", u"B", {{u"in", u"In"}}, {{u"out", u"Out"}}, 300, 20}},
                     {});
    // Requests are collected here and not drawn, so the tests can tell what the canvas asks for
    // from what it shows.
    canvas->OnConnect([this](const CanvasLink& link) { asked.push_back(link); });
    form->Show();
  }
  void TearDown() override {
    form.reset();
    EditorFixture::TearDown();
  }
  std::unique_ptr<Form> form;
  GraphCanvas* canvas = nullptr;
  std::vector<CanvasLink> asked;
};

TEST_F(ControlsTest, Canvas_DragAsksForLinksOutputToInputAndDrawsOnlyWhatItIsGiven) {
  DragPinForTesting(*canvas, {u"a", u"out", u"b", u"in"});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (CanvasLink{u"a", u"out", u"b", u"in"}));
  EXPECT_TRUE(canvas->Links().empty()) << "nothing is drawn until the form's logic gives it";
  // A pin dropped on a pin of its own box, or of the same direction, asks for nothing.
  DragPinForTesting(*canvas, {u"b", u"out", u"b", u"in"});
  EXPECT_EQ(asked.size(), 1u);

  // Giving the link back through SetGraph is what draws it, and it must be drawn before it can be
  // clicked and selected.
  canvas->SetGraph(canvas->Boxes(), {asked[0]});
  int deletes = 0;
  canvas->OnDelete([&] { ++deletes; });
  PressKeyForTesting(*canvas, u"Delete");
  EXPECT_EQ(deletes, 0) << "nothing selected";
  ClickLinkForTesting(*canvas, asked[0]);
  EXPECT_EQ(canvas->SelectedLink(), asked[0]);
  PressKeyForTesting(*canvas, u"Delete");
  EXPECT_EQ(deletes, 1);
}

TEST_F(ControlsTest, Canvas_BoxesMoveWhenDraggedAndKeepTheirPlaceAcrossSetGraph) {
  DragBoxForTesting(*canvas, u"b", 40, 30);
  const std::vector<CanvasBox> boxes = canvas->Boxes();
  const auto b = std::find_if(boxes.begin(), boxes.end(), [](const CanvasBox& x) { return x.Key == u"b"; });
  // Box "b" started at 300, 20; a drag by 40, 30 puts it at 340, 50.
  EXPECT_FLOAT_EQ(b->Left, 340);
  EXPECT_FLOAT_EQ(b->Top, 50);
  EXPECT_EQ(canvas->SelectedBox(), u"b");
  // Boxes read after the drag carry the new place back into the canvas.
  canvas->SetGraph(boxes, {});
  EXPECT_FLOAT_EQ(canvas->Geometry(u"b").Left, 340);
  // A key that no box has raises an error instead of being ignored.
  EXPECT_EQ(RaisedNumber([&] { DragBoxForTesting(*canvas, u"nobox", 1, 1); }), err::kInvalidCall);
}

TEST_F(ControlsTest, TextBoxMenuAndChoice_RaiseTheirEventsAndAnswerThroughTheSeam) {
  TextBox& text = AddTextBox(*form, TextBoxDesign{u"txtOne", {}, 0, 6100, 3000, 400});
  int changes = 0, enters = 0, clicks = 0;
  text.OnChange([&] { ++changes; });
  text.OnEnter([&] { ++enters; });
  TypeForTesting(text, u"abc");
  EXPECT_EQ(text.Text(), u"abc");
  // One change per typed character.
  EXPECT_EQ(changes, 3);
  PressKeyForTesting(text, u"Return");
  EXPECT_EQ(enters, 1);

  AddMenuItem(*form, u"Menu", {u"mnuOne", u"One", {}}, [&] { ++clicks; });
  ClickMenuForTesting(*form, u"mnuOne");
  SetMenuItemEnabled(*form, u"mnuOne", false);
  // Clicked a second time, now disabled: the count stays at the 1 from the first click.
  ClickMenuForTesting(*form, u"mnuOne");
  EXPECT_EQ(clicks, 1) << "a disabled item does nothing";
  EXPECT_EQ(RaisedNumber([&] { ClickMenuForTesting(*form, u"mnuNone"); }), err::kInvalidCall);

  // Taken from the front, one per box: "second" is index 1 of the list, while "not listed" matches
  // no item and counts as no choice.
  answers = {u"second", u"not listed"};
  EXPECT_EQ(ChooseBox(u"p", u"t", {u"first", u"second"}), 1);
  EXPECT_EQ(ChooseBox(u"p", u"t", {u"first", u"second"}), std::nullopt);
  EXPECT_EQ(prompts.at(0).Items, (std::vector<std::u16string>{u"first", u"second"}));
  EXPECT_EQ(ChooseBox(u"p", u"t", {}), std::nullopt) << "nothing to choose asks nothing";
  // Two calls asked; the third had an empty list and left no record.
  EXPECT_EQ(prompts.size(), 2u);

  answer = vbNo;
  EXPECT_EQ(MsgBoxYesNoCancel(u"?"), vbNo);
  answer = 12345;  // not offered: the default
  EXPECT_EQ(MsgBoxYesNoCancel(u"?"), vbYes);
}

}  // namespace
}  // namespace tessoma
