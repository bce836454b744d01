/*
 * Combines the command line with the INI values and holds the settings in effect while the program
 * runs. readCmdLineParams fills the parameter table, resolveFolders uses it to place the folders,
 * and onFinishedLoading, run once the INI values are in mIniSettings, works out the effective
 * names, passwords, master servers and level folder. In general a command line value that is not
 * empty beats the INI value. Setters change the effective value and, where asked, the copy in
 * mIniSettings, which save() hands on to the INI. Saved passwords and the level skip list bypass
 * that copy and go straight to mMainIni.
 */
#include "config/GameSettings.h"

#include "config/FolderManager.h"
#include "config/MainIniFile.h"
#include "config/SavedPasswords.h"
#include "core/ScreenInfo.h"
#include "core/StringUtils.h"
#include "tnl/tnlAssert.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cstdio>

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::U32;

namespace
{

// Created on first use by getFolderManager and deleted by the GameSettings destructor, though it
// belongs to no single instance.
FolderManager *gFolderManager = nullptr;

constexpr const char *LastNameSetting = "LastName";
constexpr const char *ShowInGameHelpSetting = "ShowInGameHelp";
constexpr const char *WindowModeSetting = "WindowMode";
// Skip-list entries are compared with this extension attached, see buildLevelList.
constexpr const char *LevelExtension = ".level";
constexpr const char *HostNameWhat = "server name";
constexpr const char *HostDescrWhat = "server description";

// The first text that is not empty, else the last one.
std::string firstNonEmpty(std::initializer_list<std::string> texts)
{
    for (const std::string &text : texts)
        if (!text.empty()) return text;
    // Reached only when every text is empty; the size test keeps end() - 1 from being formed on an
    // empty list.
    return texts.size() ? *(texts.end() - 1) : std::string();
}

// Queries and the server-name call carry at most this much of the name and
// the description; the string table holds no more either.
constexpr size_t MaxHostTextLength = TNL::MaxWireStringLength;

// A text of exactly the limit passes unchanged and without a warning.
std::string cutHostText(const std::string &text, const char *what)
{
    if (text.size() <= MaxHostTextLength) return text;
    TNL::logTyped(TNL::LogWarning, "The %s is longer than %d characters; only the first %d are used", what,
                  S32(MaxHostTextLength), S32(MaxHostTextLength));
    return text.substr(0, MaxHostTextLength);
}

// An optional sign and decimal digits: the number reader takes "1e10" and
// "1.5" as 1, which is no player count anybody wrote.
bool isWholeNumberText(const std::string &text)
{
    // The sign is skipped only when there is one, and at least one digit has to follow: "-5"
    // passes, while "", "+" and "1.5" do not. The range is left to the caller.
    const size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return text.size() > digits && isAllDigits(text.substr(digits));
}

} // namespace

GameSettings::GameSettings(CIniFile &mainIni) : mBanList(std::make_unique<BanList>("")), mMainIni(mainIni)
{
    // Creates the manager right away, so folders based on the executable's location are in place
    // before resolveFolders replaces them with those of the command line.
    getFolderManager();
}

GameSettings::~GameSettings()
{
    // Pointers obtained earlier from getFolderManager dangle from here on. Clearing the variable
    // makes a later call build a new manager instead of returning the deleted one.
    delete gFolderManager;
    gFolderManager = nullptr;
}

FolderManager *GameSettings::getFolderManager()
{
    if (!gFolderManager) gFolderManager = new FolderManager();
    return gFolderManager;
}

// ---- Command line ----

void GameSettings::readCmdLineParams(const std::vector<std::string> &args)
{
    CmdLineParseResult result = parseCmdLineParams(args, mCmdLineParams);
    if (result.ok) return;
    // fputs adds no line end, so the message has to bring its own.
    std::fputs(result.message.c_str(), stdout);
    exitCmdLine(result.exitCode);
}

