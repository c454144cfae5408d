// The real dialog under the virtual display, driven as a user would.
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/CameraFixture.h"
#include "ui_test_support.h"

namespace tessoma {
namespace {

class RealFileDialogTest : public CameraFixture {
 protected:
  ScopedFileDialogHandlerForTesting none{nullptr};  // the real dialog, not an answer
};

TEST_F(RealFileDialogTest, ChoosingAFileReturnsItsPath) {
  if (!ui_test::IsXcb()) GTEST_SKIP() << "needs a display";
  const auto folder = std::filesystem::temp_directory_path() / "tessoma_real_dialog";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The temporary stream is closed at the end of this statement, so the file exists before the
  // dialog, opened with OFN_FILEMUSTEXIST, looks for it.
  std::ofstream(folder / "chosen.grf") << "graph";

  // Set up before ShowFileDialog, which does not return until the dialog closes. The callback
  // answers false for another kind of window or when a part is not found, and true once it has
  // clicked Open.
  ui_test::ModalDriver driver([](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) return false;
    // These are the object names Qt gives the parts of its own dialog.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!edit || !box || !box->button(QDialogButtonBox::Open)) return false;
    // Just the bare name is typed, so the full path in the result shows that the initial folder
    // was used.
    QTest::keyClicks(edit, QStringLiteral("chosen.grf"));
    box->button(QDialogButtonBox::Open)->click();
    return true;
  });
  clsCamera camera;
  const std::u16string path = camera.ShowFileDialog(VARIANT_TRUE, OFN_FILEMUSTEXIST, FromUtf8(folder.string()),
                                                    u"打开图表", std::nullopt, u"Graphs|*.grf|All|*.*");
  EXPECT_TRUE(driver.acted());
  EXPECT_EQ(path, FromUtf8((folder / "chosen.grf").string()));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tessoma
