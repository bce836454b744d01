/*
 * Supplies the built-in defaults of the main INI settings and converts between the form kept in
 * the file and the values the program uses. The constructor registers the typed Settings entries;
 * the other fields start from their initializers. The conversion functions keep no state and
 * mostly come in pairs, one for reading and one for writing, so a format change on one side needs
 * the same change on the other.
 */
#include "config/IniSettings.h"

#include "core/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Vyn
{

// With the default of 2 pixels these start at 2, 1, 3 and 4. All are constant expressions, so they
// are set before any dynamic initialization runs.
F32 gDefaultLineWidth = DefaultLineWidthPixels;
F32 gLineWidth1 = DefaultLineWidthPixels * 0.5f;
F32 gLineWidth3 = DefaultLineWidthPixels * 1.5f;
F32 gLineWidth4 = DefaultLineWidthPixels * 2.0f;

namespace
{
// Tried in turn until one answers.
const char *const DefaultMasterServers =
    "master.vantrel.net:25955,master2.vantrel.net:25955,IP:203.0.113.25:25955";

const char *const SettingsSection = "Settings";

// Callers name T explicitly where deduction would go wrong: a string literal would give a char
// array type, and 255 would give int instead of U32.
template <class T>
void registerSetting(SettingRegistry &registry, const char *name, const T &defaultValue,
                     const char *description)
{
    registry.add(std::make_unique<Setting<T>>(name, defaultValue, name, SettingsSection, description));
}

const char *const DefaultPluginTexts[] = {
    "Ctrl+;|draw_arcs.lua|Make curves!",
    "Ctrl+'|draw_stars.lua|Create polygon/star",
};
} // namespace

std::string sfxSetToString(SfxSet set)
{
    return set == SfxClassic ? "Classic" : "Modern";
}

SfxSet stringToSfxSet(const std::string &text)
{
    // Empty or unknown text falls back to Modern.
    return lcase(text) == "classic" ? SfxClassic : SfxModern;
}

IniSettings::IniSettings() : masterServerAddressList(DefaultMasterServers)
{
    registerSetting<std::string>(
        settings, "LastName", "ChumpChange",
        "Name user entered when game last run (may be overwritten if you enter a different "
        "name on startup screen)");
    registerSetting<DisplayMode>(settings, "WindowMode", DISPLAY_MODE_WINDOWED,
                                 "Fullscreen, Fullscreen-Stretch or Window");
    registerSetting<YesNo>(settings, "UseFakeFullscreen", YesNo::Yes,
                           "Faster fullscreen switching; however, may not cover the taskbar");
    registerSetting<RelAbs>(
        settings, "ControlMode", RelAbs::Absolute,
        "Use Relative or Absolute controls (Relative means left is ship's left, Absolute means "
        "left is screen left)");
    registerSetting<YesNo>(settings, "VoiceEcho", YesNo::No,
                           "Play echo when recording a voice message? Yes/No");
    registerSetting<YesNo>(settings, "VerboseHelpMessages", YesNo::Yes,
                           "Display all messages related to loadout management?  Yes/No");
    registerSetting<YesNo>(settings, "ShowInGameHelp", YesNo::Yes,
                           "Show tutorial style messages in-game?  Yes/No");
    registerSetting<std::string>(settings, "JoystickType", "NoJoystick",
                                 "Type of joystick to use if auto-detect doesn't recognize your controller");
    registerSetting<std::string>(
        settings, "HelpItemsAlreadySeenList", "",
        "Tracks which in-game help items have already been seen; let the game manage this");
    registerSetting<TNL::U32>(settings, "EditorGridSize", 255,
                              "Grid size used in the editor, mostly for snapping purposes");
}

IniSettings::~IniSettings() = default;

F32 IniSettings::getMusicVolume() const
{
    // Disabling leaves musicVolume untouched, so getRawMusicVolume still returns the chosen level.
    return musicDisabled ? 0 : musicVolume;
}

F32 IniSettings::getRawMusicVolume() const
{
    return musicVolume;
}

void IniSettings::setMusicVolume(F32 volume)
{
    musicVolume = volume;
}

std::vector<PluginBinding> IniSettings::getDefaultPluginBindings()
{
    std::vector<PluginBinding> bindings;
    for (const char *text : DefaultPluginTexts)
    {
        PluginBinding binding;
        // The result goes unchecked because each built-in text has its three items; a shorter one
        // would add an empty binding.
        parsePluginBinding(text, binding);
        bindings.push_back(binding);
    }
    return bindings;
}

bool parsePluginBinding(const std::string &text, PluginBinding &binding)
{
    constexpr std::size_t MinItems = 3; // key, script, help words
    Words items;
    parseString(trim(text, " "), items, '|');
    if (items.size() < MinItems) return false;
    binding = {items[0], items[1], concatenate(items, 2)};
    return true;
}

std::string pluginBindingToString(const PluginBinding &binding)
{
    return binding.key + "|" + binding.script + "|" + binding.help;
}

F32 clampToUnitRange(F32 value)
{
    if (value < 0) return 0;
    if (value > 1) return 1;
    return value;
}

S32 volumeToTenths(F32 volume)
{
    // Held in range so the rounding cannot overflow whatever a command stored.
    constexpr F32 LargestTenths = 1e8f;
    // Tested before the clamp, which would let NaN through to lround, where the result is
    // unspecified.
    if (std::isnan(volume)) return 0;
    // The limits only prevent overflow and do not enforce 0..10: a volume of 2 gives 20. Halves
    // round away from zero, so 0.75 becomes 7.5, then 8, and reads back as 0.8.
    F32 tenths = std::clamp(volume * 10, -LargestTenths, LargestTenths);
    return S32(std::lround(tenths));
}

F32 tenthsToVolume(S32 tenths)
{
    // The cast comes first because integer division would turn 7 tenths into 0.
    return F32(tenths) / 10;
}

void readYesNoFlags(const std::string &text, bool *flags, S32 count)
{
    // Flags beyond the end of the text become false and surplus letters are ignored: "YNY" with a
    // count of 4 gives true, false, true, false. The array must hold count entries.
    for (S32 i = 0; i < count; i++)
        flags[i] = i < S32(text.size()) && text[i] == 'Y';
}

std::string writeYesNoFlags(const bool *flags, S32 count)
{
    std::string text;
    for (S32 i = 0; i < count; i++)
        text += flags[i] ? 'Y' : 'N';
    return text;
}

} // namespace Vyn