S32 GameSettings::consumeArgs(S32 first, const std::vector<std::string> &args, CmdLineArgKind kind,
                              const std::string &errorText, std::vector<std::string> &values)
{
    // A negative result reports failure; anything else is passed back to the caller as the
    // position to go on from.
    S32 next = takeCmdLineArgs(first, args, kind, values);
    if (next >= 0) return next;
    std::printf("%s\n", errorText.c_str());
    // This call must not return, as no value is returned after it.
    exitCmdLine(1);
}

// The table's order counts, not the order on the command line: the first directive whose parameter
// has a value runs and ends the process with code 0, so a second one given alongside it is not
// carried out.
void GameSettings::runCmdLineDirectives()
{
    for (const CmdLineDirectiveInfo &directive : getCmdLineDirectives())
        if (!mCmdLineParams[directive.paramId].empty())
        {
            directive.action(*this, mCmdLineParams[directive.paramId]);
            exitCmdLine(0);
        }
}

// An absent parameter and one given as "" look the same here. Callers that need to tell them apart
// use isCmdLineParamSpecified.
std::string GameSettings::getCmdLineParamString(ParamId id) const
{
    return mCmdLineParams[id].empty() ? "" : mCmdLineParams[id].front();
}

// The callers in this class that test for a missing number read 0 as "not given", so an explicit 0
// on the command line has the same effect as leaving the option out.
S32 GameSettings::getCmdLineParamInt(ParamId id) const
{
    return Vyn::stoi(getCmdLineParamString(id));
}

F32 GameSettings::getCmdLineParamFloat(ParamId id) const
{
    return Vyn::stof(getCmdLineParamString(id));
}

// Looks only at whether the parameter has entries, so a given but empty text still counts as
// specified.
bool GameSettings::isCmdLineParamSpecified(ParamId id) const
{
    return !mCmdLineParams[id].empty();
}

// ---- Folders and the apply step ----

void GameSettings::resolveFolders()
{
    // Needs the command line to be read already. The level folder is not settled here, since its
    // search also uses the INI's levelDir; onFinishedLoading does that.
    getFolderManager()->resolveDirs(*this);
}

FolderManager GameSettings::getCmdLineFolderManager() const
{
    // Eleven strings in a row: the order has to match the constructor's, and the compiler would
    // not notice two of them swapped. An option not given arrives as "" and makes resolveDirs use
    // its default.
    return FolderManager(getCmdLineParamString(LEVEL_DIR), getCmdLineParamString(ROBOT_DIR),
                         getCmdLineParamString(SFX_DIR), getCmdLineParamString(MUSIC_DIR),
                         getCmdLineParamString(INI_DIR), getCmdLineParamString(LOG_DIR),
                         getCmdLineParamString(SCREENSHOT_DIR), getCmdLineParamString(SCRIPTS_DIR),
                         getCmdLineParamString(ROOT_DATA_DIR), getCmdLineParamString(PLUGIN_DIR),
                         getCmdLineParamString(FONTS_DIR));
}

