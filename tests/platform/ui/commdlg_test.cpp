/*
 * Calls GetOpenFileNameW and GetSaveFileNameW with records filled as a caller fills them, then
 * checks the return value, CommDlgExtendedError and what came back in the caller's buffers. A
 * scoped handler can take the dialog's place: it stores each FileDialogRecord it is given and
 * replies with the next prepared choice, so a refused choice shows up as one more request.
 * RecordedBoxes captures the message boxes raised on the way. The last tests have no handler and
 * work the real QFileDialog through a ModalDriver, which must exist before the call because the
 * call blocks until the dialog closes.
 */
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

#include "platform/com/text.h"
#include "platform/ui.h"
#include "platform/ui/qt/internal.h"
#include "ui_test_support.h"

namespace tessoma {
namespace {

using ui_test::RecordedBoxes;

// A literal with its embedded NULs, without the one that ends it.
template <std::size_t N>
std::u16string WithNuls(const char16_t (&text)[N]) {
  // The length is passed because a constructor given just the pointer would stop at the first NUL.
  // N counts the literal's own terminator, so u"\0\0" has N = 3 and gives a string of two NULs.
  return std::u16string(text, N - 1);
}

// The record as the camera object's ShowFileDialog fills it: a filter text whose bars
// become NULs after one more bar, the default name followed by 16384 NULs, the flags with
// OFN_EXPLORER.
struct CallerRecord {
  // ofn holds raw pointers into the strings of this same object, so the record is good only while
  // the object lives and its strings are not reassigned. The ofn of a copy would still point into
  // the original.
  CallerRecord(std::uint32_t flags, std::u16string filterWithPipes, std::u16string fileNameDefault = {},
               std::optional<std::u16string> folder = std::nullopt, std::optional<std::u16string> title = std::nullopt,
               std::optional<std::u16string> ext = std::nullopt)
      : filter(filterWithPipes + u"|"), file(fileNameDefault + std::u16string(16384, u'\0')), dir(std::move(folder)),
        titleText(std::move(title)), defExt(std::move(ext)) {
    // u"Graph|*.grf" has become "Graph|*.grf|" and now turns into Graph, NUL, *.grf, NUL. The
    // terminator behind c_str() is the second NUL that ends the list; an empty filter becomes two
    // NULs in the same way.
    std::replace(filter.begin(), filter.end(), u'|', u'\0');
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrCustomFilter = custom.data();
    ofn.nMaxCustFilter = 260;
    ofn.lpstrFile = file.data();
    // The capacity counts UTF-16 units and includes the default name: "graph.grf" gives 9 + 16384.
    ofn.nMaxFile = static_cast<std::uint32_t>(file.size());
    ofn.lpstrFileTitle = fileTitle.data();
    ofn.nMaxFileTitle = 260;
    // An absent text goes in as a null pointer, not as an empty string, so that the handler's
    // record can be checked for having no value at all.
    ofn.lpstrInitialDir = dir ? dir->c_str() : nullptr;
    ofn.lpstrTitle = titleText ? titleText->c_str() : nullptr;
    ofn.Flags = flags | OFN_EXPLORER;
    ofn.lpstrDefExt = defExt ? defExt->c_str() : nullptr;
  }
  // What the caller reads back: the buffer up to its first pair of NULs, NULs as bars.
  std::string Result() const {
    // With no default name and nothing written, the pair is found at 0 and the result is empty. A
    // multiple selection stored as folder, NUL, a.txt, NUL, NUL reads as folder|a.txt.
    std::u16string r = file.substr(0, file.find(std::u16string(2, u'\0')));
    std::replace(r.begin(), r.end(), u'\0', u'|');
    return ToUtf8(r);
  }

  // The 260 units of custom and fileTitle match the sizes the constructor writes into the record;
  // change them together.
  std::u16string filter, file, custom = std::u16string(260, u'\0'), fileTitle = std::u16string(260, u'\0');
  std::optional<std::u16string> dir, titleText, defExt;
  OPENFILENAMEW ofn{};
};

// A folder with a.txt, b.txt, 照片.jpg and the folder sub.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running against a half-made folder.
    ASSERT_TRUE(temp.isValid());
    for (const char* name : {"a.txt", "b.txt", "照片.jpg"}) {
      QFile f(temp.filePath(QString::fromUtf8(name)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("sub")));
  }
  // An empty name gives the folder itself with no separator at the end, which the offset checks
  // below count on.
  std::u16string Path(const char* name) const { return FromQString(temp.filePath(QString::fromUtf8(name))); }
  std::string Utf8(const char* name) const { return ToUtf8(Path(name)); }

