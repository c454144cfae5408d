// The modal services of programs without windows: what a library's message box, file dialog
// and property frame answer when no toolkit is linked.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/property_frame.h"
#include "platform/ui/types.h"
#include "platform/com/error.h"
#include "tests/platform/os/temp_tree.h"

namespace tessoma {
namespace {

// Standard error while fn runs.
template <typename Fn>
std::string StandardErrorOf(Fn fn) {
  // Works on descriptor 2 itself, so it catches text whichever way it is written. fn has to return
  // normally, because the steps after it put the old descriptor back.
  testing::TempTree tree;
  const auto path = tree.Path("stderr.txt");
  // Text still buffered must go to the old target before the switch; the flush after fn does the
  // same for the file.
  std::fflush(stderr);
  const int saved = ::dup(2);
  FILE* file = std::fopen(path.c_str(), "w");
  ::dup2(::fileno(file), 2);
  fn();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(file);
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HeadlessModal, MessageBoxWritesItsLinesToStandardErrorAndAnswersOk) {
  int answer = 0;
  // The carriage return comes out as a line break, and one more newline ends the message.
  const std::string err = StandardErrorOf([&] { answer = MsgBox(u"拍照成功  保存路径\r/tmp/a.jpg"); });
  EXPECT_EQ(answer, vbOK);
  EXPECT_EQ(err, "拍照成功  保存路径\n/tmp/a.jpg\n");
}

TEST(HeadlessModal, AnEscapedErrorIsWrittenAsTheErrorDialogWouldShowIt) {
  bool returned = true;
  const std::string err = StandardErrorOf([&] { returned = RunEventHandler([] { Raise(91); }); });
  EXPECT_FALSE(returned);
  // rfind with position 0 matches at the start alone, so the message text after the heading is
  // left open.
  EXPECT_EQ(err.rfind("运行时错误 '91':\n\n", 0), 0u) << err;
  EXPECT_TRUE(RunEventHandler([] {}));
}

TEST(HeadlessModal, FileDialogsAnswerCancelled) {
  char16_t file[260] = u"photo.jpg";
  // One record serves both calls, so the final check on file covers the open and the save dialog.
  OPENFILENAMEW record{};
  record.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  record.lpstrFile = file;
  record.nMaxFile = 260;
  record.lpstrTitle = u"打开";
  std::string err = StandardErrorOf([&] { EXPECT_EQ(GetOpenFileNameW(&record), 0); });
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel, not a failure";
  EXPECT_NE(err.find("打开"), std::string::npos) << err;
  err = StandardErrorOf([&] { EXPECT_EQ(GetSaveFileNameW(&record), 0); });
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(std::u16string(file), u"photo.jpg") << "the record is left as it was";
}

TEST(HeadlessModal, PropertyFrameFailsWithoutAWindowToShowItIn) {
  IUnknown* objects[1] = {nullptr};
  CLSID page{};
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 1, objects, 1, &page, 0, 0, nullptr), E_NOTIMPL);
  // An object count of 0 is reported as a bad argument, so the arguments are checked before the
  // call answers that it cannot show a frame.
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 0, objects, 1, &page, 0, 0, nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace tessoma