// Requires the command line, resolveFolders and the INI values to be done. It fills members that
// the getters and setters work on afterwards, so running it again would discard changes made only
// to the effective values.
void GameSettings::onFinishedLoading()
{
    IniSettings &ini = mIniSettings;

    mServerPassword = firstNonEmpty({getCmdLineParamString(SERVER_PASSWORD), ini.serverPassword});
    mOwnerPassword = firstNonEmpty({getCmdLineParamString(OWNER_PASSWORD), ini.ownerPassword});
    // An empty password on the command line falls through to the INI's, so it cannot be used to
    // clear it. The separate flag does that, and it also beats a password given on the same
    // command line.
    mAdminPassword = isCmdLineParamSpecified(NO_ADMIN_PASSWORD)
                         ? ""
                         : firstNonEmpty({getCmdLineParamString(ADMIN_PASSWORD), ini.adminPassword});
    mLevelChangePassword =
        isCmdLineParamSpecified(NO_LEVEL_CHANGE_PASSWORD)
            ? ""
            : firstNonEmpty({getCmdLineParamString(LEVEL_CHANGE_PASSWORD), ini.levelChangePassword});

    mHostName = cutHostText(firstNonEmpty({getCmdLineParamString(HOST_NAME), ini.serverName}), HostNameWhat);
    mHostDescr = cutHostText(firstNonEmpty({getCmdLineParamString(HOST_DESCRIPTION), ini.serverDescription}),
                             HostDescrWhat);

    // This only reports; getMaxPlayers does the limiting. The text is checked too because the
    // number alone can look fine: "1e10" is read as 1, which is in range, and is logged with 1 as
    // the count used. The test for players <= 0 comes before the cast, which would turn a negative
    // number into a huge one.
    const S32 players = getMaxPlayersAsGiven();
    const std::string playersText = getMaxPlayersText();
    if (players <= 0 || U32(players) > MaxPlayersLimit || !isWholeNumberText(playersText))
        TNL::logTyped(TNL::LogConfigurationError, "MaxPlayers %s is not a player count from 1 to %u; %u used",
                      TNL::escapeControlBytes(playersText).c_str(), MaxPlayersLimit, getMaxPlayers());

    // Remembered so that updatePlayerName does not store a name that came from the command line in
    // the INI.
    mPlayerNameSpecifiedOnCmdLine = !getCmdLineParamString(LOGIN_NAME).empty();
    mPlayerName = firstNonEmpty(
        {getCmdLineParamString(LOGIN_NAME), ini.nickname, ini.settings.getStrVal(LastNameSetting)});
    // Chosen independently of the name: a name from the command line may be paired with a password
    // from the INI.
    mPlayerPassword = firstNonEmpty({getCmdLineParamString(LOGIN_PASSWORD), ini.password, ini.lastPassword});

    // Remembered so that saveMasterAddressListInIni leaves the INI's own list alone.
    mMasterAddressSpecifiedOnCmdLine = !getCmdLineParamString(MASTER_ADDRESS).empty();
    std::string masterList =
        firstNonEmpty({getCmdLineParamString(MASTER_ADDRESS), ini.masterServerAddressList});
    parseString(masterList, mMasterServerList, ',');
    // An empty item ("" or ",,") names no server: trying it could only fail.
    std::erase(mMasterServerList, std::string());

    FolderManager *folders = getFolderManager();
    // Uses the root data folder that resolveFolders stored; run before that, it would search under
    // the wrong root.
    folders->resolveLevelDir(*this);
    // Must follow the search, whose result it copies. A levelDir already set in the INI is kept,
    // even when the search settled on another folder.
    if (ini.levelDir.empty()) ini.levelDir = folders->getLevelDir();

    applyWindowOptions();

    S32 stick = getCmdLineParamInt(USE_STICK);
    // The command line counts sticks from 1 and the input code from 0, so 1 selects index 0, and 0
    // means the option was not given.
    if (stick != 0) InputCodeManager::setSelectedJoystickIndex(stick - 1);
}

// Window options have no effective members of their own. They overwrite the values in
// mIniSettings, so a later save() works with the command line's choice as well.
void GameSettings::applyWindowOptions()
{
    IniSettings &ini = mIniSettings;

    DisplayMode mode = getCmdLineDisplayMode();
    // DISPLAY_MODE_UNKNOWN means no mode flag was given, and the INI's mode stays.
    if (mode != DISPLAY_MODE_UNKNOWN) ini.settings.setVal<DisplayMode>(WindowModeSetting, mode);

    if (isCmdLineParamSpecified(WINDOW_POS))
    {
        const std::vector<std::string> &position = mCmdLineParams[WINDOW_POS];
        ini.windowXPos = Vyn::stoi(position[0]);
        // A position given as a single number sets x and puts y at 0 instead of keeping the INI's
        // y.
        ini.windowYPos = position.size() > 1 ? Vyn::stoi(position[1]) : 0;
    }

    U32 width = U32(getCmdLineParamInt(WINDOW_WIDTH));
    if (width > 0)
    {
        // The width is turned into a scale of the default canvas: twice DefaultCanvasWidth gives
        // 2.0. The casts keep the fraction, and a very small width is raised to MinScalingFactor.
        F32 factor = F32(width) / F32(ScreenInfo::DefaultCanvasWidth);
        ini.windowScalingFactor = std::max(factor, ScreenInfo::MinScalingFactor);
    }
}