  QTemporaryDir temp;
  std::vector<FileDialogRecord> seen;
  // Answers with the next of `answers` and keeps what it was given.
  ScopedFileDialogHandlerForTesting Answer(std::vector<FileDialogChoice> answers) {
    // The lambda owns its copy of the answers and its position in them, but it writes to seen
    // through this, so the returned object must not outlive the fixture. Once the answers run out
    // it cancels, which ends a call that would otherwise go on asking after each refusal.
    return ScopedFileDialogHandlerForTesting([this, answers, next = std::size_t{0}](const FileDialogRecord& r) mutable {
      seen.push_back(r);
      return next < answers.size() ? answers[next++] : FileDialogChoice::Cancelled();
    });
  }
};

struct FilterCase {
  std::string name;
  std::u16string filterWithPipes;
  std::u16string listReached;  // through the pair of NULs that ends it
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  // GoogleTest finds this friend by argument-dependent lookup and prints the case's name instead
  // of the raw bytes of the struct.
  friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

// FileDialogTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class FilterListTest : public FileDialogTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterListTest, ReachesThePlatformAsPairsInOrder) {
  const FilterCase& c = GetParam();
  CallerRecord caller(0, c.filterWithPipes);
  auto scope = Answer({FileDialogChoice::Cancelled()});
  EXPECT_EQ(GetOpenFileNameW(&caller.ofn), 0);
  ASSERT_EQ(seen.size(), 1u);
  const FileDialogRecord& r = seen[0];
  EXPECT_EQ(r.FilterList, c.listReached);
  EXPECT_EQ(r.Filters, c.pairs);
  // The caller's nFilterIndex is 0 from value-initialization. The handler is shown 1, the first
  // pair, when there is a pair to select.
  EXPECT_EQ(r.FilterIndex, c.pairs.empty() ? 0u : 1u);
  EXPECT_EQ(r.Record, &caller.ofn);
  EXPECT_EQ(r.Record->lStructSize, 76u);
  EXPECT_EQ(r.Flags, OFN_EXPLORER);
  // What the caller built is still all there behind the record, trailing NULs included.
  EXPECT_EQ(std::u16string(r.Record->lpstrFilter, caller.filter.size() + 1), caller.filter + u'\0');
}

// In the last case the raw list still reaches the handler with Lone in it, while the pairs end at
// the last description that has a pattern.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterListTest,
    ::testing::Values(
        FilterCase{"OnePair", u"Graph Files (*.grf)|*.grf", WithNuls(u"Graph Files (*.grf)\0*.grf\0\0"),
                   {{u"Graph Files (*.grf)", u"*.grf"}}},
        // A trailing bar: three NULs behind the record, the same pairs read.
        FilterCase{"TrailingBar", u"Graph|*.grf|", WithNuls(u"Graph\0*.grf\0\0"), {{u"Graph", u"*.grf"}}},
        FilterCase{"Empty", u"", WithNuls(u"\0\0"), {}},
        FilterCase{"TwoPairsKeepTheirOrder", u"图表|*.grf;*.xgr|All|*.*",
                   WithNuls(u"图表\0*.grf;*.xgr\0All\0*.*\0\0"),
                   {{u"图表", u"*.grf;*.xgr"}, {u"All", u"*.*"}}},
        FilterCase{"UnpairedDescriptionIsDropped", u"Graph|*.grf|Lone",
                   WithNuls(u"Graph\0*.grf\0Lone\0\0"), {{u"Graph", u"*.grf"}}}));

