/*
 * Moves the Settings section between the INI file, an IniSettings object and the global line
 * widths. Two kinds of values share the section: typed settings, which are found through the
 * registry and handled in a loop, and plain fields, which are read and written one by one by key.
 * A typed setting therefore needs no line here, while a new plain field needs one in the reader,
 * one in the writer and one in the help. The line widths live in globals, so reading a file
 * changes them for the whole process.
 */
#include "config/SettingsSection.h"

#include <string>
#include <vector>

namespace Vyn
{

namespace
{
const char *const Section = SettingsSectionName;

// Lines drawn outside this range would be invisible or absurd; such a width
// lives only for the run and the file keeps the text it had.
constexpr F32 MinStoredLineWidth = 0.5f;
constexpr F32 MaxStoredLineWidth = 5.0f;

// Builds the help from the registry first, in registration order, as " key - description", and
// then adds the fixed lines for the plain fields. A newly registered setting of this section thus
// gets its help line without a change here.
std::vector<std::string> settingsHelp(const std::vector<AbstractSetting *> &typedSettings)
{
    std::vector<std::string> help = {HelpRuleLine, " Settings entries contain a number of different options"};
    for (const AbstractSetting *setting : typedSettings)
        help.push_back(" " + setting->getIniKey() + " - " + setting->getDescription());
    // Adjacent string literals join into one, so an entry may span several source lines and ends
    // only at its comma. Leaving out a comma would silently merge two help lines.
    const char *const rest[] = {
        " WindowXPos, WindowYPos - Position of window in window mode (will overwritten if you move your "
        "window)",
        " WindowScalingFactor - Used to set size of window.  1.0 = 800x600. Best to let the program manage "
        "this "
        "setting.",
        " LoadoutIndicators - Display indicators showing current weapon?  Yes/No",
        " JoystickLinuxUseOldDeviceSystem - Force SDL to add the older /dev/input/js0 device to the "
        "enumerated "
        "joystick list.  No effect on Windows/Mac systems",
        " AlwaysStartInKeyboardMode - Change to 'Yes' to always start the game in keyboard mode (don't "
        "auto-select "
        "the joystick)",
        " MasterServerAddressList - Comma seperated list of Address of master server, in form: "
        "IP:203.0.113.25:25955,IP:master.vantrel.net:25955 (tries all listed, only connects to one at a "
        "time)",
        " DefaultName - Name that will be used if user hits <enter> on name entry screen without entering "
        "one",
        " Nickname - Specify the nickname to use for autologin, or clear to disable autologin",
        " Password - Password to use for autologin, if your nickname has been reserved in the forums",
        " LastName - Name user entered when game last run (may be overwritten if you enter a different name "
        "on "
        "startup screen)",
        " LastPassword - Password user entered when game last run (may be overwritten if you enter a "
        "different pw on "
        "startup screen)",
        " LastEditorName - Last edited file name",
        " MaxFPS - Maximum FPS the client will run at.  Higher values use more CPU, lower may increase lag "
        "(default = "
        "100)",
        " LineWidth - Width of a \"standard line\" in pixels (default 2); can set with /linewidth in game",
        " Version - Version of game last time it was run.  Don't monkey with this value; nothing good can "
        "come of "
        "it!",
        " QueryServerSortColumn - Index of column to sort by when in the Join Servers menu. (0 is first "
        "col.)  This "
        "value managed by game.",
        " QueryServerSortAscending - 1 for ascending sort, 0 for descending.  This value managed by game.",
        HelpRuleLine,
    };
    help.insert(help.end(), std::begin(rest), std::end(rest));
    return help;
}

// A window position below 1 means "not set".
S32 readWindowCoordinate(const CIniFile &ini, const char *key, S32 current)
{
    // The limit also applies to the current value when the key is missing. For example, -30 and 0
    // both give 0, and 1 is the smallest position kept.
    S32 value = ini.getValueI(Section, key, current);
    return value < 1 ? 0 : value;
}

// Has to run after every change of gDefaultLineWidth, or the other widths stay in proportion to
// the old one. A default of 2 gives 1, 3 and 4.
void setDerivedLineWidths()
{
    gLineWidth1 = gDefaultLineWidth * 0.5f;
    gLineWidth3 = gDefaultLineWidth * 1.5f;
    gLineWidth4 = gDefaultLineWidth * 2.0f;
}
} // namespace

void readSettingsSection(IniSettings &settings, const CIniFile &ini)
{
    // The fallback is the default's text, not the current value, so reading again after a key was
    // removed resets that setting. The default takes the same path through the parser as text from
    // the file.
    for (AbstractSetting *setting : settings.settings.getSettingsInSection(Section))
        setting->setValFromString(
            ini.getValue(Section, setting->getIniKey(), setting->getDefaultValueString()));
    // Copies the mode just parsed, so it must follow the loop. writeSettingsSection stores the
    // typed setting and does not look at this copy; a mode change meant for the file has to be
    // made in the registry.
    settings.displayMode = settings.settings.getVal<DisplayMode>("WindowMode");

    settings.joystickLinuxUseOldDeviceSystem =
        ini.getValueYN(Section, "JoystickLinuxUseOldDeviceSystem", settings.joystickLinuxUseOldDeviceSystem);
    settings.alwaysStartInKeyboardMode =
        ini.getValueYN(Section, "AlwaysStartInKeyboardMode", settings.alwaysStartInKeyboardMode);
    // Only a hand-set key turns the strip off: the section's written keys stay as they were.

    settings.windowXPos = readWindowCoordinate(ini, "WindowXPos", settings.windowXPos);
    settings.windowYPos = readWindowCoordinate(ini, "WindowYPos", settings.windowYPos);
    settings.windowScalingFactor =
        ini.getValueF(Section, "WindowScalingFactor", settings.windowScalingFactor);

    settings.masterServerAddressList =
        ini.getValue(Section, "MasterServerAddressList", settings.masterServerAddressList);
    settings.nickname = ini.getValue(Section, "Nickname", settings.nickname);
    settings.password = ini.getValue(Section, "Password", settings.password);
    settings.defaultName = ini.getValue(Section, "DefaultName", settings.defaultName);
    settings.lastPassword = ini.getValue(Section, "LastPassword", settings.lastPassword);
    settings.lastEditorName = ini.getValue(Section, "LastEditorName", settings.lastEditorName);

    settings.version = ini.getValueI(Section, "Version", settings.version);
    settings.connectionSpeed = ini.getValueI(Section, "ConnectionSpeed", settings.connectionSpeed);

    S32 maxFps = ini.getValueI(Section, "MaxFPS", settings.maxFps);
    // A rate of 0 or below is ignored and the current one stays, so the file cannot set a limit
    // that allows no frames.
    if (maxFps >= 1) settings.maxFps = maxFps;

    settings.queryServerSortColumn =
        ini.getValueI(Section, "QueryServerSortColumn", settings.queryServerSortColumn);
    settings.queryServerSortAscending =
        ini.getValueB(Section, "QueryServerSortAscending", settings.queryServerSortAscending);

    // No range check on reading: a hand-written width of 8 takes effect for this run, though the
    // writer will not store it.
    gDefaultLineWidth = ini.getValueF(Section, "LineWidth", DefaultLineWidthPixels);
    setDerivedLineWidths();
}

void writeSettingsSection(CIniFile &ini, const IniSettings &settings)
{
    std::vector<AbstractSetting *> typedSettings = settings.settings.getSettingsInSection(Section);
    // The help needs the list of typed settings, which is why the list is fetched first; the loop
    // below then uses it again for the values.
    addSectionHelp(ini, Section, settingsHelp(typedSettings));

    for (const AbstractSetting *setting : typedSettings)
        ini.setValue(Section, setting->getIniKey(), setting->getValueString(), true);

    writeWindowPosition(ini, settings.windowXPos, settings.windowYPos);
    ini.setValueF(Section, "WindowScalingFactor", settings.windowScalingFactor, true);
    ini.setValueYN(Section, "JoystickLinuxUseOldDeviceSystem", settings.joystickLinuxUseOldDeviceSystem,
                   true);
    ini.setValueYN(Section, "AlwaysStartInKeyboardMode", settings.alwaysStartInKeyboardMode, true);

    ini.setValue(Section, "MasterServerAddressList", settings.masterServerAddressList, true);
    ini.setValue(Section, "DefaultName", settings.defaultName, true);
    ini.setValue(Section, "Nickname", settings.nickname, true);
    ini.setValue(Section, "Password", settings.password, true);
    ini.setValue(Section, "LastPassword", settings.lastPassword, true);
    ini.setValue(Section, "LastEditorName", settings.lastEditorName, true);

    ini.setValueI(Section, "MaxFPS", settings.maxFps, true);
    ini.setValueI(Section, "ConnectionSpeed", settings.connectionSpeed, true);
    // Stamps the running program's IniVersion instead of settings.version, which keeps the number
    // read from the file. Code that compares the two after loading can so tell that the file came
    // from another version, even once the section has been written.
    ini.setValueI(Section, "Version", IniVersion, true);
    ini.setValueI(Section, "QueryServerSortColumn", settings.queryServerSortColumn, true);
    ini.setValueB(Section, "QueryServerSortAscending", settings.queryServerSortAscending, true);

    // Both ends count as inside: 0.5 and 5.0 are stored, 5.1 is not. Only the default width is
    // written, as the other three are derived from it on reading.
    if (gDefaultLineWidth >= MinStoredLineWidth && gDefaultLineWidth <= MaxStoredLineWidth)
        ini.setValueF(Section, "LineWidth", gDefaultLineWidth, true);
}

// Touches just the two position keys, so a caller can record a moved window without writing the
// rest of the section. Values are stored as given; the limit below 1 is applied on reading.
void writeWindowPosition(CIniFile &ini, S32 x, S32 y)
{
    ini.setValueI(Section, "WindowXPos", x, true);
    ini.setValueI(Section, "WindowYPos", y, true);
}

} // namespace Vyn
