/*
 * Reads and writes the Sounds, Diagnostics, Updater and Testing sections and adds the help of the
 * Effects section. The functions keep no state and only carry values between a CIniFile and an
 * IniSettings. Apart from SFXSet and UseUpdater, which fall back to fixed texts, the readers offer
 * the current field as the fallback, so the fields should hold their defaults before the first
 * read. Each writer adds the section's help and then sets its keys from the fields.
 */
#include "config/SoundsDiagnosticsSections.h"

#include "core/StringUtils.h"

#include <string>
#include <vector>

namespace Vyn
{

namespace
{
const char *const Sounds = "Sounds";
const char *const Effects = "Effects";
const char *const Diagnostics = "Diagnostics";
const char *const Updater = "Updater";
const char *const Testing = "Testing";

// Diagnostics keys in writing order, with the field each one switches.
struct DiagnosticSwitch
{
    // The INI key, also the name under which DiagnosticsHelp describes the switch.
    const char *key;
    // A pointer to member names the field without tying it to an object, so one constant table
    // serves whichever IniSettings is passed in. It can only point to bool fields.
    bool IniSettings::*field;
};

// Both the reader and the writer loop over this table, so one new row is enough to load and store
// another switch. The matching help line has to be added to DiagnosticsHelp by hand.
const DiagnosticSwitch DiagnosticSwitches[] = {
    {"DumpKeys", &IniSettings::dumpKeys},
    {"LogConnectionProtocol", &IniSettings::logConnectionProtocol},
    {"LogNetConnection", &IniSettings::logNetConnection},
    {"LogEventConnection", &IniSettings::logEventConnection},
    {"LogGhostConnection", &IniSettings::logGhostConnection},
    {"LogNetInterface", &IniSettings::logNetInterface},
    {"LogPlatform", &IniSettings::logPlatform},
    {"LogNetBase", &IniSettings::logNetBase},
    {"LogUDP", &IniSettings::logUDP},
    {"LogFatalError", &IniSettings::logFatalError},
    {"LogError", &IniSettings::logError},
    {"LogWarning", &IniSettings::logWarning},
    {"LogConfigurationError", &IniSettings::logConfigurationError},
    {"LogConnection", &IniSettings::logConnection},
    {"LogLevelLoaded", &IniSettings::logLevelLoaded},
    {"LogLevelError", &IniSettings::logLevelError},
    {"LogLuaObjectLifecycle", &IniSettings::logLuaObjectLifecycle},
    {"LuaLevelGenerator", &IniSettings::luaLevelGenerator},
    {"LuaBotMessage", &IniSettings::luaBotMessage},
    {"ServerFilter", &IniSettings::serverFilter},
};

const std::vector<std::string> SoundsHelp = {
    HelpRuleLine,
    " Sound settings",
    " EffectsVolume - Volume of sound effects from 0 (mute) to 10 (full bore)",
    " MusicVolume - Volume of sound effects from 0 (mute) to 10 (full bore)",
    " VoiceChatVolume - Volume of incoming voice chat messages from 0 (mute) to 10 (full bore)",
    " SFXSet - Select which set of sounds you want: Classic or Modern",
    HelpRuleLine,
};

const std::vector<std::string> EffectsHelp = {HelpRuleLine, " Various visual effects", HelpRuleLine};

// Lists the switches in the same order as DiagnosticSwitches; nothing checks that the two stay in
// step.
const std::vector<std::string> DiagnosticsHelp = {
    HelpRuleLine,
    " Diagnostic entries can be used to enable or disable particular actions for debugging purposes.",
    " You probably can't use any of these settings to enhance your gameplay experience!",
    " DumpKeys - Enable this to dump raw input to the screen (Yes/No)",
    " LogConnectionProtocol - Log ConnectionProtocol events (Yes/No)",
    " LogNetConnection - Log NetConnectionEvents (Yes/No)",
    " LogEventConnection - Log EventConnection events (Yes/No)",
    " LogGhostConnection - Log GhostConnection events (Yes/No)",
    " LogNetInterface - Log NetInterface events (Yes/No)",
    " LogPlatform - Log Platform events (Yes/No)",
    " LogNetBase - Log NetBase events (Yes/No)",
    " LogUDP - Log UDP events (Yes/No)",
    " LogFatalError - Log fatal errors; should be left on (Yes/No)",
    " LogError - Log serious errors; should be left on (Yes/No)",
    " LogWarning - Log less serious errors (Yes/No)",
    " LogConfigurationError - Log problems with configuration (Yes/No)",
    " LogConnection - High level logging connections with remote machines (Yes/No)",
    " LogLevelLoaded - Write a log entry when a level is loaded (Yes/No)",
    " LogLevelError - Log errors and warnings about levels loaded (Yes/No)",
    " LogLuaObjectLifecycle - Creation and destruciton of lua objects (Yes/No)",
    " LuaLevelGenerator - Messages from the LuaLevelGenerator (Yes/No)",
    " LuaBotMessage - Message from a bot (Yes/No)",
    " ServerFilter - For logging messages specific to hosting games (Yes/No)",
    "                (Note: these messages will go to vantrel_server.log regardless of this setting) ",
    HelpRuleLine,
};

const std::vector<std::string> UpdaterHelp = {
    HelpRuleLine,
    " The Updater section contains entries that control how game updates are handled",
    " UseUpdater - Enable or disable process that installs updates (WINDOWS ONLY)",
    HelpRuleLine,
};

// Some entries are made of several adjacent literals that the compiler joins; the comma alone ends
// a help line.
const std::vector<std::string> TestingHelp = {
    HelpRuleLine,
    " These settings are here to enable/disable certain items for testing.  They are by their nature",
    " short lived, and may well be removed in the next version of Vantrel.",
    " BurstGraphics - Select which graphic to use for bursts (1-5)",
    " NeverConnectDirect - Never connect to pingable internet server directly; forces arranged connections "
    "via "
    "master",
    " WallOutlineColor - Color used locally for rendering wall outlines (r,g,b), (values between 0 and 1)",
    " WallFillColor - Color used locally for rendering wall fill (r,g,b), (values between 0 and 1)",
    " ClientPortNumber - Only helps when punching through firewall when using router's port forwarded for "
    "client "
    "port number",
    " DisableScreenSaver - Disable ScreenSaver from having no input from keyboard/mouse, useful when using "
    "joystick",
    HelpRuleLine,
};

// The file holds volumes as whole numbers, by the help text from 0 to 10, while the fields hold
// fractions. With the key missing, the fallback goes through both conversions, so the result is no
// finer than the file's steps. Nothing is limited here; readSoundsSection does that afterwards.
F32 readVolume(const CIniFile &ini, const char *key, F32 fallback)
{
    return tenthsToVolume(ini.getValueI(Sounds, key, volumeToTenths(fallback)));
}

// The fallback is the colour's own text, so a missing key sets the colour from what it already
// was. This relies on toRGBString writing a form that Color::set can parse, as does reading back
// what writeTestingSection stored.
void readColor(const CIniFile &ini, const char *key, Color &color)
{
    color.set(ini.getValue(Testing, key, color.toRGBString()));
}
} // namespace

void readSoundsSection(bool musicDisabledOption, IniSettings &settings, const CIniFile &ini)
{
    // Comes from the caller and not from the file; writeSoundsSection does not store it either, so
    // it has to be passed in again on each load.
    settings.musicDisabled = musicDisabledOption;
    settings.effectsVolume = readVolume(ini, "EffectsVolume", settings.effectsVolume);
    settings.setMusicVolume(readVolume(ini, "MusicVolume", settings.getMusicVolume()));
    settings.voiceChatVolume = readVolume(ini, "VoiceChatVolume", settings.voiceChatVolume);
    // Falls back to "Modern" and not to the current set, so a missing key undoes an earlier
    // choice, unlike the volumes above.
    settings.sfxSet = stringToSfxSet(ini.getValue(Sounds, "SFXSet", "Modern"));

    // Hand-edited numbers can lie outside the scale, such as 15 or -3, so the three volumes are
    // brought into the unit range once all have been read.
    settings.effectsVolume = clampToUnitRange(settings.effectsVolume);
    // Limits the raw volume, which is also the one writeSoundsSection stores.
    settings.setMusicVolume(clampToUnitRange(settings.getRawMusicVolume()));
    settings.voiceChatVolume = clampToUnitRange(settings.voiceChatVolume);
}

void writeSoundsSection(CIniFile &ini, const IniSettings &settings)
{
    addSectionHelp(ini, Sounds, SoundsHelp);
    ini.setValueI(Sounds, "EffectsVolume", volumeToTenths(settings.effectsVolume), true);
    // Stores the raw volume, not the result of getMusicVolume, so the file gets the value that
    // setMusicVolume and the limit on reading work with.
    ini.setValueI(Sounds, "MusicVolume", volumeToTenths(settings.getRawMusicVolume()), true);
    ini.setValueI(Sounds, "VoiceChatVolume", volumeToTenths(settings.voiceChatVolume), true);
    ini.setValue(Sounds, "SFXSet", sfxSetToString(settings.sfxSet), true);
}

// This section has help but no keys here, so there is no reader to go with it and no settings
// argument.
void writeEffectsSection(CIniFile &ini)
{
    addSectionHelp(ini, Effects, EffectsHelp);
}

void readDiagnosticsSection(IniSettings &settings, const CIniFile &ini)
{
    // Member access binds tighter than ".*", so settings.*entry.field means
    // settings.*(entry.field): the row picks the field and settings supplies the object. Passing
    // that same field as the fallback leaves a switch alone when its key is missing.
    for (const DiagnosticSwitch &entry : DiagnosticSwitches)
        settings.*entry.field = ini.getValueYN(Diagnostics, entry.key, settings.*entry.field);
}

void writeDiagnosticsSection(CIniFile &ini, const IniSettings &settings)
{
    addSectionHelp(ini, Diagnostics, DiagnosticsHelp);
    for (const DiagnosticSwitch &entry : DiagnosticSwitches)
        ini.setValueYN(Diagnostics, entry.key, settings.*entry.field, true);
}

void readUpdaterSection(const CIniFile &ini, IniSettings &settings)
{
    // Only the word "no", in any case, turns the updater off. A missing key or any other text
    // leaves it on, so "NO" disables it and "Off" does not. The field's earlier value plays no
    // part.
    settings.useUpdater = lcase(ini.getValue(Updater, "UseUpdater", "Yes")) != "no";
}

void writeUpdaterSection(CIniFile &ini, const IniSettings &settings)
{
    addSectionHelp(ini, Updater, UpdaterHelp);
    ini.setValueYN(Updater, "UseUpdater", settings.useUpdater, true);
}

void readTestingSection(IniSettings &settings, const CIniFile &ini)
{
    settings.neverConnectDirect = ini.getValueYN(Testing, "NeverConnectDirect", settings.neverConnectDirect);
    readColor(ini, "WallFillColor", settings.wallFillColor);
    readColor(ini, "WallOutlineColor", settings.wallOutlineColor);
    settings.oldGoalFlash = ini.getValueYN(Testing, "OldGoalFlash", settings.oldGoalFlash);
    // A port outside 0..65535 keeps its low 16 bits.
    settings.clientPortNumber = U16(ini.getValueI(Testing, "ClientPortNumber", settings.clientPortNumber));
    settings.disableScreenSaver = ini.getValueYN(Testing, "DisableScreenSaver", settings.disableScreenSaver);
}

void writeTestingSection(CIniFile &ini, const IniSettings &settings)
{
    addSectionHelp(ini, Testing, TestingHelp);
    ini.setValueYN(Testing, "NeverConnectDirect", settings.neverConnectDirect, true);
    ini.setValue(Testing, "WallFillColor", settings.wallFillColor.toRGBString(), true);
    ini.setValue(Testing, "WallOutlineColor", settings.wallOutlineColor.toRGBString(), true);
    ini.setValueYN(Testing, "OldGoalFlash", settings.oldGoalFlash, true);
    // The field is already 16 bits wide, so a port that was cut down on reading is stored in its
    // cut form: 70000 in the file turns into 4464 here.
    ini.setValueI(Testing, "ClientPortNumber", settings.clientPortNumber, true);
    ini.setValueYN(Testing, "DisableScreenSaver", settings.disableScreenSaver, true);
}

} // namespace Vyn
