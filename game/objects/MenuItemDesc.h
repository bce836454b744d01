// What the level editor's menus show of an object or a game type, told from
// below the screen layers: the kind of one menu item with its label, value,
// limits and texts. The editor makes the real menu item from it, and hands
// the values the user chose back as MenuItemValue. Plain data; any thread.
#pragma once

#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

namespace Vyn
{
using TNL::S32;

enum class MenuItemKind
{
    Counter,            // an integer within bounds, changed by a step
    TimeCounter,        // seconds shown as minutes and seconds
    TimeCounterSeconds, // the same in single seconds
    YesNo,              // 0 or 1
    TextEntry,          // typed text of at most maxLength characters
};

struct MenuItemDesc
{
    MenuItemKind kind = MenuItemKind::Counter;
    std::string label;
    S32 value = 0;    // the number, or 0 and 1 for yes/no
    std::string text; // the text entry's value
    S32 step = 1;
    S32 minValue = 0;
    S32 maxValue = 0;
    std::string units;
    // Shown at the minimum (counters), or while the text is empty.
    std::string minMessage;
    std::string help;
    S32 maxLength = 0; // characters, text entries only
};

// The value of one item as the user left it: the number (counters, yes/no)
// and the text (text entries; the counters' value as text).
struct MenuItemValue
{
    S32 intValue = 0;
    std::string text;
};

// The values of an attribute menu's items, by item index.
using AttributeValues = std::vector<MenuItemValue>;

// Shortcut-free item descriptions of the usual kinds.
inline MenuItemDesc counterDesc(const std::string &label, S32 value, S32 step, S32 minValue, S32 maxValue,
                                const std::string &units, const std::string &minMessage, const std::string &help)
{
    MenuItemDesc desc;
    desc.label = label;
    desc.value = value;
    desc.step = step;
    desc.minValue = minValue;
    desc.maxValue = maxValue;
    desc.units = units;
    desc.minMessage = minMessage;
    desc.help = help;
    return desc;
}

// Seconds from 0 to maxValue; zeroMessage is shown at 0.
inline MenuItemDesc timeCounterDesc(const std::string &label, S32 seconds, S32 step, S32 maxValue,
                                    const std::string &zeroMessage, const std::string &help,
                                    MenuItemKind kind = MenuItemKind::TimeCounter)
{
    MenuItemDesc desc = counterDesc(label, seconds, step, 0, maxValue, "", zeroMessage, help);
    desc.kind = kind;
    return desc;
}

inline MenuItemDesc yesNoDesc(const std::string &label, bool value, const std::string &help)
{
    MenuItemDesc desc;
    desc.kind = MenuItemKind::YesNo;
    desc.label = label;
    desc.value = value ? 1 : 0;
    desc.help = help;
    return desc;
}

inline MenuItemDesc textEntryDesc(const std::string &label, const std::string &text, S32 maxLength,
                                  const std::string &emptyMessage, const std::string &help)
{
    MenuItemDesc desc;
    desc.kind = MenuItemKind::TextEntry;
    desc.label = label;
    desc.text = text;
    desc.maxLength = maxLength;
    desc.minMessage = emptyMessage;
    desc.help = help;
    return desc;
}

} // namespace Vyn
