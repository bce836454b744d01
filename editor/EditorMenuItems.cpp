#include "editor/EditorMenuItems.h"

#include "client/ui/CounterMenuItem.h"
#include "client/ui/TextEntryMenuItem.h"
#include "client/ui/ToggleMenuItem.h"

namespace Vyn
{

MenuItemPtr makeMenuItem(const MenuItemSpec &spec)
{
    switch (spec.kind)
    {
    case MenuItemKind::TimeCounter:
        return std::make_shared<TimeCounterMenuItem>(spec.label, spec.value, spec.maxValue, spec.minMessage,
                                                     spec.help, spec.step);
    case MenuItemKind::TimeCounterSeconds:
        return std::make_shared<TimeCounterMenuItemSeconds>(spec.label, spec.value, spec.maxValue, spec.minMessage,
                                                            spec.help);
    case MenuItemKind::YesNo:
        return std::make_shared<YesNoMenuItem>(spec.label, spec.value, spec.help);
    case MenuItemKind::TextEntry:
        return std::make_shared<TextEntryMenuItem>(spec.label, spec.text, spec.minMessage, spec.help,
                                                   spec.maxLength);
    case MenuItemKind::Counter:
        break;
    }
    return std::make_shared<CounterMenuItem>(spec.label, spec.value, spec.step, spec.minValue, spec.maxValue,
                                             spec.units, spec.minMessage, spec.help);
}

MenuItemValue readMenuItemValue(const MenuItem &item)
{
    MenuItemValue value;
    value.text = item.getValue();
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
