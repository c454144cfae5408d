// Pages of rows: edits wait for Apply, the rows' own checks, refused edits, and the objects a
// page holds.
#include <gtest/gtest.h>

#include "platform/com.h"
#include "platform/ole.h"
#include "tests/platform/ole/settings_page.h"

namespace tessoma::testing {
namespace {

// Takes over a string that the page allocated: it is copied first and then freed, so each returned
// pointer may be passed here only once. Null gives an empty string.
std::u16string TaskText(char16_t* text) {
  std::u16string out = text ? std::u16string(text) : std::u16string();
  CoTaskMemFree(text);
  return out;
}

class PlatformOleRowPage : public ::testing::Test {
 protected:
  // Both objects are attached before each test. The rows show the first object's values, while a
  // stored edit goes to both.
  void SetUp() override {
    IUnknown* objects[] = {first.get(), second.get()};
    ASSERT_EQ(page->SetObjects(2, objects), S_OK);
  }
  // Gives a copy of the row as it is now, so a test must ask again after each change.
  PropertyPageRow Row(std::uint32_t index) {
    PropertyPageRow row;
    EXPECT_EQ(page->GetRow(index, &row), S_OK);
    return row;
  }

  // These follow the order in which SettingsPage::ReadRows lists its rows and must change with it.
  static constexpr std::uint32_t kMode = 0, kWidth = 1, kSerial = 2;
  ComPtr<Settings> first = MakeCom<Settings>(), second = MakeCom<Settings>();
  ComPtr<IPropertyPage> page = ComPtr<IPropertyPage>(MakeCom<SettingsPage>());
};

TEST_F(PlatformOleRowPage, EditsWaitForApplyThenReachEveryObject) {
  char16_t* title = nullptr;
  ASSERT_EQ(page->GetTitle(&title), S_OK);
  EXPECT_EQ(TaskText(title), u"Settings");
  std::uint32_t rows = 0;
  ASSERT_EQ(page->GetRowCount(&rows), S_OK);
  EXPECT_EQ(rows, 3u);

  ASSERT_EQ(page->SetValue(kWidth, u"800"), S_OK);
  ASSERT_EQ(page->SetValue(kMode, u"manual"), S_OK);
  EXPECT_EQ(Row(kWidth).Value, u"800");
  EXPECT_TRUE(Row(kWidth).Changed);
  EXPECT_EQ(page->IsPageDirty(), S_OK);
  // The row already shows 800, but the object keeps 640 until Apply.
  EXPECT_EQ(first->values[u"width"], u"640");

  // Starts as a non-null pointer to show that a successful Apply clears it.
  char16_t* refused = reinterpret_cast<char16_t*>(1);
  EXPECT_EQ(page->Apply(&refused), S_OK);
  EXPECT_EQ(refused, nullptr);
  for (Settings* s : {first.get(), second.get()}) {
    EXPECT_EQ(s->values[u"width"], u"800");
    EXPECT_EQ(s->values[u"mode"], u"manual");
  }
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  EXPECT_FALSE(Row(kWidth).Changed);
  EXPECT_EQ(Row(kWidth).Value, u"800");
}

TEST_F(PlatformOleRowPage, SetValueRefusesWhatTheRowCannotTake) {
  struct Case {
    std::uint32_t row;
    const char16_t* value;
    HRESULT hr;
  };
  // None of these may leave an edit behind, which the dirty check after the loop confirms.
  const Case cases[] = {
      {kSerial, u"B2", E_ACCESSDENIED},  // read-only
      {kMode, u"fast", E_INVALIDARG},    // not one of the choices
      {3, u"x", E_INVALIDARG},           // past the last row
      {kWidth, nullptr, E_POINTER},
  };
  for (const Case& c : cases) EXPECT_EQ(page->SetValue(c.row, c.value), c.hr) << c.row;
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  PropertyPageRow row;
  EXPECT_EQ(page->GetRow(3, &row), E_INVALIDARG);

  // Going back to the row's own value is no edit.
  ASSERT_EQ(page->SetValue(kWidth, u"800"), S_OK);
  // The rows were read with width 640, so this call cancels the waiting 800 instead of adding a
  // second edit.
  ASSERT_EQ(page->SetValue(kWidth, u"640"), S_OK);
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
}

TEST_F(PlatformOleRowPage, ARefusedEditStaysWaitingAndIsNamedWhileTheOthersAreTaken) {
  // Width has no list of choices, so SetValue takes any text. Only Store, called from Apply, finds
  // that "wide" is not all digits.
  ASSERT_EQ(page->SetValue(kWidth, u"wide"), S_OK);
  ASSERT_EQ(page->SetValue(kMode, u"manual"), S_OK);
  char16_t* refused = nullptr;
  EXPECT_EQ(page->Apply(&refused), E_FAIL);
  EXPECT_EQ(TaskText(refused), u"width: not a number");
  EXPECT_EQ(first->values[u"mode"], u"manual");
  EXPECT_EQ(first->values[u"width"], u"640");
  EXPECT_EQ(page->IsPageDirty(), S_OK);
  EXPECT_EQ(Row(kWidth).Value, u"wide");
  // The width edit is still waiting, so a second Apply tries it again and fails again.
  EXPECT_EQ(page->Apply(nullptr), E_FAIL);  // the reason need not be asked for
}

TEST_F(PlatformOleRowPage, AnEditOfARowThatCannotChangeAnyMoreIsRefusedAtApply) {
  ASSERT_EQ(page->SetValue(kWidth, u"800"), S_OK);
  // The row was editable when the edit was taken. ReadRows derives Editable from this flag, so
  // Apply has to look at the row's current state to refuse.
  first->frozen = true;
  char16_t* refused = nullptr;
  EXPECT_EQ(page->Apply(&refused), E_FAIL);
  EXPECT_EQ(TaskText(refused), u"width: cannot be changed now");
  EXPECT_EQ(first->values[u"width"], u"640");
  EXPECT_FALSE(Row(kWidth).Editable);
}

TEST_F(PlatformOleRowPage, ThePageHoldsItsObjectsOnlyUntilToldOtherwise) {
  // The page holds one reference and the test another: AddRef makes 3, Release returns 2, and less
  // the test's own that is 1.
  EXPECT_EQ(first->OtherReferences(), 1u);
  ASSERT_EQ(page->SetValue(kWidth, u"800"), S_OK);

  // An object of another kind: nothing is shown and nothing is held, not even the first one.
  ComPtr<IUnknown> stranger = ComPtr<IUnknown>(MakeCom<ComObject<IUnknown>>());
  IUnknown* mixed[] = {first.get(), stranger.get()};
  // Attach has already taken the first object when the second fails, and must let it go again. The
  // two objects from SetUp are not put back either.
  EXPECT_EQ(page->SetObjects(2, mixed), E_NOINTERFACE);
  std::uint32_t rows = 99;
  ASSERT_EQ(page->GetRowCount(&rows), S_OK);
  EXPECT_EQ(rows, 0u);
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);  // the edit went with the objects
  EXPECT_EQ(first->OtherReferences(), 0u);

  IUnknown* withNull[] = {first.get(), nullptr};
  EXPECT_EQ(page->SetObjects(2, withNull), E_POINTER);
  EXPECT_EQ(page->SetObjects(1, nullptr), E_POINTER);

  IUnknown* one[] = {first.get()};
  ASSERT_EQ(page->SetObjects(1, one), S_OK);
  EXPECT_EQ(first->OtherReferences(), 1u);
  // A null array is accepted with a count of 0, and this is how a page is told to let go of its
  // objects.
  EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
  EXPECT_EQ(first->OtherReferences(), 0u);
}

}  // namespace
}  // namespace tessoma::testing
