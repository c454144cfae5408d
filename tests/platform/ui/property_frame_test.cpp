// The property frame: what it makes of its arguments, closing with OK or Cancel through the
// test seam, a non-interactive run, and the real window driven as a user would.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "platform/com/text.h"
#include "platform/ui/property_frame.h"
#include "platform/ui.h"
#include "tests/platform/ole/settings_page.h"
#include "ui_test_support.h"

namespace tessoma {
namespace {

using testing::kSettingsPageClsid;
using testing::Settings;
using testing::SettingsPage;
using ui_test::RecordedBoxes;

// A well-formed class id that this suite does not register, so the frame cannot make a page for
// it.
constexpr CLSID kMissingPageClsid = GUID::Parse("{2D4C9E10-7A35-4B61-9F08-C3E5A7D19B44}");
// Row numbers in the settings page; the row after these, 2, is the read-only serial.
constexpr std::uint32_t kMode = 0, kWidth = 1;

// Gives each test two fresh settings objects, while the page class is registered once per suite.
// The derived suite below inherits that step and so runs it again for itself.
class PropertyFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SettingsPage::Register(); }

  // Shows the frame for both objects with the given pages; the handler (if any) answers it.
  HRESULT Show(const char16_t* caption, std::vector<CLSID> pages = {kSettingsPageClsid}, std::intptr_t owner = 0) {
    // Plain borrowed pointers: the fixture's members keep the objects alive while the frame is
    // open.
    IUnknown* objects[] = {first.get(), second.get()};
    return OleCreatePropertyFrame(owner, 10, 20, caption, 2, objects, static_cast<std::uint32_t>(pages.size()),
                                  pages.data(), 0, 0, nullptr);
  }

  // Both start with mode "auto", width "640" and serial "A1", the values the tests expect when an
  // edit was dropped.
  ComPtr<Settings> first = MakeCom<Settings>(), second = MakeCom<Settings>();
};

TEST_F(PropertyFrameTest, TheHandlerSeesWhatTheFrameWasGivenAndThePagesItMade) {
  std::vector<PropertyFrameRecord> seen;
  ScopedPropertyFrameHandlerForTesting handler([&](const PropertyFrameRecord& r) {
    for (const ComPtr<IPropertyPage>& page : r.Pages) {
      std::uint32_t rows = 0;
      EXPECT_EQ(page->GetRowCount(&rows), S_OK);
      EXPECT_EQ(rows, 3u);
    }
    EXPECT_EQ(first->OtherReferences(), 3u);  // the record and both pages
    // Copied after the count above, because the copy holds one more reference to each object.
    seen.push_back(r);
    return PropertyFrameClose::Cancel;
  });
  // Three classes are asked for and the middle one cannot be made. The call still succeeds, the
  // record lists all three ids, and it holds two pages.
  ASSERT_EQ(Show(u"Cam", {kSettingsPageClsid, kMissingPageClsid, kSettingsPageClsid}, 0x1234), S_OK);
  ASSERT_EQ(seen.size(), 1u);
  const PropertyFrameRecord& r = seen[0];
  EXPECT_EQ(r.Owner, 0x1234);
  EXPECT_EQ(r.X, 10u);
  EXPECT_EQ(r.Y, 20u);
  ASSERT_EQ(r.Objects.size(), 2u);
  EXPECT_TRUE(SameObject(r.Objects[0].get(), first.get()));
  EXPECT_TRUE(SameObject(r.Objects[1].get(), second.get()));
  EXPECT_EQ(r.PageClassIds, (std::vector<CLSID>{kSettingsPageClsid, kMissingPageClsid, kSettingsPageClsid}));
  // The class that cannot be made is left out.
  ASSERT_EQ(r.Pages.size(), 2u);
  // Closed: the pages gave their objects back.
  std::uint32_t rows = 99;
  // The copied record keeps the pages alive after the frame has closed, but they have no objects
  // and so no rows. Starting from 99 shows that the call really wrote the zero.
  ASSERT_EQ(r.Pages[0]->GetRowCount(&rows), S_OK);
  EXPECT_EQ(rows, 0u);
  // Drops the copied record, the last holder outside the fixture; a count above zero after this
  // would mean the frame kept a reference.
  seen.clear();
  EXPECT_EQ(first->OtherReferences(), 0u);
}

TEST_F(PropertyFrameTest, TheCaptionNamesTheFrameWhenGiven) {
  struct Case {
    const char16_t* caption;
    // Null and empty captions are recorded differently, as no value and as an empty string, though
    // both lead to the same title.
    std::optional<std::u16string> recorded;
    std::u16string title;
  };
  const Case cases[] = {
      {nullptr, std::nullopt, u"属性"},
      {u"", u"", u"属性"},
      {u"Pin: 捕获", u"Pin: 捕获", u"Pin: 捕获 属性"},
  };
  for (const Case& c : cases) {
    PropertyFrameRecord seen;
    ScopedPropertyFrameHandlerForTesting handler([&](const PropertyFrameRecord& r) {
      seen = r;
      return PropertyFrameClose::Cancel;
    });
    ASSERT_EQ(Show(c.caption), S_OK);
    EXPECT_EQ(seen.Caption, c.recorded);
    EXPECT_EQ(ToUtf8(seen.Title), ToUtf8(c.title));
  }
}

