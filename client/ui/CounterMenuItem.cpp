/*
 * Keeps an integer that keys change in steps, and turns it into text for the menu and for level
 * files. A key press goes through handleKey to increment or decrement, which work out the new
 * value and pass it to setIntValue, where the bounds are applied. Drawing and measuring both use
 * getDisplayText, so an override of it changes both together. The time counters store seconds and
 * replace the text conversions, while stepping stays in the base class.
 */
#include "client/ui/CounterMenuItem.h"

#include "config/InputCodeManager.h"
#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace Vyn
{

namespace
{
// Converting an F64 outside the range of S32 is undefined in C++, so the range is tested before
// the cast.
S32 clampToS32(F64 value)
{
    if (!(value == value)) return 0; // NaN
    if (value >= F64(INT_MAX)) return INT_MAX;
    if (value <= F64(INT_MIN)) return INT_MIN;
    return S32(value);
}

// A decimal integer, or 0 for text that is none; held to the range of S32.
S32 readInteger(const std::string &text)
{
    // Parsing stops at the first character that is no digit, so "12 secs" reads as 12. The wider
    // type lets a value beyond S32 be seen and held before it is narrowed.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : S32(value);
}
} // namespace

// ---- CounterMenuItem ----

namespace
{
constexpr const char *CounterContext = "CounterMenuItem constructor";
// The log type the usage line of a failed construction goes under.
constexpr U32 LuaUsageLogType = 1u << 23;
} // namespace

const char *const CounterMenuItem::luaClassName = "CounterMenuItem";
const LuaMethod<CounterMenuItem> CounterMenuItem::luaMethods[] = {{nullptr, nullptr}};
const LuaFunctionProfile CounterMenuItem::luaArgs[] = {{nullptr, {{{Arg::End}}, 0}}};
VYN_LUA_SUBCLASS(CounterMenuItem, MenuItem);

// Delegates first, so the item is complete with default bounds before Lua's arguments are read. As
// the delegated constructor has then finished, an exception from the body still runs the
// destructor.
CounterMenuItem::CounterMenuItem(lua_State *L) : CounterMenuItem("", 0, 1, 0, 100, "", "", "", KEY_NONE, KEY_NONE)
{
    try
    {
        mDisplayValue = checkStringArg(L, 1, CounterContext);
        const S32 value = getCheckedInt(L, 2, CounterContext);
        mStep = argOrDefaultInt(L, 3, 1);
        mMinValue = argOrDefaultInt(L, 4, 0);
        mMaxValue = argOrDefaultInt(L, 5, 100);
        mUnits = argOrDefaultString(L, 6, "");
        mMinMessage = argOrDefaultString(L, 7, "");
        mHelp = argOrDefaultString(L, 8, "");
        // Set last, because the bounds must be in place: with a maximum of 200 from Lua, a value
        // of 150 set earlier would be cut to the default 100.
        setIntValue(value);
    }
    catch (const LuaException &)
    {
        TNL::logTyped(TNL::LogError, "Error constructing CounterMenuItem -- please see documentation");
        TNL::logTyped(LuaUsageLogType,
                      "Usage: CounterMenuItem(<display val (str)> [step (i)] [min val (i)] [max val (i)] "
                      "[units (str)] [min msg (str)] [help (str)] <value (int))");
        // Passes the error on after logging, so the caller never receives a half-configured item.
        throw;
    }
}

void CounterMenuItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

CounterMenuItem::CounterMenuItem(const std::string &label, S32 value, S32 step, S32 minValue, S32 maxValue,
                                 const std::string &units, const std::string &minMessage, const std::string &help,
                                 InputCode key1, InputCode key2)
    : ValueMenuItem(label, nullptr, help, key1, key2), mStep(step), mMinValue(minValue), mMaxValue(maxValue),
      mUnits(units), mMinMessage(minMessage)
{
    CounterMenuItem::initialize();
    setFields(-1, label, nullptr, help, key1, key2);
    // Needs mMinValue and mMaxValue, which the initializer list has set by now.
    setIntValue(value);
}

void CounterMenuItem::initialize()
{
    ValueMenuItem::initialize();
    mEnterAdvancesItem = true;
}

MenuItemType CounterMenuItem::getItemType() const
{
    return MenuItemTypeCounter;
}

void CounterMenuItem::render(S32 x, S32 y, S32 textSize, bool isSelected)
{
    renderPair(x, y, textSize, isSelected, getDisplayText());
}

S32 CounterMenuItem::getWidth(S32 textSize)
{
    return getPairWidth(textSize, getDisplayText());
}

std::string CounterMenuItem::getUnits() const
{
    return mUnits;
}

std::string CounterMenuItem::getSpecialEditingInstructions() const
{
    return CounterInstructions;
}

S32 CounterMenuItem::getIntValue() const
{
    return mValue;
}

std::string CounterMenuItem::getValueForWritingToLevelFile() const
{
    return std::to_string(mValue);
}

// The time counters don't override this, so they too give plain seconds here, whatever unit their
// level files use.
std::string CounterMenuItem::getValue() const
{
    return std::to_string(mValue);
}

void CounterMenuItem::setValue(const std::string &value)
{
    setIntValue(readInteger(value));
}

void CounterMenuItem::setIntValue(S32 value)
{
    // The minimum is applied second and so has the last word: with minimum 10 and maximum 5, a
    // value of 7 becomes 5, then 10.
    if (value > mMaxValue) value = mMaxValue;
    if (value < mMinValue) value = mMinValue;
    mValue = value;
}

bool CounterMenuItem::handleKey(InputCode code)
{
    const bool up = code == KEY_RIGHT || code == MOUSE_LEFT || code == MOUSE_WHEEL_UP;
    const bool down = code == KEY_LEFT || code == MOUSE_RIGHT || code == MOUSE_WHEEL_DOWN;
    if (!up && !down) return false;

    const bool big = InputCodeManager::checkModifier(KEY_SHIFT);
    // Counts steps, not units: with a step of 5, Shift moves this counter by 10 * 5 = 50.
    const S32 steps = big ? getBigIncrement() : 1;
    if (up)
        increment(steps);
    else
        decrement(steps);
    // Runs after the bounds have been applied, so an override of snap that writes mValue must
    // itself stay within them.
    if (big) snap();
    return true;
}

// Empty, so a shortcut key leaves the number unchanged.
void CounterMenuItem::activatedWithShortcutKey() {}

std::string CounterMenuItem::getDisplayText() const
{
    if (mValue == mMinValue && !mMinMessage.empty()) return mMinMessage;
    return std::to_string(mValue) + " " + getUnits();
}

void CounterMenuItem::increment(S32 steps)
{
    // Worked out in F64 because the S32 sum could overflow: 2147483640 plus 10 is first held to
    // INT_MAX, then to mMaxValue.
    setIntValue(clampToS32(F64(mValue) + F64(steps) * F64(mStep)));
}

void CounterMenuItem::decrement(S32 steps)
{
    setIntValue(clampToS32(F64(mValue) - F64(steps) * F64(mStep)));
}

S32 CounterMenuItem::getBigIncrement() const
{
    return CounterBigIncrement;
}

void CounterMenuItem::snap() {}

// ---- TimeCounterMenuItem ----

TimeCounterMenuItem::TimeCounterMenuItem(const std::string &label, S32 value, S32 maxValue,
                                         const std::string &zeroMessage, const std::string &help, S32 step,
                                         InputCode key1, InputCode key2)
    : CounterMenuItem(label, value, step, 0, maxValue, "", zeroMessage, help, key1, key2)
{
}

MenuItemType TimeCounterMenuItem::getItemType() const
{
    return MenuItemTypeTimeCounter;
}

std::string TimeCounterMenuItem::getUnits() const
{
    return mValue >= SecondsPerMinute ? "mins" : "secs";
}

std::string TimeCounterMenuItem::getValueForWritingToLevelFile() const
{
    // 90 seconds are written as 1.5, and 100 seconds as 1.667.
    return ftos(F32(F64(mValue) / SecondsPerMinute), TimeCounterLevelFileDecimals);
}

void TimeCounterMenuItem::setValue(const std::string &value)
{
    const F64 minutes = std::strtod(value.c_str(), nullptr);
    // Adding half of 5 before truncating rounds to the nearest multiple. This recovers what three
    // decimals lost: 1.667 minutes are 100.02 seconds, 102.52 / 5 truncates to 20, and 20 * 5
    // gives 100 again.
    const F64 rounded = std::trunc((minutes * SecondsPerMinute + TimeCounterRoundingSeconds / 2.0) /
                                   TimeCounterRoundingSeconds);
    // Stored without setIntValue, so a value above the maximum stays until a key changes it: 900
    // with a maximum of 600 drops to 600 at the next step down.
    mValue = clampToS32(rounded * TimeCounterRoundingSeconds);
}

std::string TimeCounterMenuItem::getDisplayText() const
{
    if (mValue == mMinValue && !mMinMessage.empty()) return mMinMessage;
    if (mValue < SecondsPerMinute) return std::to_string(mValue) + " " + getUnits();
    // The seconds are padded to two digits, so 605 shows as 10:05 and not 10:5.
    const S32 seconds = mValue % SecondsPerMinute;
    return std::to_string(mValue / SecondsPerMinute) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds) +
           " " + getUnits();
}

