// OleCreatePropertyFrame over the UI service: the pages are made and given their objects
// here, then shown in the frame's window or handed to a test's handler. The declaration is
// the OLE room's; the definition lives here so that OLE does not depend on the toolkit.
#include "platform/ui/property_frame.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "platform/com/classtable.h"
#include "platform/com/guid.h"
#include "platform/ui/qt/internal.h"
#include "platform/ui/qt/property_frame_dialog.h"
#include "platform/ui/testing.h"

namespace tessoma {

namespace {

// The pages hold their objects only while the frame is open.
class PageObjects final {
 public:
  explicit PageObjects(const std::vector<ComPtr<IPropertyPage>>& pages) : pages_(pages) {}
  ~PageObjects() {
    for (const ComPtr<IPropertyPage>& page : pages_) (void)page->SetObjects(0, nullptr);
  }
  PageObjects(const PageObjects&) = delete;
  PageObjects& operator=(const PageObjects&) = delete;

 private:
  const std::vector<ComPtr<IPropertyPage>>& pages_;
};

// The widget whose native window is hwnd; none for 0 or a window that is not ours.
QWidget* WidgetOfNativeWindow(std::intptr_t hwnd) {
  if (hwnd == 0 || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  const auto id = static_cast<WId>(hwnd);
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->internalWinId() == id) return widget;
  return nullptr;
}

std::u16string FrameTitle(const std::optional<std::u16string>& caption) {
  return caption && !caption->empty() ? *caption + u" 属性" : std::u16string(u"属性");
}

}  // namespace

HRESULT OleCreatePropertyFrame(std::intptr_t hwndOwner, std::uint32_t x, std::uint32_t y, const char16_t* lpszCaption,
                               std::uint32_t cObjects, IUnknown** ppUnk, std::uint32_t cPages,
                               const CLSID* pPageClsID, std::uint32_t, std::uint32_t, void*) {
  if (cObjects == 0 || !ppUnk || cPages == 0 || !pPageClsID) return E_INVALIDARG;
  if (std::any_of(ppUnk, ppUnk + cObjects, [](IUnknown* o) { return o == nullptr; })) return E_INVALIDARG;

  PropertyFrameRecord record;
  record.Owner = hwndOwner;
  record.X = x;
  record.Y = y;
  if (lpszCaption) record.Caption = std::u16string(lpszCaption);
  record.Title = FrameTitle(record.Caption);
  for (std::uint32_t i = 0; i < cObjects; ++i) record.Objects.emplace_back(ppUnk[i]);
  record.PageClassIds.assign(pPageClsID, pPageClsID + cPages);
  for (const CLSID& clsid : record.PageClassIds) {
    ComPtr<IPropertyPage> page;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IPropertyPage::kIID, page.put_void());
    if (FAILED(hr)) {
      qCWarning(lcUi).noquote() << "property page" << QString::fromStdString(StringFromGUIDUtf8(clsid))
                                << "cannot be made:" << Qt::hex << static_cast<std::uint32_t>(hr);
      continue;
    }
    hr = page->SetObjects(cObjects, ppUnk);
    if (FAILED(hr))
      qCInfo(lcUi).noquote() << "property page" << QString::fromStdString(StringFromGUIDUtf8(clsid))
                             << "does not edit these objects:" << Qt::hex << static_cast<std::uint32_t>(hr);
    record.Pages.push_back(std::move(page));
  }
  const PageObjects release(record.Pages);

  if (const auto handler = PropertyFrameHandlerForTesting()) {
    if ((*handler)(record) == PropertyFrameClose::OK) (void)ApplyPropertyPages(record.Pages, record.Title, nullptr);
    return S_OK;
  }
  if (!ModalsAreInteractive()) {
    qCInfo(lcUi).noquote() << "property frame closed without showing it:" << ToQString(record.Title);
    return S_OK;
  }
  QWidget* owner = WidgetOfNativeWindow(hwndOwner);
  if (hwndOwner != 0 && !owner)
    qCInfo(lcUi) << "the property frame's owner" << hwndOwner << "is no window of this program";
  PropertyFrameDialog frame(record.Title, record.Pages, owner ? owner->window() : ModalParent());
  if (owner)
    frame.move(owner->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y))));
  else if (x != 0 || y != 0)
    frame.move(static_cast<int>(x), static_cast<int>(y));
  frame.exec();
  return S_OK;
}

}  // namespace tessoma
