// Every value of the main INI file that is not kept in an object of its own
// (key bindings, quick chat, ban list, skip list, loadout presets and saved
// passwords live elsewhere), each with its built-in default. The section
// readers fill the fields, the writers store them back, and the rest of the
// program reads and changes them directly. Main thread only.
#pragma once

#include "config/SettingRegistry.h"
#include "core/Color.h"
#include "core/DisplayMode.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>
#include <vector>

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::U16;

// The build number written into every INI file (Settings, Version); files
// from older builds have their help comments refreshed.
constexpr S32 IniVersion = 6819;

enum SfxSet : S32
{
    SfxClassic = 0,
    SfxModern = 1,
};
std::string sfxSetToString(SfxSet set);         // "Classic" for 0, "Modern" otherwise
SfxSet stringToSfxSet(const std::string &text); // classic only for "classic" in any case

// One editor plugin key binding (EditorPlugins section).
struct PluginBinding
{
    std::string key;    // a key combination in input-code names, e.g. "Ctrl+;"
    std::string script; // file name in the plugins folder
    std::string help;

    bool operator==(const PluginBinding &) const = default;
};

// "key|script|help words..." (help items after the second joined by single
// spaces). False, leaving binding alone, when the text has fewer than three items.
bool parsePluginBinding(const std::string &text, PluginBinding &binding);
std::string pluginBindingToString(const PluginBinding &binding);

// Widths in pixels of the lines the renderer draws. gDefaultLineWidth comes
// from the Settings section (default 2); reading that section sets the others
// to 0.5, 1.5 and 2 times it.
extern F32 gDefaultLineWidth;
extern F32 gLineWidth1;
extern F32 gLineWidth3;
extern F32 gLineWidth4;
constexpr F32 DefaultLineWidthPixels = 2;

// Robots a server runs at most; MinBalancedPlayers asks for no more players.
constexpr TNL::S32 MaxRobotCount = 255;

struct IniSettings
{
    IniSettings();
    virtual ~IniSettings();
    IniSettings(const IniSettings &) = delete;
    IniSettings &operator=(const IniSettings &) = delete;

    // 0 while music is disabled for this run, else musicVolume.
    F32 getMusicVolume() const;
    F32 getRawMusicVolume() const;
    void setMusicVolume(F32 volume); // stored unchanged

    // The two plugin bindings used when the EditorPlugins section has none.
    static std::vector<PluginBinding> getDefaultPluginBindings();

    F32 musicVolume = 1;                            // 0..1; the file holds tenths
    SettingRegistry settings;                       // the ten typed Settings entries
    DisplayMode displayMode = DISPLAY_MODE_UNKNOWN; // copied from WindowMode when Settings is read
    // The mode in force before the current change of "WindowMode"; never
    // stored. Start-up sets it to unknown before the first display mode.
    DisplayMode oldDisplayMode = DISPLAY_MODE_UNKNOWN;
    bool joystickLinuxUseOldDeviceSystem = false;
    bool alwaysStartInKeyboardMode = false;

    F32 effectsVolume = 1;
    F32 voiceChatVolume = 1;
    F32 alertsVolume = 1;
    SfxSet sfxSet = SfxModern;

    bool dumpKeys = false;
    bool allowGetMap = false;
    bool allowDataConnections = false;
    S32 maxDedicatedFps = 100;
    S32 maxFps = 100;

    std::string masterServerAddressList;
    std::string nickname;
    std::string password;
    std::string defaultName = "ChumpChange";
    std::string lastPassword;
    std::string lastEditorName;

    std::string serverName = "Vantrel host";
    std::string serverAddress;
    std::string serverDescription;
    std::string serverPassword;
    std::string ownerPassword;
    std::string adminPassword;
    std::string levelChangePassword;
    std::string levelDir;

    S32 maxPlayers = 127;
    std::string maxPlayersText; // as the file had it ("" when absent): the reader takes "1.5" as 1
    S32 maxBots = 10;
    bool botsBalanceTeams = false;
    S32 minBalancedPlayers = 6; // at most MaxRobotCount, as read
    bool botsAlwaysBalanceTeams = false;
    bool enableServerVoiceChat = true;
    bool allowTeamChanging = true;
    S32 connectionSpeed = 0;

    bool randomLevels = false;
    bool skipUploads = false;
    bool allowMapUpload = false;
    bool allowAdminMapUpload = true;
    bool allowLevelgenUpload = true;

    bool voteEnable = false;
    S32 voteLength = 12; // seconds; 0 disables voting
    S32 voteLengthToChangeTeam = 10;
    S32 voteRetryLength = 30;
    S32 voteYesStrength = 3;
    S32 voteNoStrength = -3;
    S32 voteNothingStrength = -1;

    bool useUpdater = true;
    S32 queryServerSortColumn = 0;
    bool queryServerSortAscending = true;

    std::vector<PluginBinding> pluginBindings;

    S32 windowXPos = 0; // 0: not set
    S32 windowYPos = 0;
    F32 windowScalingFactor = 1; // 1 = 800 by 600

    bool musicDisabled = false; // the nomusic option, taken when Sounds is read
    bool neverConnectDirect = false;
    Color wallFillColor = Color(0, 0, 0.15f);
    Color wallOutlineColor = Color(0, 0, 1);
    U16 clientPortNumber = 0; // 0: any
    bool disableScreenSaver = true;

    // Diagnostics: log-type switches.
    bool logConnectionProtocol = false;
    bool logNetConnection = false;
    bool logEventConnection = false;
    bool logGhostConnection = false;
    bool logNetInterface = false;
    bool logPlatform = false;
    bool logNetBase = false;
    bool logUDP = false;
    bool logFatalError = true;
    bool logError = true;
    bool logWarning = true;
    bool logConfigurationError = true;
    bool logConnection = true;
    bool logLevelLoaded = true;
    bool logLevelError = true;
    bool logLuaObjectLifecycle = false;
    bool luaLevelGenerator = true;
    bool luaBotMessage = true;
    bool serverFilter = false;

    bool logStats = false;
    std::string defaultRobotScript = "s_bot.bot";
    std::string globalLevelScript;
    TNL::Vector<TNL::StringTableEntry> levelList; // Levels section, in key order
    S32 version = IniVersion;                     // as read from the file
    bool oldGoalFlash = true;
    std::vector<std::string> recentForeignServers;
    std::vector<std::string> alwaysPingList;
};

// value limited to 0..1.
F32 clampToUnitRange(F32 value);

// Volumes are held as 0..1 and stored in the file as tenths 0..10.
S32 volumeToTenths(F32 volume); // rounded to the nearest integer
F32 tenthsToVolume(S32 tenths);

// Flag lists as text: "Y" for true, "N" for false, first flag first.
// Reading sets all count flags false, then true where the text has a capital Y.
void readYesNoFlags(const std::string &text, bool *flags, S32 count);
std::string writeYesNoFlags(const bool *flags, S32 count);

} // namespace Vyn
