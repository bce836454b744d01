#include "client/ui/ToggleMenuItem.h"

#include "client/ui/UserInterface.h"
#include "core/StringUtils.h"

#include <algorithm>

namespace Vyn
{

// ---- ToggleMenuItem ----

ToggleMenuItem::ToggleMenuItem(const std::string &label, const std::vector<std::string> &options, S32 currentIndex,
                               bool wrap, MenuItemCallback callback, const std::string &help, InputCode key1,
                               InputCode key2)
    : ValueMenuItem(label, std::move(callback), help, key1, key2),
      mOptionIndex(options.empty() ? -1 : std::clamp(currentIndex, 0, S32(options.size()) - 1)), mWrap(wrap),
      mOptions(options)
{
    mEnterAdvancesItem = true;
}

void ToggleMenuItem::setOptions(const std::vector<std::string> &options)
{
    mOptions = options;
    mOptionIndex = options.empty() ? -1 : std::clamp(mOptionIndex, 0, S32(options.size()) - 1);
}

MenuItemType ToggleMenuItem::getItemType() const
{
    return MenuItemTypeToggle;
}

bool ToggleMenuItem::hasOption(S32 index) const
{
    return index >= 0 && index < S32(mOptions.size());
}

std::string ToggleMenuItem::getOptionText() const
{
    return hasOption(mOptionIndex) ? mOptions[size_t(mOptionIndex)] : IndexOutOfRangeText;
}

void ToggleMenuItem::render(S32 x, S32 y, S32 textSize, bool isSelected)
{
    renderPair(x, y, textSize, isSelected, getOptionText());
}

S32 ToggleMenuItem::getWidth(S32 textSize)
{
    return getPairWidth(textSize, getOptionText());
}

std::string ToggleMenuItem::getSpecialEditingInstructions() const
{
    return ToggleInstructions;
}

std::string ToggleMenuItem::getValue() const
{
    return hasOption(mOptionIndex) ? mOptions[size_t(mOptionIndex)] : "";
}

void ToggleMenuItem::choose(S32 index)
{
    mOptionIndex = index;
    runCallback(mOptionIndex);
    UserInterface::playBoop();
}

bool ToggleMenuItem::handleKey(InputCode code)
{
    const S32 last = S32(mOptions.size()) - 1;
    switch (code)
    {
    case KEY_RIGHT:
    case MOUSE_LEFT:
    case MOUSE_WHEEL_DOWN:
    case KEY_ENTER:
    case KEY_SPACE:
        if (mOptions.empty())
            choose(mOptionIndex);
        else
            choose(mOptionIndex < last ? mOptionIndex + 1 : mWrap ? 0 : mOptionIndex);
        return true;
    case KEY_LEFT:
    case MOUSE_RIGHT:
    case MOUSE_WHEEL_UP:
        if (mOptions.empty())
            choose(mOptionIndex);
        else
            choose(mOptionIndex > 0 ? mOptionIndex - 1 : mWrap ? last : mOptionIndex);
        return true;
    default:
        return false;
    }
}

void ToggleMenuItem::handleTextInput(char ch)
{
    if (ch == '\0' || mOptions.empty()) return;
    const S32 count = S32(mOptions.size());
    for (S32 step = 1; step <= count; step++)
    {
        const S32 candidate = ((mOptionIndex < 0 ? 0 : mOptionIndex) + step) % count;
        const std::string &option = mOptions[size_t(candidate)];
        if (!option.empty() && lowerChar(option[0]) == lowerChar(ch))
        {
            choose(candidate);
            return;
        }
    }
}

void ToggleMenuItem::activatedWithShortcutKey() {}

// ---- YesNoMenuItem ----

YesNoMenuItem::YesNoMenuItem(const std::string &label, S32 currentValue, const std::string &help, InputCode key1,
                             InputCode key2)
    : ToggleMenuItem(label, {"No", "Yes"}, currentValue, true, nullptr, help, key1, key2)
{
}

S32 YesNoMenuItem::getIntValue() const
{
    return mOptionIndex;
}

std::string YesNoMenuItem::getValueForWritingToLevelFile() const
{
    return mOptionIndex == 1 ? "yes" : "no";
}

void YesNoMenuItem::setValue(const std::string &value)
{
    mOptionIndex = value == "yes" ? 1 : 0;
}

void YesNoMenuItem::setIntValue(S32 value)
{
    mOptionIndex = value != 0 ? 1 : 0;
}

} // namespace Vyn
