/*
 * Keeps one chosen index into a list of texts and turns keys, mouse buttons, the wheel and typed
 * letters into changes of it. Input ends in choose, which stores the index, runs the callback and
 * plays the sound; the setters change the index silently. An empty list goes with index -1, so
 * code that reads a text checks the index first. The yes/no item is the same toggle over two fixed
 * texts with wrapping on, where index 1 means yes. The Lua constructors build a default item first
 * and then fill it from the arguments.
 */
#include "client/ui/ToggleMenuItem.h"

#include "client/ui/UserInterface.h"
#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cstdio>

namespace Vyn
{

namespace
{
constexpr const char *ToggleContext = "ToggleMenuItem constructor";
constexpr const char *YesNoContext = "YesNoMenuItem constructor";

[[noreturn]] void raiseLogged(const std::string &message)
{
    // The message goes in as an argument of "%s", so a percent sign inside it is printed and not
    // taken as a format.
    TNL::logTyped(TNL::LogError, "%s", message.c_str());
    throw LuaException(message);
}

// The texts of the table at the position (numbers count as texts).
std::vector<std::string> checkStringVector(lua_State *L, S32 position, const char *context)
{
    // snprintf cuts a longer message to fit, ending zero included.
    char message[256];
    if (!lua_istable(L, position))
    {
        std::snprintf(message, sizeof(message),
                      "%s expected table arg (which I wanted to convert to a string vector) at position %d", context,
                      position);
        raiseLogged(message);
    }
    std::vector<std::string> texts;
    // The loop pushes keys and values, which would shift a position counted from the top of the
    // stack, so it is made absolute first.
    const S32 table = absoluteLuaIndex(L, position);
    // lua_next needs the previous key on top: the pop after each round removes the value and
    // leaves the key.
    for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1))
    {
        if (!lua_isstring(L, -1))
        {
            std::snprintf(message, sizeof(message),
                          "%s expected a table of strings -- invalid value at stack position %d, table element %d",
                          context, position, S32(texts.size()) + 1);
            // Takes off both the value and the key, so the stack is as it was on entry before the
            // exception leaves.
            lua_pop(L, 2);
            raiseLogged(message);
        }
        texts.push_back(argToString(L, -1));
    }
    return texts;
}

// A position counted from 1 as an index held within count options.
S32 indexFromPosition(S32 position, S32 count)
{
    // The empty case comes first because clamp needs a lower bound not above the upper one. The
    // subtraction is done in 64 bits so that the smallest S32 does not overflow. With 3 options,
    // position 2 gives 1, 0 gives 0 and 9 gives 2.
    return count == 0 ? -1 : S32(std::clamp<S64>(S64(position) - 1, 0, count - 1));
}
} // namespace

const char *const ToggleMenuItem::luaClassName = "ToggleMenuItem";
const LuaMethod<ToggleMenuItem> ToggleMenuItem::luaMethods[] = {{nullptr, nullptr}};
const LuaFunctionProfile ToggleMenuItem::luaArgs[] = {{nullptr, {{{Arg::End}}, 0}}};
VYN_LUA_SUBCLASS(ToggleMenuItem, MenuItem);

const char *const YesNoMenuItem::luaClassName = "YesNoMenuItem";
const LuaMethod<YesNoMenuItem> YesNoMenuItem::luaMethods[] = {{nullptr, nullptr}};
const LuaFunctionProfile YesNoMenuItem::luaArgs[] = {{nullptr, {{{Arg::End}}, 0}}};
VYN_LUA_SUBCLASS(YesNoMenuItem, ToggleMenuItem);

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

ToggleMenuItem::ToggleMenuItem(lua_State *L) : ToggleMenuItem("", {}, 0, false, nullptr, "", KEY_NONE, KEY_NONE)
{
    mDisplayValue = checkStringArg(L, 1, ToggleContext);
    mOptions = checkStringVector(L, 2, ToggleContext);
    // Must follow the filling of mOptions, whose size bounds the index; the delegated constructor
    // left it at -1.
    mOptionIndex = indexFromPosition(argOrDefaultInt(L, 3, 1), S32(mOptions.size()));
    mWrap = argOrDefaultBool(L, 4, false);
    mHelp = argOrDefaultString(L, 4, "");
}

void ToggleMenuItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

void ToggleMenuItem::setOptions(const std::vector<std::string> &options)
{
    mOptions = options;
    // An index still in range is kept, though it may now name another text: index 4 with 3 new
    // options becomes 2. No callback runs.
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
    // setIndex stores what it is given, so the range is tested here. The user sees a placeholder,
    // while getValue gives an empty string in the same case.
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
    // Stored before the callback runs, so a callback that reads the item finds the new option.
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
        // Without options the index stays as it is, but the callback and the sound still happen.
        if (mOptions.empty())
            choose(mOptionIndex);
        else
            choose(mOptionIndex < last ? mOptionIndex + 1 : mWrap ? 0 : mOptionIndex);
        return true;
    case KEY_LEFT:
    case MOUSE_RIGHT:
    case MOUSE_WHEEL_UP:
        // Mirrors the step forward: at index 0 of 3 options it goes to 2 when wrapping and stays
        // at 0 otherwise. Staying still runs the callback.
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
        // Steps run from 1 to count, so the current option is tried last. In "No", "Yes" at index
        // 1, typing n tries (1 + 1) % 2 = 0 and takes "No"; typing y fails there, then picks index
        // 1 again and reruns the callback.
        const S32 candidate = ((mOptionIndex < 0 ? 0 : mOptionIndex) + step) % count;
        const std::string &option = mOptions[size_t(candidate)];
        if (!option.empty() && lowerChar(option[0]) == lowerChar(ch))
        {
            choose(candidate);
            return;
        }
    }
}

// Deliberately empty in effect: the shortcut leaves the option alone and runs no callback from
// here.
void ToggleMenuItem::activatedWithShortcutKey() {}

// ---- YesNoMenuItem ----

YesNoMenuItem::YesNoMenuItem(const std::string &label, S32 currentValue, const std::string &help, InputCode key1,
                             InputCode key2)
    : ToggleMenuItem(label, {"No", "Yes"}, currentValue, true, nullptr, help, key1, key2)
{
}

YesNoMenuItem::YesNoMenuItem(lua_State *L) : YesNoMenuItem("", 0, "", KEY_UNMATCHED, KEY_UNMATCHED)
{
    mDisplayValue = checkStringArg(L, 1, YesNoContext);
    // The two options are already set by the delegated constructor, hence the fixed count:
    // position 2 gives index 1, "Yes".
    mOptionIndex = indexFromPosition(argOrDefaultInt(L, 2, 1), 2);
    mHelp = argOrDefaultString(L, 3, "");
}

void YesNoMenuItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 YesNoMenuItem::getIntValue() const
{
    return mOptionIndex;
}

std::string YesNoMenuItem::getValueForWritingToLevelFile() const
{
    // Lower case, as setValue expects it. The text from getValue is "Yes", which setValue would
    // read as no.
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
