/*
 * Holds the two overload sets that turn setting values into INI text and back. Setting<T> picks
 * from them by the type of its value, so a new value type needs one overload in each set before
 * the template can be used with it. The parsers write through their reference argument and return
 * no error to the caller.
 */
#include "config/Setting.h"

#include "core/StringUtils.h"

#include <charconv>
#include <limits>

namespace Vyn
{

using TNL::S32;
using TNL::S64;
using TNL::U32;

// ---- Text forms ----

std::string settingToString(const std::string &value)
{
    return value;
}

std::string settingToString(S32 value)
{
    return itos(value);
}

std::string settingToString(U32 value)
{
    return itos(value);
}

std::string settingToString(DisplayMode value)
{
    return displayModeToString(S32(value));
}

std::string settingToString(YesNo value)
{
    return yesNoToString(S32(value));
}

std::string settingToString(RelAbs value)
{
    return relAbsToString(value != RelAbs::Relative);
}

void settingFromString(const std::string &text, std::string &value)
{
    value = text;
}

void settingFromString(const std::string &text, S32 &value)
{
    // Qualified because the std::string argument would otherwise also bring std::stoi into the
    // overload choice.
    value = Vyn::stoi(text);
}

void settingFromString(const std::string &text, U32 &value)
{
    // Read wider than 32 bits and limited, so every value written reads back
    // as itself and "-1" does not wrap to the largest number.
    std::size_t i = 0;
    // std::from_chars skips no white space and accepts no plus sign, so both are stepped over by
    // hand.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        i++;
    if (i < text.size() && text[i] == '+') i++;
    S64 parsed = 0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), parsed);
    // Out of range here means beyond 64 bits, where from_chars leaves parsed untouched, so the
    // sign picks the limit. Smaller numbers are limited below: "-5" gives 0 and "4294967296" gives
    // 4294967295. Text after the digits is ignored, so "12ab" gives 12.
    if (result.ec == std::errc::result_out_of_range)
        parsed = text[i] == '-' ? 0 : S64(std::numeric_limits<U32>::max());
    else if (result.ec != std::errc())
        parsed = 0;
    if (parsed < 0) parsed = 0;
    if (parsed > S64(std::numeric_limits<U32>::max())) parsed = std::numeric_limits<U32>::max();
    value = U32(parsed);
}

void settingFromString(const std::string &text, DisplayMode &value)
{
    std::string word = lcase(text);
    if (word == "fullscreen-stretch")
        value = DISPLAY_MODE_FULL_SCREEN_STRETCHED;
    else if (word == "fullscreen")
        value = DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
    else
        value = DISPLAY_MODE_WINDOWED;
}

void settingFromString(const std::string &text, YesNo &value)
{
    value = lcase(text) == "yes" ? YesNo::Yes : YesNo::No;
}

void settingFromString(const std::string &text, RelAbs &value)
{
    value = lcase(text) == "relative" ? RelAbs::Relative : RelAbs::Absolute;
}

// ---- AbstractSetting ----

AbstractSetting::AbstractSetting(const std::string &name, const std::string &iniKey,
                                 const std::string &iniSection, const std::string &description)
    : mName(name), mIniKey(iniKey), mIniSection(iniSection), mDescription(description)
{
}

// Virtual, since SettingRegistry deletes settings through AbstractSetting pointers.
AbstractSetting::~AbstractSetting() = default;

std::string AbstractSetting::getDescription() const
{
    return mDescription;
}

} // namespace Vyn