void GameSettings::save()
{
    saveSettingsToIni(mMainIni, *this);
}

void GameSettings::writeMainIni()
{
    mMainIni.writeFile();
}

// ---- Effective values ----

S32 GameSettings::getMaxPlayersAsGiven() const
{
    const S32 players = getCmdLineParamInt(MAX_PLAYERS_PARAM);
    return players != 0 ? players : mIniSettings.maxPlayers;
}

std::string GameSettings::getMaxPlayersText() const
{
    // Has to choose the source by the same test as getMaxPlayersAsGiven, or the log would quote a
    // text that the number did not come from.
    if (getCmdLineParamInt(MAX_PLAYERS_PARAM) != 0)
        return trim(getCmdLineParamString(MAX_PLAYERS_PARAM), " \t");
    const std::string &text = mIniSettings.maxPlayersText;
    // Without a recorded text the number itself is written out, so the message has something to
    // show.
    return text.empty() ? itos(mIniSettings.maxPlayers) : trim(text, " \t");
}

U32 GameSettings::getMaxPlayers() const
{
    // A server for nobody is no server: 0 and negative numbers give the most.
    const S32 players = getMaxPlayersAsGiven();
    // The result lies between 1 and MaxPlayersLimit. Negative numbers are dealt with before the
    // cast to unsigned.
    return players <= 0 ? MaxPlayersLimit : std::min(U32(players), MaxPlayersLimit);
}

std::string GameSettings::getHostAddress() const
{
    // The last entry is built in and not empty, so there is an address even when neither source
    // names one.
    return firstNonEmpty(
        {getCmdLineParamString(HOST_ADDRESS), mIniSettings.serverAddress, "IP:Any:" + itos(DefaultGamePort)});
}

// Gives the text of one source, not the folder in use; that one comes from
// FolderManager::getLevelDir. The INI text may have been filled in by onFinishedLoading.
std::string GameSettings::getLevelDir(SettingSource source) const
{
    return source == SETTING_SOURCE_CMD_LINE ? getCmdLineParamString(LEVEL_DIR) : mIniSettings.levelDir;
}

bool GameSettings::isDedicatedServer() const
{
    return isCmdLineParamSpecified(DEDICATED);
}

bool GameSettings::isForceUpdate() const
{
    return isCmdLineParamSpecified(FORCE_UPDATE);
}

F32 GameSettings::getSimulatedLoss() const
{
    return getCmdLineParamFloat(SIMULATED_LOSS);
}

U32 GameSettings::getSimulatedLag() const
{
    return std::min(U32(getCmdLineParamInt(SIMULATED_LAG)), MaxSimulatedLagMs);
}

U32 GameSettings::getSimulatedStutter() const
{
    // Clamped while still signed, so that a negative number becomes 0 and not a huge unsigned
    // value.
    return U32(std::clamp(getCmdLineParamInt(SIMULATED_STUTTER), 0, MaxSimulatedStutterMs));
}

DisplayMode GameSettings::getCmdLineDisplayMode() const
{
    // When several mode flags are given, the first in this order wins: windowed, full screen,
    // stretched.
    if (isCmdLineParamSpecified(WINDOW_MODE)) return DISPLAY_MODE_WINDOWED;
    if (isCmdLineParamSpecified(FULLSCREEN_MODE)) return DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
    if (isCmdLineParamSpecified(FULLSCREEN_STRETCH)) return DISPLAY_MODE_FULL_SCREEN_STRETCHED;
    return DISPLAY_MODE_UNKNOWN;
}

// Ignores the LastName setting, so this can be true while the effective player name is filled from
// the last session.
bool GameSettings::isNicknameUnset() const
{
    return getCmdLineParamString(LOGIN_NAME).empty() && mIniSettings.nickname.empty();
}

// ---- Setters ----