TEST_F(PropertyFrameTest, NoObjectsOrNoPagesAreRefusedBeforeAnythingIsShown) {
  // The handler must not run: the arguments have to be checked before the frame gets as far as
  // being answered.
  ScopedPropertyFrameHandlerForTesting handler([](const PropertyFrameRecord&) {
    ADD_FAILURE() << "the frame was shown";
    return PropertyFrameClose::Cancel;
  });
  IUnknown* objects[] = {first.get()};
  IUnknown* withNull[] = {first.get(), nullptr};
  const CLSID pages[] = {kSettingsPageClsid};
  // Each call spoils one argument: the object count, the object array, the page count, the page
  // array, and last an array with a null after a valid object.
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 0, objects, 1, pages, 0, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 1, nullptr, 1, pages, 0, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 1, objects, 0, pages, 0, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 1, objects, 1, nullptr, 0, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 2, withNull, 1, pages, 0, 0, nullptr), E_INVALIDARG);
  // The valid first object must not stay referenced after the call that was refused for its second
  // entry.
  EXPECT_EQ(first->OtherReferences(), 0u);
}

TEST_F(PropertyFrameTest, OKAppliesTheEditsToEveryObjectAndCancelDropsThem) {
  // Cancel has to come first. It leaves the width at "640" for the OK round, whereas after OK the
  // objects would hold "800" and the check for Cancel would fail.
  for (PropertyFrameClose close : {PropertyFrameClose::Cancel, PropertyFrameClose::OK}) {
    ScopedPropertyFrameHandlerForTesting handler([&](const PropertyFrameRecord& r) {
      // The edit is kept in the page and succeeds at once; the objects change when the frame
      // closes with OK.
      EXPECT_EQ(r.Pages.at(0)->SetValue(kWidth, u"800"), S_OK);
      return close;
    });
    ASSERT_EQ(Show(u"Cam"), S_OK);
    const std::u16string expected = close == PropertyFrameClose::OK ? u"800" : u"640";
    EXPECT_EQ(first->values[u"width"], expected);
    EXPECT_EQ(second->values[u"width"], expected);
  }
}

TEST_F(PropertyFrameTest, AnEditRefusedOnOKIsShownInAMessageBox) {
  RecordedBoxes boxes;
  ScopedPropertyFrameHandlerForTesting handler([&](const PropertyFrameRecord& r) {
    // Setting the text succeeds even though it is no number, because the value is checked when it
    // is applied.
    EXPECT_EQ(r.Pages.at(0)->SetValue(kWidth, u"wide"), S_OK);
    EXPECT_EQ(r.Pages.at(0)->SetValue(kMode, u"manual"), S_OK);
    return PropertyFrameClose::OK;
  });
  // A refused edit does not fail the call: the user is told in the box, and the other edit, to the
  // mode, is still applied.
  ASSERT_EQ(Show(u"Cam"), S_OK);
  ASSERT_EQ(boxes.records.size(), 1u);
  EXPECT_EQ(boxes.records[0].Kind, MessageBoxKind::Warning);
  EXPECT_EQ(ToUtf8(boxes.records[0].Title), "Cam 属性");
  EXPECT_EQ(ToUtf8(boxes.records[0].ShownText), "以下属性未能设置:\nwidth: not a number");
  EXPECT_EQ(first->values[u"width"], u"640");
  EXPECT_EQ(first->values[u"mode"], u"manual");
}

TEST_F(PropertyFrameTest, WithoutAHandlerANonInteractiveRunReturnsAtOnce) {
  // Covers the handler installed for the whole run, which would fail the test and answer the frame
  // before the environment variable could matter.
  ScopedPropertyFrameHandlerForTesting none(nullptr);
  // Kept so the variable can be put back as it was: a null array means it was unset, which differs
  // from set but empty.
  const QByteArray before = qgetenv("TESSOMA_UI_NONINTERACTIVE");
  qputenv("TESSOMA_UI_NONINTERACTIVE", "1");
  EXPECT_EQ(Show(u"Cam"), S_OK);
  if (before.isNull())
    qunsetenv("TESSOMA_UI_NONINTERACTIVE");
  else
    qputenv("TESSOMA_UI_NONINTERACTIVE", before);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<QDialog*>(w) && w->isVisible());
  EXPECT_EQ(first->OtherReferences(), 0u);
}

