// A list box: entries of text, each with a number of its own (ItemData), one selected. Its
// late-bound face answers the members the graph tools' list procedures call by name.
// UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/ui/control.h"

namespace tessoma {

class Form;

struct ListBoxDesign {
  std::u16string Name;
  float Left = 0, Top = 0, Width = 0, Height = 0;  // twips
};

class ListBox final : public Control {
 public:
  ~ListBox() override;

  void Clear();
  // Appends, or inserts at index (0 the top; ListCount appends); another index raises 5.
  void AddItem(std::u16string_view Item, std::optional<std::int32_t> Index = std::nullopt);
  void RemoveItem(std::int32_t Index);
  // The position of the entry added last; -1 before any.
  std::int32_t NewIndex() const;
  std::int32_t ListCount() const;
  // Entry texts and numbers by position; a position outside the list raises 381.
  std::u16string List(std::int32_t Index) const;
  std::int32_t ItemData(std::int32_t Index) const;
  void SetItemData(std::int32_t Index, std::int32_t Value);
  // The selected position, -1 for none; setting it raises Click. Outside -1..ListCount-1
  // raises 380.
  std::int32_t ListIndex() const;
  void SetListIndex(std::int32_t Index);

  // An automation object answering Clear, AddItem, RemoveItem, NewIndex, ListCount, List,
  // ItemData and ListIndex by name (GetIDsOfNames, Invoke). Once the list box is gone its
  // calls fail with E_UNEXPECTED.
  [[nodiscard]] ComPtr<IDispatch> Object();

  // Raised through RunEventHandler: Click when the selection changes, DblClick on a double
  // click of an entry, Enter on the Return key while the list has focus.
  void OnClick(std::function<void()> handler);
  void OnDblClick(std::function<void()> handler);
  void OnEnter(std::function<void()> handler);

 private:
  friend struct ListBoxAccess;
  friend ListBox& AddListBox(Form& form, const ListBoxDesign& design);
  explicit ListBox(std::unique_ptr<ControlImpl> impl);
};

// The form owns the list box; the reference stays valid for the form's life.
ListBox& AddListBox(Form& form, const ListBoxDesign& design);

}  // namespace tessoma
