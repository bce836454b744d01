// Menu items that hold a number: the counter (an integer between bounds,
// changed by a step; Shift makes the change a big one) and the two time
// counters, whose value is seconds shown as minutes and seconds; one writes
// minutes to level files, the other seconds. A counter neither clicks nor
// runs a callback: its menu reads the value when it needs it. Main thread
// only.
#pragma once

#include "client/ui/MenuItem.h"

namespace Vyn
{

inline constexpr const char *CounterInstructions =
    "Use [<-] and [->] keys or mouse wheel to change value. Hold [Shift] for bigger change.";

constexpr S32 CounterBigIncrement = 10;            // steps
constexpr S32 TimeCounterBigIncrement = 12;        // steps
constexpr S32 SecondsCounterBigIncrement = 5;      // steps, and what the value snaps to
constexpr S32 SecondsPerMinute = 60;
constexpr S32 TimeCounterLevelFileDecimals = 3;
constexpr S32 TimeCounterRoundingSeconds = 5;      // level-file minutes are read to this

class CounterMenuItem : public ValueMenuItem
{
    VYN_LUA_DECLARE_CLASS(CounterMenuItem);

  public:
    // From Lua: label, value, then optional step, minimum, maximum, units,
    // minimum message and help; the value is held within the bounds.
    explicit CounterMenuItem(lua_State *L);
    // The value is held within the bounds.
    CounterMenuItem(const std::string &label, S32 value, S32 step, S32 minValue, S32 maxValue,
                    const std::string &units, const std::string &minMessage, const std::string &help,
                    InputCode key1 = KEY_UNMATCHED, InputCode key2 = KEY_UNMATCHED);

    using MenuItem::render;
    void initialize() override;
    MenuItemType getItemType() const override;
    void render(S32 x, S32 y, S32 textSize, bool isSelected) override;
    S32 getWidth(S32 textSize) override;
    std::string getUnits() const override;
    std::string getSpecialEditingInstructions() const override;
    S32 getIntValue() const override;
    std::string getValueForWritingToLevelFile() const override;
    std::string getValue() const override;
    void setValue(const std::string &value) override; // a text that is no number reads as 0
    // Held within the bounds; with a minimum above the maximum the minimum wins.
    void setIntValue(S32 value) override;
    // Right Arrow, the left button and wheel up increase; Left Arrow, the
    // right button and wheel down decrease.
    bool handleKey(InputCode code) override;
    void activatedWithShortcutKey() override;
    void push(lua_State *L) override;

    // The minimum's message at the minimum, else the number and the units.
    virtual std::string getDisplayText() const;
    virtual void increment(S32 steps);
    virtual void decrement(S32 steps);
    virtual S32 getBigIncrement() const;
    virtual void snap();

    S32 getMinValue() const { return mMinValue; }
    S32 getMaxValue() const { return mMaxValue; }

  protected:
    S32 mValue = 0;
    S32 mStep;
    S32 mMinValue;
    S32 mMaxValue;
    std::string mUnits;
    std::string mMinMessage;
};

// Seconds from 0, shown as "m:ss mins" from a minute on and "s secs" below;
// level files hold minutes.
class TimeCounterMenuItem : public CounterMenuItem
{
  public:
    TimeCounterMenuItem(const std::string &label, S32 value, S32 maxValue, const std::string &zeroMessage,
                        const std::string &help, S32 step, InputCode key1 = KEY_UNMATCHED,
                        InputCode key2 = KEY_UNMATCHED);

    MenuItemType getItemType() const override;
    std::string getUnits() const override;
    // Minutes with at most three decimals, without trailing zeros.
    std::string getValueForWritingToLevelFile() const override;
    // Minutes, rounded to a multiple of 5 seconds; not held within the bounds.
    void setValue(const std::string &value) override;
    std::string getDisplayText() const override;
    S32 getBigIncrement() const override;
};

// A time counter of single seconds whose big changes snap to multiples of
// 5; level files hold seconds.
class TimeCounterMenuItemSeconds : public TimeCounterMenuItem
{
  public:
    TimeCounterMenuItemSeconds(const std::string &label, S32 value, S32 maxValue, const std::string &zeroMessage,
                               const std::string &help, InputCode key1 = KEY_UNMATCHED,
                               InputCode key2 = KEY_UNMATCHED);

    std::string getValueForWritingToLevelFile() const override;
    void setValue(const std::string &value) override; // not held within the bounds
    S32 getBigIncrement() const override;
    void snap() override;
};

} // namespace Vyn
