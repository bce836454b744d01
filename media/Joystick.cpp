/*
 * Turns the controller presets file and the list of attached controllers into one active preset,
 * through which raw button numbers become the program's button numbers. One process-wide state,
 * reached through joystick(), holds the preset list, the active index, the detected names and the
 * open SDL handle. readJoystickPresets fills the list and startJoystickSubsystem the names;
 * openSelectedJoystick then opens the device and matches its name against the presets, so it
 * relies on both having run. The generic preset ends the list after each load and serves as the
 * fallback.
 */
#include "media/Joystick.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/IniFile.h"
#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "core/FileUtils.h"
#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

#include <SDL.h>

#include <cstdlib>
#include <map>

namespace Vyn
{

namespace
{

constexpr const char *ButtonKeyPrefix = "Button";
constexpr size_t ButtonKeyPrefixLength = 6;
constexpr const char *ButtonNotFoundError = "Joystick preset button not found: ";

// Preset keys by JoystickButton.
constexpr const char *ButtonKeys[JoystickButtonCount] = {
    "Button1",     "Button2",    "Button3",      "Button4",        "Button5",        "Button6",
    "Button7",     "Button8",    "Button9",      "Button10",       "Button11",       "Button12",
    "ButtonStart", "ButtonBack", "ButtonDPadUp", "ButtonDPadDown", "ButtonDPadLeft", "ButtonDPadRight",
};

// In the order of JoystickButtonShape: findShape casts the index of the matching name straight to
// the enum, so a name added or moved here needs the same change there.
constexpr const char *ShapeNames[ButtonShapeCount] = {
    "Round", "Rect", "SmallRect", "RoundedRect", "SmallRoundedRect", "HorizEllipse", "RightTriangle",
};

// Index 0 (no symbol) has no name.
constexpr const char *SymbolNames[ButtonSymbolCount] = {
    "", "PSCIRCLE", "PSCROSS", "PSSQUARE", "PSTRIANGLE", "SMALLRIGHTTRIANGLE", "SMALLLEFTTRIANGLE",
};

struct NamedColor
{
    const char *name; // compared lower-cased
    Color color;
};

// Names must be in lower case, because findColor lowers the text from the file and not the entry:
// "PaleRed" becomes "palered" and matches.
constexpr NamedColor ColorNames[] = {
    {"white", Colors::white},
    {"green", Colors::green},
    {"blue", Colors::blue},
    {"yellow", Colors::yellow},
    {"cyan", Colors::cyan},
    {"magenta", Colors::magenta},
    {"black", Color(0.0f, 0.0f, 0.0f)},
    {"red", Colors::red},
    {"palered", Colors::paleRed},
    {"paleblue", Colors::paleBlue},
    {"palepurple", Colors::palePurple},
    {"palegreen", Colors::paleGreen},
};

// Raw buttons of the generic preset: Button1 to Button8, then Back and Start.
constexpr S32 GenericNumberedButtons = 8;
constexpr S32 GenericBackRaw = 9;
constexpr S32 GenericStartRaw = 10;
constexpr S32 GenericShootAxisLeftRight = 2;
constexpr S32 GenericShootAxisUpDown = 3;

JoystickPreset makeEmptyPreset()
{
    JoystickPreset preset;
    // Each record gets its own number here, because the default is JoystickButton1 and
    // remapJoystickButton returns this field; without the loop, a press of any generic button
    // would be reported as JoystickButton1.
    for (S32 i = 0; i < JoystickButtonCount; i++)
        preset.buttons[i].button = JoystickButton(i);
    return preset;
}

void setGenericButton(JoystickPreset &preset, S32 button, S32 raw, const std::string &label)
{
    preset.buttons[button].rawButton = raw;
    preset.buttons[button].label = label;
}

JoystickPreset makeGenericPreset()
{
    JoystickPreset preset = makeEmptyPreset();
    preset.identifier = GenericJoystickIdentifier;
    preset.name = "Generic Joystick";
    preset.moveAxisLeftRight = 0;
    preset.moveAxisUpDown = 1;
    preset.shootAxisLeftRight = GenericShootAxisLeftRight;
    preset.shootAxisUpDown = GenericShootAxisUpDown;
    for (S32 raw = 0; raw < GenericNumberedButtons; raw++)
        setGenericButton(preset, JoystickButton1 + raw, raw, itos(raw + 1));
    setGenericButton(preset, JoystickButtonBack, GenericBackRaw, "9");
    setGenericButton(preset, JoystickButtonStart, GenericStartRaw, "10");
    return preset;
}

// The list begins with the generic preset, so getActivePreset works even before
// readJoystickPresets has run. The SDL handle is a plain pointer that no destructor closes;
// closeOpenJoystick does that.
struct JoystickState
{
    std::vector<JoystickPreset> presets{makeGenericPreset()};
    S32 activePreset = 0;
    std::vector<std::string> detectedNames;
    SDL_Joystick *openJoystick = nullptr;
};

JoystickState &joystick()
{
    static JoystickState state;
    return state;
}

S32 findButtonByKey(const std::string &key)
{
    for (S32 i = 0; i < JoystickButtonCount; i++)
        if (key == ButtonKeys[i]) return i;
    return NoJoystickButton;
}

Color findColor(const std::string &text)
{
    const std::string name = lcase(text);
    for (const NamedColor &entry : ColorNames)
        if (name == entry.name) return entry.color;
    return Colors::white;
}

JoystickButtonShape findShape(const std::string &text)
{
    for (S32 i = 0; i < ButtonShapeCount; i++)
        if (text == ShapeNames[i]) return JoystickButtonShape(i);
    return ButtonShapeRound;
}

// A number the controller cannot have, or none at all, leaves the button absent.
S32 readRawButton(const std::string &text)
{
    if (text.empty()) return NoRawJoystickButton;
    const S32 raw = Vyn::stoi(text);
    // Both ends count: 0 and 253 are kept, while -1 and 254 give NoRawJoystickButton, which
    // isPresent reads as absent.
    return raw >= 0 && raw <= MaxRawJoystickButton ? raw : NoRawJoystickButton;
}

std::string findEntry(const std::map<std::string, std::string> &entries, const char *key)
{
    const auto found = entries.find(key);
    return found == entries.end() ? std::string() : found->second;
}

// Expects a description such as "Label:PSCROSS;Color:Blue;Shape:Round;Raw:0". Each missing entry
// falls back on its own, so a button without Raw keeps its label and shape but counts as absent.
// The symbol has no entry: the label selects it.
JoystickButtonInfo readButton(S32 button, const std::string &description)
{
    std::map<std::string, std::string> entries;
    parseKeyValueList(description, entries, ";", ":");
    JoystickButtonInfo info;
    info.button = JoystickButton(button);
    info.label = findEntry(entries, "Label");
    info.color = findColor(findEntry(entries, "Color"));
    info.shape = findShape(findEntry(entries, "Shape"));
    info.symbol = Joystick::stringToButtonSymbol(info.label);
    info.rawButton = readRawButton(findEntry(entries, "Raw"));
    return info;
}

void reportUnknownButton(GameSettings *settings, const std::string &key)
{
    const std::string error = ButtonNotFoundError + key;
    if (settings) settings->addConfigurationError(error);
    logTyped(LogConfigurationError, "%s", escapeControlBytes(error).c_str());
}

void readButtons(GameSettings *settings, const CIniFile &ini, S32 section, JoystickPreset &preset)
{
    std::vector<std::string> keys;
    ini.getAllKeys(section, keys);
    for (const std::string &key : keys)
    {
        // Keys without the prefix, such as "Name", are left to readPreset and passed over
        // silently; a key like "Button13" gets through and is then reported as unknown.
        if (key.compare(0, ButtonKeyPrefixLength, ButtonKeyPrefix) != 0) continue;
        const S32 button = findButtonByKey(key);
        if (button == NoJoystickButton)
            reportUnknownButton(settings, key);
        else
            preset.buttons[button] = readButton(button, ini.getValue(section, key));
    }
}

S32 readAxis(const CIniFile &ini, S32 section, const char *key)
{
    return Vyn::stoi(ini.getValue(section, key));
}

JoystickPreset readPreset(GameSettings *settings, const CIniFile &ini, S32 section)
{
    JoystickPreset preset = makeEmptyPreset();
    preset.identifier = ini.getSectionName(section);
    preset.name = ini.getValue(section, "Name");
    preset.searchString = ini.getValue(section, "SearchString");
    preset.searchStringIsSubstring = ini.getValueYN(section, "SearchStringIsSubstring");
    preset.moveAxisLeftRight = readAxis(ini, section, "MoveAxisLeftRight");
    preset.moveAxisUpDown = readAxis(ini, section, "MoveAxisUpDown");
    preset.shootAxisLeftRight = readAxis(ini, section, "ShootAxisLeftRight");
    preset.shootAxisUpDown = readAxis(ini, section, "ShootAxisUpDown");
    readButtons(settings, ini, section, preset);
    return preset;
}

const char *getSdlJoystickName(S32 index)
{
    const char *name = SDL_JoystickNameForIndex(index);
    return name ? name : "";
}

void closeOpenJoystick()
{
    JoystickState &state = joystick();
    if (state.openJoystick) SDL_JoystickClose(state.openJoystick);
    state.openJoystick = nullptr;
}

// The selected controller's name; false when the selection names none.
bool getSelectedName(std::string &name)
{
    const std::vector<std::string> &names = joystick().detectedNames;
    const S32 index = InputCodeManager::getSelectedJoystickIndex();
    // The index is kept apart from the names, in InputCodeManager, so it may not fit them: index 1
    // is refused when the last detection found a single controller.
    if (index < 0 || size_t(index) >= names.size()) return false;
    name = names[size_t(index)];
    return true;
}

} // namespace

void readJoystickPresets(GameSettings *settings)
{
    CIniFile &ini = gJoystickPresetsIni;
    ini.setPath(joinPath(GameSettings::getFolderManager()->getIniDir(), JoystickPresetsIniFile));
    ini.clear();
    ini.readFile();

    JoystickState &state = joystick();
    state.presets.clear();
    for (S32 section = 0; section < ini.getSectionCount(); section++)
        state.presets.push_back(readPreset(settings, ini, section));
    // The generic preset must go in last, since findPresetIndexByIdentifier returns the last index
    // when nothing matches. With three sections in the file it gets index 3. The active index
    // moves there because the old one may lie past the end of the new list.
    state.presets.push_back(makeGenericPreset());
    state.activePreset = S32(state.presets.size()) - 1;
}

bool Joystick::startJoystickSubsystem()
{
    JoystickState &state = joystick();
    state.detectedNames.clear();
    setenv(JoystickBackgroundEventsVariable, "1", 0); // a value already set stays

    // SDL counts each start of a subsystem, so it is started here only when not running; the one
    // quit in shutdownJoystick then balances it.
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
    {
        logAnyType("Unable to initialize the joystick subsystem");
        return false;
    }
    const S32 count = SDL_NumJoysticks();
    if (count <= 0) return false;

    logAnyType("%d joystick(s) detected:", count);
    for (S32 i = 0; i < count; i++)
    {
        const std::string name = getSdlJoystickName(i);
        logAnyType("%d.) Autodetect string = \"%s\"", i + 1, escapeControlBytes(name).c_str());
        // Names are added in device order, unnamed controllers included, so that the selected
        // index means the same device here and in SDL_JoystickOpen.
        state.detectedNames.push_back(name);
    }
    return true;
}

bool Joystick::openSelectedJoystick(GameSettings *settings, bool fromOptionsMenu)
{
    if (SDL_NumJoysticks() <= 0) return false;
    InputCodeManager &codes = settings->getInputCodeManager();
    // Returns before anything is closed, so a controller opened earlier stays open. At startup
    // keyboard mode alone is not enough: without alwaysStartInKeyboardMode the controller is
    // opened and the input mode is chosen again below.
    if (codes.getInputMode() == INPUT_MODE_KEYBOARD &&
        (fromOptionsMenu || settings->getIniSettings().alwaysStartInKeyboardMode))
        return true;

    SDL_JoystickEventState(SDL_ENABLE);
    closeOpenJoystick(); // opening again from the menu replaces the controller
    const S32 index = InputCodeManager::getSelectedJoystickIndex();
    SDL_Joystick *opened = SDL_JoystickOpen(index);
    if (!opened)
    {
        logAnyType("Error opening joystick %d [%s]", index + 1,
                   escapeControlBytes(getSdlJoystickName(index)).c_str());
        return false;
    }
    joystick().openJoystick = opened;
    const char *name = SDL_JoystickName(opened);
    logAnyType("Using joystick %d - %s", index + 1, escapeControlBytes(name ? name : "").c_str());

    const std::string identifier = autodetectJoystick(settings);
    // From the options menu the active preset and the input mode stay as they are; otherwise the
    // detected preset is applied at once. Nothing is found when the selected index has no detected
    // name, for instance if startJoystickSubsystem has not run, and input then goes to the
    // keyboard.
    if (!fromOptionsMenu)
    {
        const bool found = identifier != NoJoystickIdentifier;
        if (found)
        {
            settings->getIniSettings().settings.setVal<std::string>("JoystickType", identifier);
            setSelectedPresetIndex(findPresetIndexByIdentifier(identifier));
        }
        codes.setInputMode(found ? INPUT_MODE_JOYSTICK : INPUT_MODE_KEYBOARD);
    }
    return true;
}

std::string Joystick::autodetectJoystick(GameSettings *settings)
{
    std::string name;
    if (!getSelectedName(name)) return NoJoystickIdentifier;

    const std::vector<JoystickPreset> &presets = joystick().presets;
    // Exact names are tried through the entire list first, so a substring preset earlier in the
    // file cannot take a controller that a later preset names in full. This pass respects case.
    for (const JoystickPreset &preset : presets)
        if (!preset.searchStringIsSubstring && preset.searchString == name) return preset.identifier;

    const std::string lowerName = lcase(name);
    // The first hit in list order wins, so a narrow search string has to come before a broad one:
    // with "pad" ahead of "gamepad", a "USB Gamepad" gets the preset of "pad". An empty search
    // string is found in each name.
    for (const JoystickPreset &preset : presets)
        if (preset.searchStringIsSubstring && lowerName.find(lcase(preset.searchString)) != std::string::npos)
            return preset.identifier;

    const std::string stored = settings->getIniSettings().settings.getStrVal("JoystickType");
    for (const JoystickPreset &preset : presets)
        if (preset.identifier == stored) return stored;

    return GenericJoystickIdentifier;
}

void Joystick::shutdownJoystick()
{
    // The handle goes first, while the subsystem it belongs to is still running.
    closeOpenJoystick();
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void Joystick::getPresetNames(std::vector<std::string> &names)
{
    for (const JoystickPreset &preset : joystick().presets)
        names.push_back(preset.name);
}

void Joystick::setSelectedPresetIndex(S32 index)
{
    JoystickState &state = joystick();
    if (index >= 0 && size_t(index) < state.presets.size()) state.activePreset = index;
}

S32 Joystick::getSelectedPresetIndex()
{
    return joystick().activePreset;
}

S32 Joystick::findPresetIndexByIdentifier(const std::string &identifier)
{
    const std::vector<JoystickPreset> &presets = joystick().presets;
    for (size_t i = 0; i < presets.size(); i++)
        if (presets[i].identifier == identifier) return S32(i);
    return S32(presets.size()) - 1;
}

S32 Joystick::remapJoystickButton(S32 rawButton)
{
    // The first record in button order wins when two share a raw number: if "Button3" and
    // "ButtonStart" both have Raw 7, the result is JoystickButton1 + 2. The isPresent test keeps a
    // raw value of 254 from matching absent buttons.
    for (const JoystickButtonInfo &info : getActivePreset().buttons)
        if (info.isPresent() && info.rawButton == rawButton) return info.button;
    return NoJoystickButton;
}

JoystickButtonSymbol Joystick::stringToButtonSymbol(const std::string &label)
{
    for (S32 i = 1; i < ButtonSymbolCount; i++)
        if (label == SymbolNames[i]) return JoystickButtonSymbol(i);
    return ButtonSymbolNone;
}

bool Joystick::isButtonMapped(S32 presetIndex, S32 button)
{
    const std::vector<JoystickPreset> &presets = joystick().presets;
    if (presetIndex < 0 || size_t(presetIndex) >= presets.size()) return false;
    if (button < 0 || button >= JoystickButtonCount) return false;
    return presets[size_t(presetIndex)].buttons[button].isPresent();
}

const std::vector<JoystickPreset> &Joystick::getPresets()
{
    return joystick().presets;
}

const JoystickPreset &Joystick::getActivePreset()
{
    const JoystickState &state = joystick();
    // Needs no range check: setSelectedPresetIndex refuses indices outside the list, and
    // readJoystickPresets resets the index together with the list.
    return state.presets[size_t(state.activePreset)];
}

const std::vector<std::string> &Joystick::getDetectedNames()
{
    return joystick().detectedNames;
}

} // namespace Vyn