// The real window, driven through its widgets.
class RealPropertyFrameTest : public PropertyFrameTest {
 protected:
  // Null for a window that is not the frame, so the driver's act can decline it and wait for the
  // next poll.
  static QDialog* Frame(QWidget* w) {
    return w->objectName() == QLatin1String("TessomaPropertyFrame") ? qobject_cast<QDialog*>(w) : nullptr;
  }
  static QTableWidget* Table(QDialog* frame) { return frame->findChild<QTableWidget*>(QStringLiteral("rows")); }
  static QPushButton* Button(QDialog* frame, QDialogButtonBox::StandardButton which) {
    auto* box = frame->findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
  }

  // The driver clears the message box handler but not this one, so the fixture has to do it for
  // the real frame to open.
  ScopedPropertyFrameHandlerForTesting none{nullptr};
};

TEST_F(RealPropertyFrameTest, ShowsThePageAsATableAndAppliesWhatTheUserEdits) {
  Form form({u"frm", u"照相", 0, 0, 6000, 4500});
  form.Show();
  QString title, tab;
  QStringList names, values;
  // These start as the opposite of what is expected, so an act that never ran cannot pass the
  // checks.
  bool serialEditable = true, applyEnabledAtFirst = true;
  QString widthAfterApply;
  QWidget* parent = nullptr;
  QPoint placed;
  ui_test::ModalDriver driver([&](QWidget* w) {
    QDialog* frame = Frame(w);
    if (!frame) return false;
    title = frame->windowTitle();
    parent = frame->parentWidget();
    placed = frame->pos();
    auto* tabs = frame->findChild<QTabWidget*>(QStringLiteral("pages"));
    tab = tabs && tabs->count() == 1 ? tabs->tabText(0) : QString();
    QTableWidget* table = Table(frame);
    // Declining here lets a later poll try again; the lists are still empty at this point, so
    // nothing is collected twice.
    if (!table) return false;
    for (int r = 0; r < table->rowCount(); ++r) {
      names << table->item(r, 0)->text();
      values << table->item(r, 1)->text();
    }
    // Row 2 is the serial, which the page reports as not editable.
    serialEditable = table->item(2, 1)->flags() & Qt::ItemIsEditable;
    applyEnabledAtFirst = Button(frame, QDialogButtonBox::Apply)->isEnabled();

    table->item(kWidth, 1)->setText(QStringLiteral("800"));  // as typed into the cell
    Button(frame, QDialogButtonBox::Apply)->click();
    // Read while the frame is still open, which shows that Apply wrote the value without the help
    // of OK.
    widthAfterApply = QString::fromStdU16String(first->values[u"width"]);
    // The mode is chosen from a combo box set into the cell, so it is changed through that widget
    // and not through the item's text.
    auto* mode = qobject_cast<QComboBox*>(table->cellWidget(kMode, 1));
    if (mode) mode->setCurrentText(QStringLiteral("manual"));
    Button(frame, QDialogButtonBox::Ok)->click();
    return true;
  });
  ASSERT_EQ(Show(u"Cam", {kSettingsPageClsid}, form.hWnd()), S_OK);
  ASSERT_TRUE(driver.acted());
  EXPECT_EQ(title.toStdString(), "Cam 属性");
  EXPECT_EQ(parent, FormAccess::Widget(form));
  EXPECT_EQ(placed, FormAccess::Widget(form)->mapToGlobal(QPoint(10, 20)));  // x, y in the owner's client area
  EXPECT_EQ(tab.toStdString(), "Settings");
  EXPECT_EQ(names, (QStringList{QStringLiteral("mode"), QStringLiteral("width"), QStringLiteral("serial")}));
  EXPECT_EQ(values, (QStringList{QStringLiteral("auto"), QStringLiteral("640"), QStringLiteral("A1")}));
  EXPECT_FALSE(serialEditable);
  EXPECT_FALSE(applyEnabledAtFirst);
  EXPECT_EQ(widthAfterApply.toStdString(), "800");
  // The second object is checked here to show that an edit made in the window reaches both.
  EXPECT_EQ(second->values[u"mode"], u"manual");
}

TEST_F(RealPropertyFrameTest, ARefusedEditKeepsTheFrameOpenAndCancelDropsIt) {
  bool openAfterOK = false;
  ui_test::ModalDriver driver([&](QWidget* w) {
    QDialog* frame = Frame(w);
    if (!frame || !Table(frame)) return false;
    // Made inside the act because the driver, when built, clears the message box handler; this one
    // goes on top of it for the refusal and leaves again when the act returns.
    RecordedBoxes boxes;  // the refusal, answered without showing it
    Table(frame)->item(kWidth, 1)->setText(QStringLiteral("wide"));
    Button(frame, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(boxes.records.size(), 1u);
    openAfterOK = frame->isVisible();
    // The refused OK left the modal loop running, so the frame has to be closed here for Show to
    // return.
    Button(frame, QDialogButtonBox::Cancel)->click();
    return true;
  });
  ASSERT_EQ(Show(nullptr), S_OK);
  ASSERT_TRUE(driver.acted());
  EXPECT_TRUE(openAfterOK);
  EXPECT_EQ(first->values[u"width"], u"640");
}

}  // namespace
}  // namespace tessoma
