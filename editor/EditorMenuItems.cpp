/*
 * Turns item descriptions into menu items and carries values into and out of those items.
 * makeMenuItem picks the item class by kind, while the other two functions go by the finished
 * item's type, where text entries hold text and the rest a number.
 */
#include "editor/EditorMenuItems.h"

#include "client/ui/CounterMenuItem.h"
#include "client/ui/TextEntryMenuItem.h"
#include "client/ui/ToggleMenuItem.h"

namespace Vyn
{

MenuItemPtr makeMenuItem(const MenuItemDesc &desc)
{
    switch (desc.kind)
    {
    case MenuItemKind::TimeCounter:
        return std::make_shared<TimeCounterMenuItem>(desc.label, desc.value, desc.maxValue, desc.minMessage,
                                                     desc.help, desc.step);
    case MenuItemKind::TimeCounterSeconds:
        return std::make_shared<TimeCounterMenuItemSeconds>(desc.label, desc.value, desc.maxValue, desc.minMessage,
                                                            desc.help);
    case MenuItemKind::YesNo:
        return std::make_shared<YesNoMenuItem>(desc.label, desc.value, desc.help);
    case MenuItemKind::TextEntry:
        return std::make_shared<TextEntryMenuItem>(desc.label, desc.text, desc.minMessage, desc.help,
                                                   desc.maxLength);
    // Leaves the switch for the return below, so a kind without a case of its own also becomes a
    // plain counter.
    case MenuItemKind::Counter:
        break;
    }
    return std::make_shared<CounterMenuItem>(desc.label, desc.value, desc.step, desc.minValue, desc.maxValue,
                                             desc.units, desc.minMessage, desc.help);
}

MenuItemValue readMenuItemValue(const MenuItem &item)
{
    MenuItemValue value;
    value.text = item.getValue();
    // A text entry has no number to read, so intValue keeps its initial value.
    if (item.getItemType() != MenuItemTypeTextEntry) value.intValue = item.getIntValue();
    return value;
}

void setMenuItemValue(MenuItem &item, const MenuItemValue &value)
{
    if (item.getItemType() == MenuItemTypeTextEntry)
        item.setValue(value.text);
    else
        item.setIntValue(value.intValue);
}

} // namespace Vyn