void GameSettings::setHostName(const std::string &name, bool alsoIni)
{
    mHostName = cutHostText(name, HostNameWhat);
    // The INI copy receives the shortened text, so it agrees with the effective name.
    if (alsoIni) mIniSettings.serverName = mHostName;
}

void GameSettings::setHostDescr(const std::string &descr, bool alsoIni)
{
    mHostDescr = cutHostText(descr, HostDescrWhat);
    if (alsoIni) mIniSettings.serverDescription = mHostDescr;
}

// As in the three password setters below, alsoIni changes only the copy in mIniSettings; the INI
// sees it after a save(). Without it the new password lasts only for this run.
void GameSettings::setServerPassword(const std::string &password, bool alsoIni)
{
    mServerPassword = password;
    if (alsoIni) mIniSettings.serverPassword = password;
}

void GameSettings::setOwnerPassword(const std::string &password, bool alsoIni)
{
    mOwnerPassword = password;
    if (alsoIni) mIniSettings.ownerPassword = password;
}

void GameSettings::setAdminPassword(const std::string &password, bool alsoIni)
{
    mAdminPassword = password;
    if (alsoIni) mIniSettings.adminPassword = password;
}

void GameSettings::setLevelChangePassword(const std::string &password, bool alsoIni)
{
    mLevelChangePassword = password;
    if (alsoIni) mIniSettings.levelChangePassword = password;
}

void GameSettings::setLoginCredentials(const std::string &name, const std::string &password, bool save)
{
    mPlayerName = name;
    mPlayerPassword = password;
    if (!save) return;
    // Remembered as the last login, not as nickname and password; setAutoLogin copies them there.
    mIniSettings.settings.setVal(LastNameSetting, name);
    mIniSettings.lastPassword = password;
    // The parameter hides the method of the same name, hence the this->.
    this->save();
}

void GameSettings::updatePlayerName(const std::string &name)
{
    mPlayerName = name;
    // With a name from the command line only the running value changes, and the INI keeps the
    // player's usual name.
    if (mPlayerNameSpecifiedOnCmdLine) return;
    mIniSettings.settings.setVal(LastNameSetting, name);
    save();
}

void GameSettings::setAutoLogin(bool on)
{
    // Turning this on copies the last login into the fields that onFinishedLoading tries before
    // LastName and lastPassword; turning it off empties them but keeps the last login. If no last
    // name is stored, nickname stays empty and isNicknameUnset remains true. Nothing is saved
    // here.
    mIniSettings.nickname = on ? mIniSettings.settings.getStrVal(LastNameSetting) : "";
    mIniSettings.password = on ? mIniSettings.lastPassword : "";
}

void GameSettings::setQueryServerSortColumn(S32 column, bool ascending)
{
    mIniSettings.queryServerSortColumn = column;
    mIniSettings.queryServerSortAscending = ascending;
}

S32 GameSettings::getQueryServerSortColumn() const
{
    return mIniSettings.queryServerSortColumn;
}

bool GameSettings::getQueryServerSortAscending() const
{
    return mIniSettings.queryServerSortAscending;
}

void GameSettings::setShowingInGameHelp(bool showing)
{
    // Held as a YesNo, not a bool, and changed in mIniSettings only; the caller has to save.
    mIniSettings.settings.setVal<YesNo>(ShowInGameHelpSetting, showing ? YesNo::Yes : YesNo::No);
}

bool GameSettings::isShowingInGameHelp() const
{
    return mIniSettings.settings.getVal<YesNo>(ShowInGameHelpSetting) == YesNo::Yes;
}

// ---- Saved passwords ----

void GameSettings::setSavedLevelChangePassword(const std::string &serverAddress,
                                               const std::string &serverName, const std::string &password)
{
    setSavedPassword(mMainIni, SavedLevelChangePasswordsSection, serverAddress, serverName, password);
    // Written out at once, without waiting for a general save().
    writeMainIni();
}