TEST_F(FileDialogTest, TheRecordCarriesTheTextsTheBufferAndTheDefaultName) {
  CallerRecord caller(OFN_FILEMUSTEXIST, u"Text|*.txt", u"graph.grf", Path(""), u"打开图表", u"grf");
  auto scope = Answer({FileDialogChoice::Cancelled()});
  EXPECT_EQ(GetSaveFileNameW(&caller.ofn), 0);
  ASSERT_EQ(seen.size(), 1u);
  const FileDialogRecord& r = seen[0];
  EXPECT_TRUE(r.Save);
  EXPECT_EQ(r.InitialDir, Path(""));
  EXPECT_EQ(r.Title, u"打开图表");
  EXPECT_EQ(r.DefExt, u"grf");
  EXPECT_EQ(r.FileBuffer.size(), 9u + 16384u);
  // Ten units take in the NUL right after the nine of the name. The expected string needs its
  // length spelled out, or it would end before that NUL.
  EXPECT_EQ(ToUtf8(r.FileBuffer.substr(0, 10)), std::string("graph.grf\0", 10));
  EXPECT_EQ(ToUtf8(r.DefaultFileName), "graph.grf");
  // Absent texts stay absent.
  CallerRecord bare(0, u"");
  // The handler had one answer and has used it, so this second call gets the fallback cancel.
  EXPECT_EQ(GetOpenFileNameW(&bare.ofn), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[1].InitialDir || seen[1].Title || seen[1].DefExt);
  EXPECT_TRUE(seen[1].DefaultFileName.empty());
}

TEST_F(FileDialogTest, ACancelReturnsZeroWithoutAnErrorAndLeavesTheBuffer) {
  CallerRecord caller(0, u"Text|*.txt", u"keep.txt");
  auto scope = Answer({FileDialogChoice::Cancelled()});
  EXPECT_EQ(GetOpenFileNameW(&caller.ofn), 0);
  // A zero return covers both a cancel and a failure. The extended error tells them apart: 0 here,
  // a code such as FNERR_BUFFERTOOSMALL when the call failed.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(caller.Result(), "keep.txt");
}

TEST_F(FileDialogTest, ASingleChoiceIsOnePathEndedByTwoNuls) {
  // A default name longer than the choice: its tail must not reach the caller.
  CallerRecord caller(OFN_FILEMUSTEXIST, u"Text|*.txt|All|*.*", u"a-much-longer-default-name.txt");
  // Written out field by field instead of through Choose so that it carries filter index 2, which
  // must come back in nFilterIndex although the record went in with 0.
  auto scope = Answer({{false, {Path("b.txt")}, 2}});
  ASSERT_NE(GetOpenFileNameW(&caller.ofn), 0);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // Result() reads up to the first pair of NULs. With a single NUL behind the path, the rest of
  // the longer default name could follow it and show up here.
  EXPECT_EQ(caller.Result(), Utf8("b.txt"));
  const std::size_t folderLength = Path("").size() + 1;  // the folder and its separator
  // Both offsets are zero-based indexes into lpstrFile. For a folder of 10 units the name starts
  // at 11 and the extension, after "b.", at 13.
  EXPECT_EQ(caller.ofn.nFileOffset, folderLength);
  EXPECT_EQ(caller.ofn.nFileExtension, folderLength + 2);
  EXPECT_EQ(caller.ofn.nFilterIndex, 2u);
  EXPECT_EQ(ToUtf8(caller.fileTitle.c_str()), "b.txt");
}

TEST_F(FileDialogTest, AMultipleSelectionIsTheFolderAndEachName) {
  CallerRecord caller(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, u"All|*.*");
  auto scope = Answer({FileDialogChoice::Choose({Path("a.txt"), Path("照片.jpg")}),
                       FileDialogChoice::Choose({Path("b.txt")})});
  ASSERT_NE(GetOpenFileNameW(&caller.ofn), 0);
  const std::string folder = ToUtf8(FromQString(temp.path()));
  EXPECT_EQ(caller.Result(), folder + "|a.txt|照片.jpg");
  const std::u16string expected = FromQString(temp.path()) + u'\0' + u"a.txt" + u'\0' + u"照片.jpg" + u'\0' + u'\0';
  // Result() drops the closing NULs, so the raw buffer is compared as well: one NUL between the
  // parts and two after the last name.
  EXPECT_EQ(caller.file.substr(0, expected.size()), expected);
  // Here a NUL stands where a path would have its separator, so the first name again starts one
  // past the folder.
  EXPECT_EQ(caller.ofn.nFileOffset, folder.size() + 1);

  // One file of a multiple selection comes back as a single path.
  CallerRecord one(OFN_ALLOWMULTISELECT, u"All|*.*");
  ASSERT_NE(GetOpenFileNameW(&one.ofn), 0);
  EXPECT_EQ(one.Result(), Utf8("b.txt"));
}

