// The menu bar of a form: menus of items, each with a caption, an optional shortcut and a
// click. The bar spans the top of the form's client area, kMenuBarPixels high; the form's
// logic places its controls below it. UI thread only.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace tessoma {

class Form;

inline constexpr int kMenuBarPixels = 24;

struct MenuItemDesign {
  std::u16string Name;
  std::u16string Caption;
  std::u16string Shortcut;  // "Ctrl+S", "F5", "Delete"; empty for none
};

// Adds the item at the end of the menu of that caption, made at the end of the bar on first
// use. The click runs through RunEventHandler. Names are unique in the form.
void AddMenuItem(Form& form, std::u16string_view menuCaption, const MenuItemDesign& item,
                 std::function<void()> click);
// A separator line after the items so far.
void AddMenuSeparator(Form& form, std::u16string_view menuCaption);
// Raises 5 for a name the form has no item of.
void SetMenuItemEnabled(Form& form, std::u16string_view name, bool enabled);

}  // namespace tessoma