void GameSettings::setSavedAdminPassword(const std::string &serverAddress, const std::string &serverName,
                                         const std::string &password)
{
    setSavedPassword(mMainIni, SavedAdminPasswordsSection, serverAddress, serverName, password);
    writeMainIni();
}

void GameSettings::setSavedOwnerPassword(const std::string &serverAddress, const std::string &serverName,
                                         const std::string &password)
{
    setSavedPassword(mMainIni, SavedOwnerPasswordsSection, serverAddress, serverName, password);
    writeMainIni();
}

// Unlike the setters for the other three passwords, this one does not call writeMainIni itself.
void GameSettings::setSavedServerPassword(const std::string &serverAddress, const std::string &serverName,
                                          const std::string &password)
{
    setSavedPassword(mMainIni, SavedServerPasswordsSection, serverAddress, serverName, password);
}

std::string GameSettings::getSavedServerPassword(const std::string &serverAddress,
                                                 const std::string &serverName) const
{
    // Looked up in mMainIni under the server's address and name, with no copy in mIniSettings, so
    // it reflects what the setters and forget calls have just changed.
    return getSavedPassword(mMainIni, SavedServerPasswordsSection, serverAddress, serverName);
}

std::string GameSettings::getSavedLevelChangePassword(const std::string &serverAddress,
                                                      const std::string &serverName) const
{
    return getSavedPassword(mMainIni, SavedLevelChangePasswordsSection, serverAddress, serverName);
}

std::string GameSettings::getSavedAdminPassword(const std::string &serverAddress,
                                                const std::string &serverName) const
{
    return getSavedPassword(mMainIni, SavedAdminPasswordsSection, serverAddress, serverName);
}

std::string GameSettings::getSavedOwnerPassword(const std::string &serverAddress,
                                                const std::string &serverName) const
{
    return getSavedPassword(mMainIni, SavedOwnerPasswordsSection, serverAddress, serverName);
}

void GameSettings::forgetLevelChangePassword(const std::string &serverAddress, const std::string &serverName)
{
    forgetSavedPassword(mMainIni, SavedLevelChangePasswordsSection, serverAddress, serverName);
    // The file is rewritten straight away, so a forgotten password does not come back at the next
    // start.
    writeMainIni();
}

void GameSettings::forgetAdminPassword(const std::string &serverAddress, const std::string &serverName)
{
    forgetSavedPassword(mMainIni, SavedAdminPasswordsSection, serverAddress, serverName);
    writeMainIni();
}

void GameSettings::forgetOwnerPassword(const std::string &serverAddress, const std::string &serverName)
{
    forgetSavedPassword(mMainIni, SavedOwnerPasswordsSection, serverAddress, serverName);
    writeMainIni();
}

void GameSettings::forgetServerPassword(const std::string &serverAddress, const std::string &serverName)
{
    forgetSavedPassword(mMainIni, SavedServerPasswordsSection, serverAddress, serverName);
}

// ---- Levels ----

std::vector<std::string> GameSettings::getLevelList()
{
    // Allows a level list from the command line to replace the folder's contents.
    return buildLevelList(getFolderManager()->getLevelDir(), false);
}

std::vector<std::string> GameSettings::getLevelList(const std::string &folder)
{
    // A folder named by the caller is really read, even when the command line carries a level
    // list.
    return buildLevelList(folder, true);
}

std::vector<std::string> GameSettings::buildLevelList(const std::string &folder, bool ignoreCmdLine)
{
    // Names from the command line are taken as they are: the folder is not read, and a missing
    // level is not noticed here.
    std::vector<std::string> names = (ignoreCmdLine || !isCmdLineParamSpecified(LEVEL_LIST))
                                         ? findAllLevelFilesInFolder(folder)
                                         : mCmdLineParams[LEVEL_LIST];

    // Only the level name is lower-cased for the comparison: a skip-list
    // entry with capitals never matches.
    std::vector<std::string> levels;
    for (const std::string &name : names)
    {
        // "Ctf1" is compared as "ctf1.level", so that is the form an entry needs in order to
        // match. The list returned keeps the original spelling, which the exact file search
        // depends on.
        std::string fileName = lcase(name);
        if (fileName.find(LevelExtension) == std::string::npos) fileName += LevelExtension;
        if (std::find(mLevelSkipList.begin(), mLevelSkipList.end(), fileName) != mLevelSkipList.end())
            TNL::logTyped(TNL::ServerFilter,
                          "Loader skipping level %s listed in LevelSkipList (see INI file)", name.c_str());
        else
            levels.push_back(name);
    }
    return levels;
}