TEST_F(FileDialogTest, ABufferTooSmallGivesZeroAndTheSizeNeeded) {
  CallerRecord caller(0, u"All|*.*");
  caller.ofn.nMaxFile = 8;
  auto scope = Answer({FileDialogChoice::Choose({Path("a.txt")})});
  EXPECT_EQ(GetOpenFileNameW(&caller.ofn), 0);
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // On this failure the first unit of the buffer holds the size needed, counted with one NUL: a
  // path of 20 units reports 21.
  EXPECT_EQ(static_cast<std::size_t>(caller.file[0]), Path("a.txt").size() + 1);
  // Exactly the path and its NUL fits.
  CallerRecord exact(0, u"All|*.*");
  exact.ofn.nMaxFile = static_cast<std::uint32_t>(Path("a.txt").size() + 1);
  // Installed while the first handler is still in scope. That one has used its answer and would
  // cancel, so a nonzero return shows that the newer handler replied.
  auto again = Answer({FileDialogChoice::Choose({Path("a.txt")})});
  EXPECT_NE(GetOpenFileNameW(&exact.ofn), 0);
  EXPECT_EQ(ToUtf8(exact.file.c_str()), Utf8("a.txt"));
}

TEST_F(FileDialogTest, TheRecordSizesOfBothLayoutsAreAcceptedAndOthersRefused) {
  for (std::uint32_t size : {76u, 136u, static_cast<std::uint32_t>(sizeof(OPENFILENAMEW))}) {
    CallerRecord caller(0, u"All|*.*");
    caller.ofn.lStructSize = size;
    auto scope = Answer({FileDialogChoice::Choose({Path("a.txt")})});
    EXPECT_NE(GetOpenFileNameW(&caller.ofn), 0) << size;
  }
  // 88 lies above the accepted 76 and is still refused, so the size is matched against known
  // values and is not just a minimum.
  for (std::uint32_t size : {0u, 88u, 153u}) {
    CallerRecord caller(0, u"All|*.*");
    caller.ofn.lStructSize = size;
    // A valid choice is ready, so a zero return cannot come from a cancel; the size must have been
    // refused.
    auto scope = Answer({FileDialogChoice::Choose({Path("a.txt")})});
    EXPECT_EQ(GetOpenFileNameW(&caller.ofn), 0) << size;
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  }
}

// One call with up to two answers: first is offered, and second must be taken if first is refused.
// An empty box means that no message may appear, and answerToBox then has no effect.
struct FlagCase {
  std::string name;
  bool save;
  std::uint32_t flags;
  const char* first;   // the first answer, a name in the test folder
  const char* second;  // the answer when the first is refused
  std::optional<MessageBoxKind> box;
  int answerToBox;
  int attempts;  // answers asked for until one is taken
  friend void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }
};

