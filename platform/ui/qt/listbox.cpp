/*
 * Runs list box controls on a QListWidget and gives late-bound callers the same operations through
 * IDispatch. Texts, item data (under Qt::UserRole) and the current row live in the widget;
 * ListBoxImpl adds the new index and the event handlers, and the ListBox methods reach both
 * through ListBoxAccess. Widget signals and the Return key run the stored handlers through
 * RunEventHandler, which keeps their errors out of Qt. ListDispatch calls the public ListBox
 * methods and turns raised errors into HRESULTs. AddListBox builds the widget, its impl and the
 * control, and gives the control to the form.
 */
#include "platform/ui/listbox.h"

#include <QKeyEvent>

#include "platform/com/error.h"
#include "platform/com/text.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/qt/controls.h"
#include "platform/ui/qt/internal.h"

namespace tessoma {

namespace {

constexpr std::int32_t kBadArrayIndex = 381;
// The order is part of the contract: a name's position plus one is its DISPID, so this table and
// Member must change together. RemoveItem sits at position 2 and gets 3, which is kRemoveItem.
constexpr const char16_t* kMembers[] = {u"Clear",    u"AddItem",  u"RemoveItem", u"NewIndex",
                                        u"ListCount", u"List",    u"ItemData",   u"ListIndex"};
enum Member : DISPID { kClear = 1, kAddItem, kRemoveItem, kNewIndex, kListCount, kList, kItemData, kListIndex };

// A raised error as the failing call's HRESULT: the automation numbers map to their codes.
HRESULT AsResult(const RaisedError& e) {
  switch (e.Number()) {
    case kBadArrayIndex:
    case kInvalidPropertyValue: return DISP_E_BADINDEX;
    case err::kInvalidCall: return E_INVALIDARG;
    // A negative number is already a failing HRESULT and passes unchanged. A positive one would
    // read as success to a COM caller, so it becomes E_FAIL.
    default: return e.Number() < 0 ? e.Number() : E_FAIL;
  }
}

}  // namespace

// The late-bound face of a list box; it forgets the box when the box goes.
class ListDispatch final : public ComObject<IDispatch> {
 public:
  // Holds a plain pointer and does not keep the box alive. A client may keep this object longer
  // than the box, so ~ListBoxImpl calls Forget, and Invoke then answers E_UNEXPECTED.
  explicit ListDispatch(ListBox* list) : list_(list) {}
  void Forget() { list_ = nullptr; }

  HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, char16_t** names, std::uint32_t count, std::uint32_t, DISPID* ids) override {
    HRESULT hr = S_OK;
    for (std::uint32_t i = 0; i < count; ++i) {
      // An unknown name gets -1 and the loop goes on, so the caller still receives the ids of the
      // names that were found along with DISP_E_UNKNOWNNAME.
      ids[i] = -1;
      for (std::size_t m = 0; m < std::size(kMembers); ++m)
        if (EqualsNoCase(names[i], kMembers[m])) ids[i] = static_cast<DISPID>(m + 1);
      if (ids[i] == -1) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT Invoke(DISPID id, const IID&, std::uint32_t, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO*, std::uint32_t*) override {
    if (!list_) return E_UNEXPECTED;
    // Check argc before calling arg: the index is unsigned and would wrap if the argument were
    // absent. For ItemData(3) = 7 the raw array holds 7 then 3, so arg(0) reads rgvarg[1], which
    // is 3, and arg(1) reads rgvarg[0], which is 7.
    const std::uint32_t argc = params ? params->cArgs : 0;
    // Arguments come last one first.
    auto arg = [&](std::uint32_t k) { return Variant::FromRaw(params->rgvarg[argc - 1 - k]); };
    // A caller may pass no result; the value is then dropped, but the read has still been made and
    // a bad index is still reported.
    auto answer = [&](const Variant& v) { return result ? v.ToRaw(result) : S_OK; };
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    try {
      switch (id) {
        case kClear: list_->Clear(); return S_OK;
        case kAddItem:
          if (argc < 1) return DISP_E_BADPARAMCOUNT;
          // Without a second argument the index stays empty and AddItem appends.
          list_->AddItem(arg(0).AsString(), argc > 1 ? std::optional(arg(1).AsInt32()) : std::nullopt);
          return S_OK;
        case kRemoveItem:
          if (argc < 1) return DISP_E_BADPARAMCOUNT;
          list_->RemoveItem(arg(0).AsInt32());
          return S_OK;
        case kNewIndex: return answer(Variant(list_->NewIndex()));
        case kListCount: return answer(Variant(list_->ListCount()));
        case kList:
          if (argc < 1) return DISP_E_BADPARAMCOUNT;
          return answer(Variant(list_->List(arg(0).AsInt32())));
        case kItemData:
          // A put carries the index and the value, a read the index alone.
          if (argc < (put ? 2u : 1u)) return DISP_E_BADPARAMCOUNT;
          if (put) {
            list_->SetItemData(arg(0).AsInt32(), arg(1).AsInt32());
            return S_OK;
          }
          return answer(Variant(list_->ItemData(arg(0).AsInt32())));
        case kListIndex:
          if (put) {
            if (argc < 1) return DISP_E_BADPARAMCOUNT;
            list_->SetListIndex(arg(0).AsInt32());
            return S_OK;
          }
          return answer(Variant(list_->ListIndex()));
        default: return DISP_E_MEMBERNOTFOUND;
      }
    } catch (const RaisedError& e) {
      return AsResult(e);
    }
  }

 private:
  ListBox* list_;
};

void ListWidget::keyPressEvent(QKeyEvent* event) {
  // Covers the main Return key and the keypad Enter. Once returnPressed is set, as ListBoxImpl
  // does, these keys no longer reach QListWidget, even while no enter handler is installed.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && returnPressed) {
    returnPressed();
    return;
  }
  QListWidget::keyPressEvent(event);
}

ListBoxImpl::ListBoxImpl(FormImpl& form, const ListBoxDesign& design, QListWidget* list)
    : ControlImpl(form, design.Name, list, list) {
  list->setObjectName(ToQString(design.Name));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // The lambdas read the handler members when the signal fires, so OnClick and OnDblClick can set
  // or replace handlers later without reconnecting. The signal follows the current row, so
  // SetListIndex runs click too when it changes the row.
  QObject::connect(list, &QListWidget::currentRowChanged, list, [this](int) { RunEventHandler(click); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, list, [this](QListWidgetItem*) { RunEventHandler(dblClick); });
  // The cast holds only if the caller passes a ListWidget, as AddListBox does; the parameter type
  // alone does not ensure it.
  static_cast<ListWidget*>(list)->returnPressed = [this] { RunEventHandler(enter); };
  placement = {design.Left, design.Top, design.Width, design.Height, TwipsPerUnit(vbTwips)};
  Place();
}

ListBoxImpl::~ListBoxImpl() {
  if (object) object->Forget();
}

// Accepts 0 to count - 1, so an empty list refuses every index. ListDispatch reports this error as
// DISP_E_BADINDEX.
void ListBoxImpl::CheckIndex(std::int32_t index) const {
  if (index < 0 || index >= List()->count()) Raise(kBadArrayIndex, u"Invalid property array index");
}

ListBoxImpl& ListBoxAccess::Impl(const ListBox& list) {
  return static_cast<ListBoxImpl&>(ControlAccess::Impl(list));
}

ListBox::ListBox(std::unique_ptr<ControlImpl> impl) : Control(std::move(impl)) {}
ListBox::~ListBox() = default;

void ListBox::Clear() {
  auto& impl = ListBoxAccess::Impl(*this);
  impl.List()->clear();
  // An emptied list has no newest item, which -1 stands for.
  impl.newIndex = -1;
}

void ListBox::AddItem(std::u16string_view Item, std::optional<std::int32_t> Index) {
  auto& impl = ListBoxAccess::Impl(*this);
  const std::int32_t count = impl.List()->count();
  const std::int32_t at = Index.value_or(count);
  // The count itself is a valid position and appends: with 3 items, 0 to 3 are accepted and 4
  // raises. The check comes before the item is allocated, so raising leaks nothing.
  if (at < 0 || at > count) Raise(err::kInvalidCall);
  auto* item = new QListWidgetItem(ToQString(Item));
  item->setData(Qt::UserRole, 0);
  // Inserting above the selection moves it without a change a user made.
  QSignalBlocker quiet(impl.List());
  impl.List()->insertItem(at, item);
  impl.newIndex = at;
}

void ListBox::RemoveItem(std::int32_t Index) {
  auto& impl = ListBoxAccess::Impl(*this);
  impl.CheckIndex(Index);
  // takeItem hands the item over to the caller, so it must be deleted here.
  delete impl.List()->takeItem(Index);
}

std::int32_t ListBox::NewIndex() const { return ListBoxAccess::Impl(*this).newIndex; }
std::int32_t ListBox::ListCount() const { return ListBoxAccess::Impl(*this).List()->count(); }

std::u16string ListBox::List(std::int32_t Index) const {
  auto& impl = ListBoxAccess::Impl(*this);
  impl.CheckIndex(Index);
  return FromQString(impl.List()->item(Index)->text());
}

std::int32_t ListBox::ItemData(std::int32_t Index) const {
  auto& impl = ListBoxAccess::Impl(*this);
  impl.CheckIndex(Index);
  return impl.List()->item(Index)->data(Qt::UserRole).toInt();
}

void ListBox::SetItemData(std::int32_t Index, std::int32_t Value) {
  auto& impl = ListBoxAccess::Impl(*this);
  impl.CheckIndex(Index);
  impl.List()->item(Index)->setData(Qt::UserRole, Value);
}

std::int32_t ListBox::ListIndex() const { return ListBoxAccess::Impl(*this).List()->currentRow(); }

void ListBox::SetListIndex(std::int32_t Index) {
  auto& impl = ListBoxAccess::Impl(*this);
  // Unlike CheckIndex this allows -1, which leaves no row current. There is then no item to scroll
  // to, hence the test below.
  if (Index < -1 || Index >= impl.List()->count()) Raise(kInvalidPropertyValue, u"Invalid property value");
  impl.List()->setCurrentRow(Index);
  if (Index >= 0) impl.List()->scrollToItem(impl.List()->item(Index));
}

ComPtr<IDispatch> ListBox::Object() {
  auto& impl = ListBoxAccess::Impl(*this);
  // Made on first request and kept in the impl, so later calls return the same object and the
  // destructor has one object to tell.
  if (!impl.object) impl.object = ComPtr<ListDispatch>::Adopt(new ListDispatch(this));
  return ComPtr<IDispatch>(impl.object.get());
}

void ListBox::OnClick(std::function<void()> handler) { ListBoxAccess::Impl(*this).click = std::move(handler); }
void ListBox::OnDblClick(std::function<void()> handler) { ListBoxAccess::Impl(*this).dblClick = std::move(handler); }
void ListBox::OnEnter(std::function<void()> handler) { ListBoxAccess::Impl(*this).enter = std::move(handler); }

ListBox& AddListBox(Form& form, const ListBoxDesign& design) {
  FormImpl& owner = FormAccess::Impl(form);
  auto* list = new ListWidget(owner.widget.get());
  std::unique_ptr<ListBox> control(new ListBox(std::make_unique<ListBoxImpl>(owner, design, list)));
  // The control is on the heap, so this reference stays good when the form's list of controls
  // grows; it ends when the form drops the control.
  ListBox& result = *control;
  owner.controls.push_back(std::move(control));
  return result;
}

}  // namespace tessoma