bool GameSettings::isLevelOnSkipList(const std::string &name) const
{
    // Compares the name exactly, without the lower-casing and added extension of buildLevelList,
    // so the caller has to pass it as it stands in the list.
    return std::find(mLevelSkipList.begin(), mLevelSkipList.end(), name) != mLevelSkipList.end();
}

void GameSettings::addLevelToSkipList(const std::string &name)
{
    // Stored as given and without a check for duplicates. To take effect in buildLevelList the
    // name has to be in lower case and include the extension.
    mLevelSkipList.push_back(name);
    saveLevelSkipList();
}

void GameSettings::removeLevelFromSkipList(const std::string &name)
{
    auto entry = std::find(mLevelSkipList.begin(), mLevelSkipList.end(), name);
    // An unknown name changes nothing and causes no write. Otherwise only the first matching entry
    // is removed.
    if (entry == mLevelSkipList.end()) return;
    mLevelSkipList.erase(entry);
    saveLevelSkipList();
}

void GameSettings::saveLevelSkipList()
{
    // Puts the whole list into the INI and then writes the file, so each change to the list
    // reaches the disk at once.
    writeLevelSkipList(mMainIni, mLevelSkipList);
    writeMainIni();
}

// ---- Records ----

std::string GameSettings::getLoadoutPreset(S32 index) const
{
    // The array is indexed directly afterwards, so callers must keep the index from 0 to
    // LoadoutPresetCount - 1.
    TNLAssert(index >= 0 && index < LoadoutPresetCount, "Loadout preset index out of range");
    return mLoadoutPresets[index];
}

std::string GameSettings::readLoadoutPreset(const std::string &text) const
{
    // The reader is optional; until one is set, the text comes back unchanged.
    return mLoadoutPresetReader ? mLoadoutPresetReader(text) : text;
}

void GameSettings::setLoadoutPreset(const std::string &preset, S32 index)
{
    TNLAssert(index >= 0 && index < LoadoutPresetCount, "Loadout preset index out of range");
    mLoadoutPresets[index] = preset;
}

UserSettings &GameSettings::addUserSettings(const UserSettings &record)
{
    // emplace does not replace: if a record of this name exists, the new one is dropped and the
    // stored one returned. The reference points into the container, so changes through it are
    // kept.
    return mUserSettings.emplace(record.name, record).first->second;
}

UserSettings &GameSettings::getUserSettings(const std::string &name)
{
    // A name without a record gets one with default values, so the call always has something to
    // return; an existing record comes back untouched.
    UserSettings fresh;
    fresh.name = name;
    return addUserSettings(fresh);
}

void GameSettings::addConfigurationError(const std::string &error)
{
    mConfigurationErrors.push_back(error);
}

std::vector<std::string> GameSettings::getConfigurationErrors() const
{
    return mConfigurationErrors;
}

void GameSettings::rotateMasterServerList()
{
    // Moves the first server to the end: a, b, c becomes b, c, a. The size test matters for an
    // empty list, where begin() + 1 would be invalid.
    if (mMasterServerList.size() > 1)
        std::rotate(mMasterServerList.begin(), mMasterServerList.begin() + 1, mMasterServerList.end());
}

void GameSettings::saveMasterAddressListInIni()
{
    // A single server has no order to remember, and a list from the command line must not displace
    // the INI's. Only mIniSettings changes; a later save() has to carry it further.
    if (!mMasterAddressSpecifiedOnCmdLine && mMasterServerList.size() > 1)
        mIniSettings.masterServerAddressList = listToString(mMasterServerList, ',');
}

} // namespace Vyn
