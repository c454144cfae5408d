/*
 * Tests picture objects made from bitmap descriptions: who deletes the bitmap, what the picture
 * answers through IPicture and IDispatch, and which descriptions are refused. The own flag given
 * at creation decides whether the last release deletes the bitmap, and a refused creation leaves
 * it with the caller. The fixture compares the GDI handle count before and after each test, so a
 * test must account for each context and section it makes, either by deleting it or by giving it
 * to a picture.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "platform/com.h"
#include "platform/gdi.h"
#include "platform/ole.h"
#include "tests/platform/gdi/dib_builder.h"

namespace tessoma {
namespace {

using testing::DibFormat;
using testing::MakeSection;

class PlatformOleStdPicture : public ::testing::Test {
 protected:
  void SetUp() override { before_ = GdiHandleCountForTesting(); }
  // Derived fixtures inherit this check, so it also covers the refused descriptions.
  void TearDown() override { EXPECT_EQ(GdiHandleCountForTesting(), before_); }

  static PICTDESC BitmapDesc(HBITMAP hbm) {
    PICTDESC d{};
    // The size is validated: 16 passes, while 0, 12 and 0xFFFF are among the refused cases below.
    d.cbSizeofstruct = 16;
    d.picType = PICTYPE_BITMAP;
    d.bmp.hbitmap = hbm;
    // A palette other than 0 makes the creation fail.
    d.bmp.hpal = 0;
    return d;
  }
  // Gives an empty pointer when the creation fails; a caller that needs the reason passes hr. With
  // own set, the bitmap belongs to the result from then on.
  template <typename I>
  static ComPtr<I> Create(HBITMAP hbm, BOOL own, HRESULT* hr = nullptr) {
    PICTDESC d = BitmapDesc(hbm);
    ComPtr<I> p;
    HRESULT h = OleCreatePictureIndirect(&d, kIidOf<I>, own, p.put_void());
    if (hr) *hr = h;
    return p;
  }
  std::size_t before_ = 0;
};

TEST_F(PlatformOleStdPicture, OwnedPictureDeletesItsBitmapAfterTheConversionOrderOfCalls) {
  // Memory context, section selected, picture made, section deselected, context deleted,
  // picture released: the order the frame conversion uses.
  HDC dc = CreateCompatibleDC(0);
  auto s = MakeSection(DibFormat{640, 480, 32});
  HGDIOBJ old = SelectObject(dc, s.handle);
  HRESULT hr;
  auto disp = Create<IDispatch>(s.handle, 1, &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(disp);
  // SelectObject returns what was selected before, which shows that making the picture did not
  // disturb the selection.
  EXPECT_EQ(SelectObject(dc, old), s.handle);
  EXPECT_EQ(DeleteDC(dc), 1);
  EXPECT_EQ(GetObjectType(s.handle), OBJ_BITMAP);  // the picture keeps it
  // This drops the only reference. No context has the bitmap selected any more, so it is deleted
  // at once.
  disp = nullptr;
  EXPECT_EQ(GetObjectType(s.handle), 0u);
}

TEST_F(PlatformOleStdPicture, OwnedPictureReleasedWhileItsBitmapIsSelectedDeletesItOnDeselect) {
  HDC dc = CreateCompatibleDC(0);
  auto s = MakeSection(DibFormat{8, 8, 24});
  HGDIOBJ old = SelectObject(dc, s.handle);
  // Assigning null to the temporary releases the picture immediately, while the section is still
  // selected.
  Create<IPictureDisp>(s.handle, 1) = nullptr;
  // The context and the section make two. Deselecting finishes the postponed deletion and leaves
  // the context alone, and DeleteDC then brings the count back to its start.
  EXPECT_EQ(GdiHandleCountForTesting(), before_ + 2);  // still in the context's use
  SelectObject(dc, old);
  EXPECT_EQ(GdiHandleCountForTesting(), before_ + 1);
  EXPECT_EQ(DeleteDC(dc), 1);
}

TEST_F(PlatformOleStdPicture, PictureWithoutOwnershipLeavesTheBitmapToTheCaller) {
  auto s = MakeSection(DibFormat{8, 8, 32});
  Create<IPicture>(s.handle, 0) = nullptr;
  // Succeeds only if the released picture left the bitmap in place.
  EXPECT_EQ(DeleteObject(s.handle), 1);
}

TEST_F(PlatformOleStdPicture, HandleIsTheDefaultPropertyThroughInvoke) {
  auto s = MakeSection(DibFormat{640, 480, 32});
  auto disp = Create<IDispatch>(s.handle, 1);
  ASSERT_TRUE(disp);
  // Automation clients may send the get and method flags together when their syntax does not tell
  // the two apart, so both forms must read the property.
  for (std::uint16_t flags : {DISPATCH_PROPERTYGET, static_cast<std::uint16_t>(DISPATCH_PROPERTYGET | DISPATCH_METHOD)}) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    RawVariant result;
    ASSERT_EQ(disp->Invoke(DISPID_VALUE, GUID_NULL, 0, flags, &none, result.get(), nullptr, nullptr), S_OK);
    EXPECT_EQ(result->vt, VT_I4);
    EXPECT_EQ(static_cast<HBITMAP>(result->lVal), s.handle);
  }

  // The picture owns the section, and the pointers to it go when the test returns, so nothing is
  // deleted by hand here.
  auto pic = ComPtr<IDispatch>(disp).As<IPicture>();
  ASSERT_TRUE(pic);
  OLE_HANDLE h = 0;
  std::int16_t type = 0;
  OLE_XSIZE_HIMETRIC w = 0;
  OLE_YSIZE_HIMETRIC hh = 0;
  EXPECT_EQ(pic->get_Handle(&h), S_OK);
  EXPECT_EQ(pic->get_Type(&type), S_OK);
  EXPECT_EQ(pic->get_Width(&w), S_OK);
  EXPECT_EQ(pic->get_Height(&hh), S_OK);
  EXPECT_EQ(h, s.handle);
  EXPECT_EQ(type, PICTYPE_BITMAP);
  // 640 * 2540 / 96 is 16933.3, cut to 16933; 480 * 2540 / 96 is exactly 12700.
  EXPECT_EQ(w, 16933);  // 640 px at 96 dpi in 0.01 mm
  EXPECT_EQ(hh, 12700);

  // Every interface is the same object.
  auto asDisp = pic.As<IPictureDisp>();
  EXPECT_TRUE(asDisp);
  EXPECT_TRUE(SameObject(asDisp.get(), disp.get()));
  EXPECT_TRUE(SameObject(pic.get(), disp.get()));
}

TEST_F(PlatformOleStdPicture, InvokeAndNamesRefuseWhatThePictureDoesNotHave) {
  auto s = MakeSection(DibFormat{4, 4, 32});
  auto disp = Create<IDispatch>(s.handle, 1);
  ASSERT_TRUE(disp);
  RawVariant result;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(disp->Invoke(77, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, result.get(), nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // The identifier exists, but the handle can only be read, so a put is answered as if there were
  // no such member.
  EXPECT_EQ(disp->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &none, result.get(), nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  VARIANT arg;
  VariantInit(&arg);
  // One argument, where the property takes none.
  DISPPARAMS one{&arg, nullptr, 1, 0};
  EXPECT_EQ(disp->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_PROPERTYGET, &one, result.get(), nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  // None of the three refused calls may have written a result.
  EXPECT_EQ(result->vt, VT_EMPTY);

  // The first two names are spelled in lower and upper case on purpose, since lookup ignores case.
  std::u16string handle = u"handle", width = u"WIDTH", bogus = u"Render";
  char16_t* names[] = {handle.data(), width.data(), bogus.data()};
  DISPID ids[1];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(disp->GetIDsOfNames(GUID_NULL, &names[i], 1, 0, ids), S_OK);
    EXPECT_EQ(ids[0], i == 0 ? DISPID_PICT_HANDLE : DISPID_PICT_WIDTH);
  }
  EXPECT_NE(disp->GetIDsOfNames(GUID_NULL, &names[2], 1, 0, ids), S_OK);
  // The loop left the identifier of the width here, so -1 shows that the failed lookup overwrote
  // it.
  EXPECT_EQ(ids[0], -1);
}

// Each edit spoils one field of an otherwise valid description. It is a plain function pointer, so
// the lambdas cannot capture and get the section and the context as arguments.
struct BadDescCase {
  const char* name;
  void (*edit)(PICTDESC& d, HBITMAP section, HDC dc);
  HRESULT expected;
};
void PrintTo(const BadDescCase& c, std::ostream* os) { *os << c.name; }

class PlatformOleStdPictureRefused : public PlatformOleStdPicture, public ::testing::WithParamInterface<BadDescCase> {};

TEST_P(PlatformOleStdPictureRefused, MakesNothingAndLeavesTheBitmapAlone) {
  HDC dc = CreateCompatibleDC(0);
  auto s = MakeSection(DibFormat{4, 4, 32});
  PICTDESC d = BitmapDesc(s.handle);
  GetParam().edit(d, s.handle, dc);
  // Non-null at first, to show that a failed creation clears the result.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(OleCreatePictureIndirect(&d, IID_IPictureDisp, 1, &out), GetParam().expected);
  EXPECT_EQ(out, nullptr);
  // Ownership was asked for in the call, yet a failed creation must not take it.
  EXPECT_EQ(DeleteObject(s.handle), 1);  // still the caller's
  EXPECT_EQ(DeleteDC(dc), 1);
}

// Kinds of picture that are known but not supported give E_NOTIMPL, and unknown type values give
// E_INVALIDARG. The context's handle is live but of the wrong kind, so a check that the handle
// merely exists would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, PlatformOleStdPictureRefused,
    ::testing::Values(
        BadDescCase{"size_0", [](PICTDESC& d, HBITMAP, HDC) { d.cbSizeofstruct = 0; }, E_INVALIDARG},
        BadDescCase{"size_12", [](PICTDESC& d, HBITMAP, HDC) { d.cbSizeofstruct = 12; }, E_INVALIDARG},
        BadDescCase{"size_huge", [](PICTDESC& d, HBITMAP, HDC) { d.cbSizeofstruct = 0xFFFF; }, E_INVALIDARG},
        BadDescCase{"type_none", [](PICTDESC& d, HBITMAP, HDC) { d.picType = 0; }, E_NOTIMPL},
        BadDescCase{"type_icon", [](PICTDESC& d, HBITMAP, HDC) { d.picType = PICTYPE_ICON; }, E_NOTIMPL},
        BadDescCase{"type_uninitialized", [](PICTDESC& d, HBITMAP, HDC) { d.picType = 0xFFFFFFFF; }, E_INVALIDARG},
        BadDescCase{"type_99", [](PICTDESC& d, HBITMAP, HDC) { d.picType = 99; }, E_INVALIDARG},
        BadDescCase{"handle_0", [](PICTDESC& d, HBITMAP, HDC) { d.bmp.hbitmap = 0; }, E_INVALIDARG},
        BadDescCase{"handle_of_a_dc", [](PICTDESC& d, HBITMAP, HDC dc) { d.bmp.hbitmap = dc; }, E_INVALIDARG},
        BadDescCase{"handle_unknown", [](PICTDESC& d, HBITMAP, HDC) { d.bmp.hbitmap = 0x7FFE0001; }, E_INVALIDARG},
        BadDescCase{"palette", [](PICTDESC& d, HBITMAP, HDC) { d.bmp.hpal = 0x10001; }, E_INVALIDARG}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformOleStdPicture, NullArgumentsAndUnknownInterfacesMakeNothing) {
  auto s = MakeSection(DibFormat{4, 4, 32});
  PICTDESC d = BitmapDesc(s.handle);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(OleCreatePictureIndirect(nullptr, IID_IPicture, 1, &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(OleCreatePictureIndirect(&d, IID_IPicture, 1, nullptr), E_POINTER);
  constexpr IID kOther = GUID::Parse("{0000010C-0000-0000-C000-000000000046}");
  // The description is valid and ownership is requested, so only the interface is at fault.
  // Cleaning up after this must not delete the bitmap.
  EXPECT_EQ(OleCreatePictureIndirect(&d, kOther, 1, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // A picture that never came to be takes no ownership with it.
  EXPECT_EQ(GetObjectType(s.handle), OBJ_BITMAP);
  EXPECT_EQ(DeleteObject(s.handle), 1);
}

// Repeats the usual order of calls, where a single handle left over in each round would make the
// final count 1000 too high.
TEST_F(PlatformOleStdPicture, ManyPicturesEndWithAnEmptyTable) {
  for (int i = 0; i < 1000; ++i) {
    HDC dc = CreateCompatibleDC(0);
    auto s = MakeSection(DibFormat{16, 16, 32});
    HGDIOBJ old = SelectObject(dc, s.handle);
    auto pic = Create<IPictureDisp>(s.handle, 1);
    ASSERT_TRUE(pic);
    // The picture is still alive here and goes at the end of the round, after the deselection, so
    // its release can delete the section.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
}

}  // namespace
}  // namespace tessoma
