// The bridge between the item descriptions that objects and game types give
// (MenuItemDesc) and the screen layer's menu items: making an item from a
// description, and reading and setting the value an item holds. Main
// thread only.
#pragma once

#include "client/ui/MenuItem.h"
#include "game/objects/MenuItemDesc.h"

namespace Vyn
{

// A new item of the described kind, without shortcut keys.
MenuItemPtr makeMenuItem(const MenuItemDesc &desc);
// The item's number and text.
MenuItemValue readMenuItemValue(const MenuItem &item);
// Text entries take the text, every other item the number.
void setMenuItemValue(MenuItem &item, const MenuItemValue &value);

} // namespace Vyn
