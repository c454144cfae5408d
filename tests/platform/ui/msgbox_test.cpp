/*
 * Tests message boxes and the reporting of errors that escape event handlers, mostly without
 * opening a window. A RecordedBoxes on the stack takes each box as a record and answers vbOK, so a
 * test makes the call first and reads the records afterwards. Where the real QMessageBox matters,
 * a ModalDriver polls from a timer while MsgBox blocks in its modal loop. The application title is
 * shared by the whole process, so a test that changes it has to put it back.
 */
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/com/error.h"
#include "platform/com/text.h"
#include "platform/ui.h"
#include "ui_test_support.h"

namespace tessoma {
namespace {

using ui_test::RecordedBoxes;

struct LineCase {
  std::string name;
  std::u16string text;
  // The expected ShownText: a carriage return with its line feed gives one line feed, and a lone
  // carriage return gives one too.
  std::u16string shown;
  // Names the case in test listings.
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class MsgBoxLinesTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MsgBoxLinesTest, ShowsEachCarriageReturnAsOneLineBreak) {
  RecordedBoxes boxes;
  EXPECT_EQ(MsgBox(GetParam().text), vbOK);
  // Stops the test here when no box was recorded, because the next line indexes the first record.
  ASSERT_EQ(boxes.records.size(), 1u);
  const MessageBoxRecord& r = boxes.records[0];
  EXPECT_EQ(r.Kind, MessageBoxKind::Message);
  EXPECT_EQ(ToUtf8(r.Title), "Tessoma");
  // The record keeps the caller's string as passed; the line breaks are converted in ShownText
  // alone.
  EXPECT_EQ(ToUtf8(r.Text), ToUtf8(GetParam().text));
  EXPECT_EQ(ToUtf8(r.ShownText), ToUtf8(GetParam().shown));
  EXPECT_EQ(r.Buttons, std::vector<int>{vbOK});
}

// Order matters in these texts: "\r\n" is one break, but "\n\r" is two, since the line feed stands
// alone and the carriage return after it is converted by itself.
INSTANTIATE_TEST_SUITE_P(
    Texts, MsgBoxLinesTest,
    ::testing::Values(LineCase{"SnapshotMessage", u"拍照成功  保存路径\r/opt/tessoma/20150320_143005.jpg",
                               u"拍照成功  保存路径\n/opt/tessoma/20150320_143005.jpg"},
                      LineCase{"CrLf", u"a\r\nb", u"a\nb"}, LineCase{"LoneLf", u"a\nb\r", u"a\nb\n"},
                      LineCase{"TwoCr", u"a\r\rb", u"a\n\nb"}, LineCase{"LfCr", u"\n\r", u"\n\n"},
                      LineCase{"OneLine", u"未找到可用的摄像机", u"未找到可用的摄像机"}));

TEST(MsgBoxTest, TheRealBoxShowsTheLinesTheTitleAndOnlyOK) {
  App.SetTitle(u"照相机");
  QString text, title;
  // No real box has -1 buttons, so the count check fails if the act never ran.
  int buttons = -1;
  ui_test::ModalDriver driver([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) return false;
    text = box->text();
    title = box->windowTitle();
    buttons = static_cast<int>(box->buttons().size());
    // The click ends the modal loop, so the text, title and buttons are copied out before it.
    box->button(QMessageBox::Ok)->click();
    return true;
  });
  EXPECT_EQ(MsgBox(u"拍照成功  保存路径\r/tmp/x.jpg"), vbOK);
  // Restored before the checks, because other tests expect the title "Tessoma" in their records.
  App.SetTitle(u"Tessoma");
  EXPECT_TRUE(driver.acted());
  EXPECT_EQ(text.toStdString(), "拍照成功  保存路径\n/tmp/x.jpg");
  EXPECT_EQ(title.toStdString(), "照相机");
  EXPECT_EQ(buttons, 1);
}

// A box that opens after the driver's time is up, or that the act does not take, is closed
// and fails the test rather than waiting for an answer that will not come.
TEST(MsgBoxTest, ABoxTheDriverMissesIsClosedAfterTheTimeOut) {
  // The 50 ms limit runs out during the 200 ms wait, when no dialog is open. The box that MsgBox
  // then opens is rejected at the next poll, which adds the one failure this macro requires.
  EXPECT_NONFATAL_FAILURE(
      {
        ui_test::ModalDriver driver([](QWidget*) { return false; }, std::chrono::milliseconds(50));
        ui_test::WaitUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(MsgBox(u"too late"), vbOK);
        EXPECT_FALSE(driver.acted());
      },
      "a modal window stayed open: QMessageBox");
}

TEST(MsgBoxTest, WithoutAHandlerANonInteractiveRunAnswersAtOnce) {
  // A null handler covers the one installed for the whole run, which would record a failure and
  // answer the box itself.
  ScopedMessageBoxHandlerForTesting none(nullptr);
  qputenv("TESSOMA_UI_NONINTERACTIVE", "1");
  EXPECT_EQ(MsgBox(u"no one is there"), vbOK);
  qunsetenv("TESSOMA_UI_NONINTERACTIVE");
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible());
}

