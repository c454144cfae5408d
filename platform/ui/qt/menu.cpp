/*
 * Adds menus, items and separators to a form, making its menu bar and menus when they are first
 * needed. A menu is identified by its caption and an item by its object name, which FindMenuAction
 * uses to find it again. Clicks go through RunEventHandler.
 */
#include "platform/ui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/com/error.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/qt/internal.h"
#include "platform/ui/qt/widgets.h"

namespace tessoma {

namespace {

QMenuBar* BarOf(Form& form) {
  QWidget* window = FormAccess::Widget(form);
  auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!bar) {
    bar = new QMenuBar(window);
    bar->setNativeMenuBar(false);
    // Far wider than needed and clipped by the window, so the bar need not follow the window's
    // resizing.
    bar->setGeometry(0, 0, 4000, kMenuBarPixels);
    bar->show();
  }
  return bar;
}

QMenu* MenuOf(Form& form, std::u16string_view caption) {
  QMenuBar* bar = BarOf(form);
  // The whole caption must match, including any & mark; otherwise a second menu is added.
  for (QAction* action : bar->actions())
    if (action->menu() && action->text() == ToQString(caption)) return action->menu();
  return bar->addMenu(ToQString(caption));
}

}  // namespace

void AddMenuItem(Form& form, std::u16string_view menuCaption, const MenuItemDesign& item,
                 std::function<void()> click) {
  QMenu* menu = MenuOf(form, menuCaption);
  QAction* action = menu->addAction(ToQString(item.Caption));
  action->setObjectName(ToQString(item.Name));
  if (!item.Shortcut.empty()) {
    action->setShortcut(QKeySequence(ToQString(item.Shortcut)));
    // The window's own shortcut, wherever in it the focus is.
    action->setShortcutContext(Qt::WindowShortcut);
    FormAccess::Widget(form)->addAction(action);
  }
  QObject::connect(action, &QAction::triggered, action, [click = std::move(click)] { RunEventHandler(click); });
}

void AddMenuSeparator(Form& form, std::u16string_view menuCaption) { MenuOf(form, menuCaption)->addSeparator(); }

QAction* FindMenuAction(Form& form, std::u16string_view name) {
  // The search goes down through the menus, which own their actions. A form without a bar gets an
  // empty one here, and the lookup then raises.
  auto* action = BarOf(form)->findChild<QAction*>(ToQString(name));
  if (!action) Raise(err::kInvalidCall, u"No menu item of that name");
  return action;
}

void SetMenuItemEnabled(Form& form, std::u16string_view name, bool enabled) {
  FindMenuAction(form, name)->setEnabled(enabled);
}

}  // namespace tessoma