S32 TimeCounterMenuItem::getBigIncrement() const
{
    // With a step of 5 seconds, 12 steps make a full minute.
    return TimeCounterBigIncrement;
}

// ---- TimeCounterMenuItemSeconds ----

TimeCounterMenuItemSeconds::TimeCounterMenuItemSeconds(const std::string &label, S32 value, S32 maxValue,
                                                       const std::string &zeroMessage, const std::string &help,
                                                       InputCode key1, InputCode key2)
    : TimeCounterMenuItem(label, value, maxValue, zeroMessage, help, 1, key1, key2)
{
}

std::string TimeCounterMenuItemSeconds::getValueForWritingToLevelFile() const
{
    // Must keep the same unit as setValue below, which reads whole seconds: 90 is written as 90,
    // not 1.5.
    return std::to_string(mValue);
}

void TimeCounterMenuItemSeconds::setValue(const std::string &value)
{
    mValue = readInteger(value);
}

S32 TimeCounterMenuItemSeconds::getBigIncrement() const
{
    return SecondsCounterBigIncrement;
}

void TimeCounterMenuItemSeconds::snap()
{
    // Integer division drops the remainder: 7 goes up to 12 and lands on 10. As handleKey has just
    // held the value at 0 or more, rounding down cannot take it below the minimum.
    mValue = mValue / SecondsCounterBigIncrement * SecondsCounterBigIncrement;
}

} // namespace Vyn