struct EscapeCase {
  std::string name;
  std::function<void()> handler;
  std::string text;
  // Names the case in test listings.
  friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
};

class EscapedErrorTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedErrorTest, IsShownWithItsNumberAndDescription) {
  RecordedBoxes boxes;
  // False means the handler threw; the exception is turned into a box and does not reach the
  // caller.
  EXPECT_FALSE(RunEventHandler(GetParam().handler));
  ASSERT_EQ(boxes.records.size(), 1u);
  EXPECT_EQ(boxes.records[0].Kind, MessageBoxKind::Error);
  EXPECT_EQ(ToUtf8(boxes.records[0].Title), "Tessoma");
  EXPECT_EQ(ToUtf8(boxes.records[0].Text), GetParam().text);
  EXPECT_EQ(boxes.records[0].Buttons, std::vector<int>{vbOK});
}

// Small numbers are shown in decimal alone, while failure codes also show their hex form:
// 0x80004005 read as a signed 32-bit value is -2147467259. A standard exception keeps its what()
// text under that code, bad_alloc becomes error 7, and a thrown int has no text to keep.
INSTANTIATE_TEST_SUITE_P(
    Errors, EscapedErrorTest,
    ::testing::Values(
        EscapeCase{"ObjectNotSet", [] { Raise(err::kObjectNotSet); },
                   "运行时错误 '91':\n\nObject variable or With block variable not set"},
        EscapeCase{"OwnDescription", [] { Raise(err::kSubscriptOutOfRange, u"下标越界"); }, "运行时错误 '9':\n\n下标越界"},
        EscapeCase{"FailedHresult", [] { RaiseIfFailed(E_FAIL); }, "运行时错误 '-2147467259 (80004005)':\n\nUnspecified error"},
        EscapeCase{"ProgramError", [] { Raise(err::kProgramError, u"no frame"); }, "运行时错误 '-2147221504 (80040000)':\n\nno frame"},
        EscapeCase{"StdException", [] { throw std::runtime_error("pipeline failed"); },
                   "运行时错误 '-2147467259 (80004005)':\n\npipeline failed"},
        EscapeCase{"OutOfMemory", [] { throw std::bad_alloc(); }, "运行时错误 '7':\n\nOut of memory"},
        EscapeCase{"UnknownException", [] { throw 42; }, "运行时错误 '-2147467259 (80004005)':\n\nUnspecified error"}));

TEST(EscapedErrorTest, AHandlerThatReturnsShowsNothing) {
  RecordedBoxes boxes;
  bool ran = false;
  EXPECT_TRUE(RunEventHandler([&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(boxes.records.empty());
}

TEST(EscapedErrorTest, AFailingClickIsReportedAndTheNextClickRuns) {
  RecordedBoxes boxes;
  Form form({u"frm", u"照相", 0, 0, 3000, 2000});
  CommandButton& button = form.AddCommandButton({u"Command3", u"照相", 240, 90, 1365, 495});
  int clicks = 0;
  button.OnClick([&] {
    // The count goes up before the raise, so the failed click is counted and the second one passes
    // through without an error.
    if (++clicks == 1) Raise(err::kDivisionByZero);
  });
  form.Show();
  ClickForTesting(button);
  ClickForTesting(button);
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(boxes.records.size(), 1u);
  EXPECT_EQ(ToUtf8(boxes.records[0].Text), "运行时错误 '11':\n\nDivision by zero");
}

}  // namespace
}  // namespace tessoma
