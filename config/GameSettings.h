// The one object per process that holds the whole configuration: the INI
// values, the command-line values, the key bindings, the ban list, the level
// skip list, the master-server list, the loadout presets, the per-player user
// settings and the configuration errors found at start-up. Its getters merge
// command line, INI values and built-in defaults in that order; an empty text
// counts as not given.
//
// Start-up creates it, hands it the arguments (readCmdLineParams), resolves
// the folders (resolveFolders), loads the main INI file into it
// (loadSettingsFromIni, which ends with onFinishedLoading) and then passes it
// to every game, screen and server object. Main thread only.
#pragma once

#include "config/BanList.h"
#include "config/CmdLineParams.h"
#include "config/IniFile.h"
#include "config/IniSettings.h"
#include "config/InputCodeManager.h"
#include "config/LevelsSection.h"
#include "config/ListSections.h"
#include "core/Color.h"
#include "core/DisplayMode.h"
#include "tnl/tnlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vyn
{

class FolderManager;

// Which value getLevelDir reports.
enum SettingSource : TNL::S32
{
    SETTING_SOURCE_INI = 0,
    SETTING_SOURCE_CMD_LINE = 1,
};

constexpr TNL::S32 DefaultGamePort = 28000;
constexpr TNL::U32 MaxPlayersLimit = 127;        // also what negative values become
constexpr TNL::U32 MaxSimulatedLagMs = 1000;     // also what negative values become
constexpr TNL::S32 MaxSimulatedStutterMs = 1000; // per second

class GameSettings
{
  public:
    // mainIni is the file that save and the saving setters write (not owned;
    // it must outlive this object). Creates the process-wide FolderManager
    // when there is none.
    explicit GameSettings(CIniFile &mainIni = gMainIni);
    virtual ~GameSettings(); // deletes the process-wide FolderManager
    GameSettings(const GameSettings &) = delete;
    GameSettings &operator=(const GameSettings &) = delete;

    // ---- Start-up ----

    // Files the arguments that follow the program's name into the value
    // lists. An unknown option or missing arguments print their message and
    // end the process with exit code 1.
    void readCmdLineParams(const std::vector<std::string> &args);
    // Takes one option's arguments from index first; returns the next index,
    // or prints errorText and ends the process with exit code 1.
    static TNL::S32 consumeArgs(TNL::S32 first, const std::vector<std::string> &args, CmdLineArgKind kind,
                                const std::string &errorText, std::vector<std::string> &values);
    // Runs the first run-and-exit command given (which ends the process);
    // returns when none was given.
    void runCmdLineDirectives();
    // Not owned; the run-and-exit commands use it for transfers and rules.
    void setCmdLineServices(CmdLineServices *services) { mCmdLineServices = services; }
    CmdLineServices *getCmdLineServices() const { return mCmdLineServices; }

    void resolveFolders();
    // The folders the command line names; "" where not given.
    FolderManager getCmdLineFolderManager() const;
    // Merges command line and INI values into the effective values; run once
    // after the INI files are read.
    void onFinishedLoading();
    // Writes every section into the main INI object and the file.
    void save();

    // ---- Command-line values (the first value of a parameter) ----

    std::string getCmdLineParamString(ParamId id) const; // "" when none
    TNL::S32 getCmdLineParamInt(ParamId id) const;       // 0 when none or no number
    TNL::F32 getCmdLineParamFloat(ParamId id) const;
    bool isCmdLineParamSpecified(ParamId id) const;
    const CmdLineParamValues &getCmdLineParamValues() const { return mCmdLineParams; }

    // ---- Effective values ----

    // The command line's maxplayers, else the INI's MaxPlayers; 0 and
    // negative numbers give MaxPlayersLimit, larger ones are cut to it.
    TNL::U32 getMaxPlayers() const;
    TNL::S32 getMaxPlayersAsGiven() const;
    // The text getMaxPlayersAsGiven was read from (command line, else INI).
    std::string getMaxPlayersText() const;
    std::string getHostAddress() const;
    std::string getLevelDir(SettingSource source) const;
    bool isDedicatedServer() const;
    bool isForceUpdate() const;
    TNL::F32 getSimulatedLoss() const;
    TNL::U32 getSimulatedLag() const;          // ms
    TNL::U32 getSimulatedStutter() const;      // ms per second
    DisplayMode getCmdLineDisplayMode() const; // DISPLAY_MODE_UNKNOWN when no display option was given
    bool isNicknameUnset() const;

    // At most the 255 characters a query answer carries; a longer setting is
    // cut, with a warning, wherever it is read or set.
    const std::string &getHostName() const { return mHostName; }
    const std::string &getHostDescr() const { return mHostDescr; }
    const std::string &getPlayerName() const { return mPlayerName; }
    const std::string &getPlayerPassword() const { return mPlayerPassword; }
    bool isPlayerNameSpecifiedOnCmdLine() const { return mPlayerNameSpecifiedOnCmdLine; }
    const std::string &getServerPassword() const { return mServerPassword; }
    const std::string &getOwnerPassword() const { return mOwnerPassword; }
    const std::string &getAdminPassword() const { return mAdminPassword; }
    const std::string &getLevelChangePassword() const { return mLevelChangePassword; }

    // ---- Setters; alsoIni stores the text in the INI value as well (the file is not written) ----

    void setHostName(const std::string &name, bool alsoIni);
    void setHostDescr(const std::string &descr, bool alsoIni);
    void setServerPassword(const std::string &password, bool alsoIni);
    void setOwnerPassword(const std::string &password, bool alsoIni);
    void setAdminPassword(const std::string &password, bool alsoIni);
    void setLevelChangePassword(const std::string &password, bool alsoIni);

    // With save, "LastName" and LastPassword take them and the file is written.
    void setLoginCredentials(const std::string &name, const std::string &password, bool save);
    // Unless -name gave the name, "LastName" takes it and the file is written.
    void updatePlayerName(const std::string &name);
    void setAutoLogin(bool on);
    void setQueryServerSortColumn(TNL::S32 column, bool ascending);
    TNL::S32 getQueryServerSortColumn() const;
    bool getQueryServerSortAscending() const;
    void setShowingInGameHelp(bool showing);
    bool isShowingInGameHelp() const;

    // ---- Saved passwords, per server (its address and the name it announces) ----
    // The level-change, admin and owner kinds write the file at once.

    void setSavedLevelChangePassword(const std::string &serverAddress, const std::string &serverName,
                                     const std::string &password);
    void setSavedAdminPassword(const std::string &serverAddress, const std::string &serverName,
                               const std::string &password);
    void setSavedOwnerPassword(const std::string &serverAddress, const std::string &serverName,
                               const std::string &password);
    void setSavedServerPassword(const std::string &serverAddress, const std::string &serverName,
                                const std::string &password);
    std::string getSavedServerPassword(const std::string &serverAddress, const std::string &serverName) const;
    std::string getSavedLevelChangePassword(const std::string &serverAddress, const std::string &serverName) const;
    std::string getSavedAdminPassword(const std::string &serverAddress, const std::string &serverName) const;
    std::string getSavedOwnerPassword(const std::string &serverAddress, const std::string &serverName) const;
    void forgetLevelChangePassword(const std::string &serverAddress, const std::string &serverName);
    void forgetAdminPassword(const std::string &serverAddress, const std::string &serverName);
    void forgetOwnerPassword(const std::string &serverAddress, const std::string &serverName);
    void forgetServerPassword(const std::string &serverAddress, const std::string &serverName);

    // ---- Levels ----

    // The levels of the -levels option, or else the level files of the level
    // folder, without those on the skip list.
    std::vector<std::string> getLevelList();
    // The level files of folder (the -levels option ignored), without those on the skip list.
    std::vector<std::string> getLevelList(const std::string &folder);

    std::vector<std::string> &getLevelSkipList() { return mLevelSkipList; }
    bool isLevelOnSkipList(const std::string &name) const; // exact, case-sensitive
    void addLevelToSkipList(const std::string &name);      // and saves
    void removeLevelFromSkipList(const std::string &name); // the first equal entry; saves when found
    void saveLevelSkipList();                              // writes LevelSkipList and the file

    // ---- Records ----

    // Loadout presets in their text form ("" for an invalid preset).
    // Indices 0 to LoadoutPresetCount - 1; others are a programming error.
    std::string getLoadoutPreset(TNL::S32 index) const;
    void setLoadoutPreset(const std::string &preset, TNL::S32 index);
    LoadoutPresetTexts &getLoadoutPresets() { return mLoadoutPresets; }
    // Turns a preset's text into the text of the loadout it stands for, ""
    // when it is none. The game, which knows loadouts, installs it; without
    // one a preset's text is taken as it is.
    using LoadoutPresetReader = std::function<std::string(const std::string &text)>;
    void setLoadoutPresetReader(LoadoutPresetReader reader) { mLoadoutPresetReader = std::move(reader); }
    std::string readLoadoutPreset(const std::string &text) const;

    // Keeps an earlier record of the same name; returns the stored record.
    UserSettings &addUserSettings(const UserSettings &record);
    UserSettings &getUserSettings(const std::string &name); // created empty when missing
    UserSettingsMap &getUserSettingsMap() { return mUserSettings; }

    void addConfigurationError(const std::string &error);
    std::vector<std::string> getConfigurationErrors() const;

    const std::vector<std::string> &getMasterServerList() const { return mMasterServerList; }
    // The first master address goes to the end of the list.
    void rotateMasterServerList();
    // Keeps the order of the master list that worked, unless -master gave it.
    void saveMasterAddressListInIni();

    // ---- Owned parts ----

    IniSettings &getIniSettings() { return mIniSettings; }
    const IniSettings &getIniSettings() const { return mIniSettings; }
    InputCodeManager &getInputCodeManager() { return mInputCodeManager; }
    const InputCodeManager &getInputCodeManager() const { return mInputCodeManager; }
    InputMode getInputMode() const { return mInputCodeManager.getInputMode(); }
    BanList &getBanList() { return *mBanList; }
    std::vector<PluginBinding> &getPluginBindings() { return mIniSettings.pluginBindings; }
    const Color &getWallFillColor() const { return mIniSettings.wallFillColor; }
    const Color &getWallOutlineColor() const { return mIniSettings.wallOutlineColor; }
    CIniFile &getMainIni() { return mMainIni; }

    // The process-wide folder manager, created on first use.
    static FolderManager *getFolderManager();

  private:
    std::vector<std::string> buildLevelList(const std::string &folder, bool ignoreCmdLine);
    void writeMainIni(); // result ignored: a file that cannot be written changes nothing in memory
    void applyWindowOptions();

    std::string mHostName;
    std::string mHostDescr;
    std::string mPlayerName;
    std::string mPlayerPassword;
    bool mPlayerNameSpecifiedOnCmdLine = false;
    std::string mServerPassword;
    std::string mOwnerPassword;
    std::string mAdminPassword;
    std::string mLevelChangePassword;
    std::vector<std::string> mLevelSkipList;
    InputCodeManager mInputCodeManager;
    std::unique_ptr<BanList> mBanList;
    IniSettings mIniSettings;
    CmdLineParamValues mCmdLineParams;
    UserSettingsMap mUserSettings;
    std::vector<std::string> mMasterServerList;
    bool mMasterAddressSpecifiedOnCmdLine = false;
    LoadoutPresetTexts mLoadoutPresets;
    LoadoutPresetReader mLoadoutPresetReader;
    std::vector<std::string> mConfigurationErrors;

    CIniFile &mMainIni;
    CmdLineServices *mCmdLineServices = nullptr;
};

} // namespace Vyn