class FlagTest : public FileDialogTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagTest, BehavesAsNamed) {
  const FlagCase& c = GetParam();
  RecordedBoxes boxes(c.answerToBox);
  CallerRecord caller(c.flags, u"All|*.*", {}, std::nullopt, u"图表");
  // Both answers are prepared in each case. With SaveExistingOverwriteNo, b.txt exists, the
  // question gets vbNo, the handler is asked again and new.txt is taken, so attempts is 2. With
  // vbYes, b.txt is taken on attempt 1 and new.txt stays unused.
  auto scope = Answer({FileDialogChoice::Choose({Path(c.first)}), FileDialogChoice::Choose({Path(c.second)})});
  ASSERT_NE(c.save ? GetSaveFileNameW(&caller.ofn) : GetOpenFileNameW(&caller.ofn), 0);
  EXPECT_EQ(static_cast<int>(seen.size()), c.attempts);
  EXPECT_EQ(seen.back().Attempt, c.attempts);
  EXPECT_EQ(caller.Result(), c.attempts == 1 ? Utf8(c.first) : Utf8(c.second));
  // Two attempts still mean one box at most: the second answer has to pass without a message of
  // its own.
  ASSERT_EQ(boxes.records.size(), c.box ? 1u : 0u);
  if (c.box) {
    EXPECT_EQ(boxes.records[0].Kind, *c.box);
    // The box carries the title the caller gave the dialog, which is why the record above sets
    // one.
    EXPECT_EQ(ToUtf8(boxes.records[0].Title), "图表");
    EXPECT_EQ(boxes.records[0].Buttons,
              (*c.box == MessageBoxKind::Question ? std::vector<int>{vbYes, vbNo} : std::vector<int>{vbOK}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FlagTest,
    ::testing::Values(
        FlagCase{"OpenMissingFileMustExist", false, OFN_FILEMUSTEXIST, "missing.txt", "a.txt", MessageBoxKind::Warning,
                 vbOK, 2},
        FlagCase{"OpenMissingWithoutFlag", false, 0, "missing.txt", "a.txt", std::nullopt, vbOK, 1},
        FlagCase{"OpenMissingFolderFileMustExist", false, OFN_FILEMUSTEXIST, "nowhere/a.txt", "a.txt",
                 MessageBoxKind::Warning, vbOK, 2},
        FlagCase{"SaveMissingFolderPathMustExist", true, OFN_PATHMUSTEXIST, "nowhere/x.txt", "x.txt",
                 MessageBoxKind::Warning, vbOK, 2},
        FlagCase{"SaveMissingFolderWithoutFlag", true, 0, "nowhere/x.txt", "x.txt", std::nullopt, vbOK, 1},
        FlagCase{"SaveExistingOverwriteNo", true, OFN_OVERWRITEPROMPT, "b.txt", "new.txt", MessageBoxKind::Question,
                 vbNo, 2},
        FlagCase{"SaveExistingOverwriteYes", true, OFN_OVERWRITEPROMPT, "b.txt", "new.txt", MessageBoxKind::Question,
                 vbYes, 1},
        FlagCase{"SaveExistingWithoutFlag", true, 0, "b.txt", "new.txt", std::nullopt, vbOK, 1},
        FlagCase{"AFolderIsOpenedNotChosen", false, 0, "sub", "a.txt", std::nullopt, vbOK, 2}));

TEST_F(FileDialogTest, TheFileMissingMessageNamesTheFileOnItsOwnLine) {
  RecordedBoxes boxes;
  CallerRecord caller(OFN_FILEMUSTEXIST, u"All|*.*");
  // After the refusal the handler has nothing left and cancels, so the call ends with 0 and
  // exactly one box.
  auto scope = Answer({FileDialogChoice::Choose({Path("missing.txt")})});
  EXPECT_EQ(GetOpenFileNameW(&caller.ofn), 0);
  ASSERT_EQ(boxes.records.size(), 1u);
  EXPECT_EQ(ToUtf8(boxes.records[0].ShownText), "missing.txt\n找不到文件。\n请检查文件名是否正确，然后重试。");
  // The caller gave no title, so the box falls back to the open dialog's own word.
  EXPECT_EQ(ToUtf8(boxes.records[0].Title), "打开");
}

TEST_F(FileDialogTest, ANameWithoutExtensionGetsTheDefaultOne) {
  CallerRecord caller(0, u"Graph|*.grf", {}, std::nullopt, std::nullopt, u"grf");
  // graph has no extension and becomes graph.grf; graph.bak has one and is kept, although it does
  // not match the filter. The default extension is given without its dot.
  auto scope = Answer({FileDialogChoice::Choose({Path("graph")}), FileDialogChoice::Choose({Path("graph.bak")})});
  ASSERT_NE(GetSaveFileNameW(&caller.ofn), 0);
  EXPECT_EQ(caller.Result(), Utf8("graph.grf"));
  CallerRecord again(0, u"Graph|*.grf", {}, std::nullopt, std::nullopt, u"grf");
  ASSERT_NE(GetSaveFileNameW(&again.ofn), 0);
  EXPECT_EQ(again.Result(), Utf8("graph.bak"));
}

TEST_F(FileDialogTest, WithoutAHandlerANonInteractiveRunCancelsAtOnce) {
  ScopedFileDialogHandlerForTesting none(nullptr);
  qputenv("TESSOMA_UI_NONINTERACTIVE", "1");
  CallerRecord caller(0, u"All|*.*", u"keep.txt");
  EXPECT_EQ(GetOpenFileNameW(&caller.ofn), 0);
  // The variable belongs to the whole process, so it must be gone before later tests run a real
  // dialog. The check before this line is an EXPECT because a failing ASSERT would return with the
  // variable still set.
  qunsetenv("TESSOMA_UI_NONINTERACTIVE");
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(caller.Result(), "keep.txt");
}

// The real dialog, driven as a user would: type a name into it and press its button.
class RealFileDialogTest : public FileDialogTest {
 protected:
  // As a member it keeps the handler empty for the whole test body, so the calls reach the real
  // dialog.
  ScopedFileDialogHandlerForTesting none{nullptr};
};

// Finds the button by the object names of Qt's own dialog widgets. Open dialogs have an Open
// button and save dialogs a Save button, so the second lookup serves the save case; a null result
// tells the caller that there is nothing to click.
QPushButton* AcceptButton(QFileDialog* dialog) {
  auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  if (!box) return nullptr;
  QPushButton* b = box->button(QDialogButtonBox::Open);
  return b ? b : box->button(QDialogButtonBox::Save);
}

TEST_F(RealFileDialogTest, OpenShowsTheFiltersFolderAndTitleAndReturnsTheTypedFile) {
  CallerRecord caller(OFN_FILEMUSTEXIST, u"Text files|*.txt|Pictures|*.jpg;*.png|All|*.*", {}, Path(""), u"选择文件");
  QStringList filters, shown;
  QString selectedFilter, title, folder;
  // Runs while GetOpenFileNameW blocks in the dialog's event loop. Returning false leaves the work
  // to a later poll, and true marks it as done, which acted() reports.
  ui_test::ModalDriver driver([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) return false;
    filters = dialog->nameFilters();
    selectedFilter = dialog->selectedNameFilter();
    if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    title = dialog->windowTitle();
    folder = dialog->directory().absolutePath();
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit || !AcceptButton(dialog)) return false;
    // Just the bare name is typed, so the full path in the result also shows that the dialog stood
    // in the caller's folder.
    QTest::keyClicks(edit, QStringLiteral("a.txt"));
    AcceptButton(dialog)->click();
    return true;
  });
  ASSERT_NE(GetOpenFileNameW(&caller.ofn), 0);
  EXPECT_TRUE(driver.acted());
  EXPECT_EQ(caller.Result(), Utf8("a.txt"));
  EXPECT_EQ(caller.ofn.nFilterIndex, 1u);
  // Semicolons between patterns become spaces, and *.* becomes *, since in Qt *.* would leave out
  // names without a dot.
  EXPECT_EQ(filters, (QStringList{QStringLiteral("Text files (*.txt)"), QStringLiteral("Pictures (*.jpg *.png)"),
                                   QStringLiteral("All (*)")}));
  // The user sees the descriptions alone, the first one chosen.
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Text files"), QStringLiteral("Pictures"), QStringLiteral("All")}));
  // Unlike nameFilters(), this returns the text as displayed, without the pattern.
  EXPECT_EQ(selectedFilter.toStdString(), "Text files");
  EXPECT_EQ(title.toStdString(), "选择文件");
  EXPECT_EQ(folder, QDir(temp.path()).absolutePath());
}

TEST_F(RealFileDialogTest, SaveAddsTheExtensionAndAsksBeforeReplacing) {
  QFile existing(temp.filePath(QStringLiteral("graph.grf")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  CallerRecord caller(OFN_OVERWRITEPROMPT, u"Graph|*.grf", u"graph", Path(""), std::nullopt, u"grf");
  QString typedDefault, question;
  ui_test::ModalDriver driver([&](QWidget* w) {
    // Tested first because the question opens while the file dialog is still up.
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      question = box->text();
      box->button(QMessageBox::Yes)->click();
      return true;
    }
    auto* dialog = qobject_cast<QFileDialog*>(w);
    // A non-null typedDefault means that the button has already been scheduled, so later polls do
    // not click the file dialog a second time.
    if (!dialog || !typedDefault.isNull()) return false;
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit || !AcceptButton(dialog)) return false;
    typedDefault = edit->text();
    // Clicked from the event loop, not from this poll: the question runs a loop of its own.
    QTimer::singleShot(0, AcceptButton(dialog), &QPushButton::click);
    return false;  // the replace question comes next
  });
  ASSERT_NE(GetSaveFileNameW(&caller.ofn), 0);
  EXPECT_TRUE(driver.acted());
  EXPECT_EQ(typedDefault.toStdString(), "graph");
  // The field held graph, but the question names graph.grf: the extension is added before the
  // check for an existing file.
  EXPECT_EQ(question.toStdString(), "graph.grf 已存在。\n要替换它吗?");
  EXPECT_EQ(caller.Result(), Utf8("graph.grf"));
}

}  // namespace
}  // namespace tessoma
