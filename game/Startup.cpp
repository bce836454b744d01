/*
 * Takes the process from its launch words to loaded settings, with scripting and sound started.
 * startUp moves to the executable's folder, decides whether the installation is standalone, and if
 * not prepares the user data folder and adds default folder options to the arguments. Only then is
 * the command line read and the folders resolved, because the log and INI locations come from
 * them. Migration edits the loaded settings in memory. A failed resource copy is printed and
 * start-up continues.
 */
#include "game/Startup.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/IniFile.h"
#include "config/InputCodeManager.h"
#include "config/LevelsSection.h"
#include "config/MainIniFile.h"
#include "core/FileUtils.h"
#include "game/LogConsumers.h"
#include "game/MainLoop.h"
#include "game/objects/LoadoutTracker.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace Vyn
{

namespace
{
inline constexpr const char *DefaultPluginArcs = "Ctrl+;|draw_arcs.lua|Make curves!";
inline constexpr const char *DefaultPluginStars = "Ctrl+'|draw_stars.lua|Create polygon/star";
inline constexpr const char *OldMusicFile = "game.ogg";

std::string getHomeFolder()
{
    // An empty HOME counts as unset, and the account database is asked instead. With neither, the
    // result is empty and the caller builds its path from that.
    if (const char *home = std::getenv("HOME"); home && *home) return home;
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "";
}

bool hasArg(const std::vector<std::string> &args, const char *word)
{
    return std::find(args.begin(), args.end(), word) != args.end();
}

// Copies the files of source that target lacks; false on the first failed copy.
// Copies the folder's files over those of the same names in target, and
// its sub-folders into sub-folders of target; false (after the message) at
// the first file or folder that cannot be copied.
bool copyFolderContents(const std::string &source, const std::string &target)
{
    TNL::Vector<std::string> names;
    getFilesFromFolder(source, names);
    for (const std::string &name : names)
    {
        const std::string from = joinPath(source, name);
        // Sub-folders are created in the target before descending, since the recursive call copies
        // into a folder it expects to exist.
        if (std::filesystem::is_directory(from))
        {
            const std::string folder = joinPath(target, name);
            if (!makeSureFolderExists(folder))
            {
                std::printf("Resource directory creation failed: %s\n", folder.c_str());
                return false;
            }
            // A failure deeper down ends the copy at every level; what was copied until then stays
            // in place.
            if (!copyFolderContents(from, folder)) return false;
        }
        else if (!copyFileToFolder(from, target))
        {
            std::printf("File copy failed.  File: %s to directory: %s\n", name.c_str(), target.c_str());
            return false;
        }
    }
    return true;
}

void setPluginBinding(IniSettings &ini, size_t index, const char *text)
{
    PluginBinding binding;
    parsePluginBinding(text, binding);
    // The list grows just far enough and never shrinks: index 1 on an empty list makes two
    // entries, leaving entry 0 default-constructed. Bindings at other positions keep their values.
    if (ini.pluginBindings.size() <= index) ini.pluginBindings.resize(index + 1);
    ini.pluginBindings[index] = binding;
}

void loadIniFiles(GameSettings &settings)
{
    const std::string &iniDir = GameSettings::getFolderManager()->getIniDir();

    // Each INI object needs its path before it is read, and the folder must already be resolved
    // when this runs.
    gMainIni.setPath(joinPath(iniDir, MainIniFileName));
    loadSettingsFromIni(gMainIni, settings);

    gUserSettingsIni.setPath(joinPath(iniDir, UserSettingsIniFileName));
    gUserSettingsIni.readFile();
    readLevelupItemsSeen(gUserSettingsIni, settings.getUserSettingsMap());
}
} // namespace

std::shared_ptr<GameSettings> startUp(std::vector<std::string> args, CmdLineServices *cmdLineServices)
{
    auto settings = std::make_shared<GameSettings>();
    settings->setLoadoutPresetReader(loadoutPresetText);

    const std::string exeDir = getExecutableDir();
    // Must come before isStandalone, which looks for its marker files by relative name. A failed
    // change is only printed, and the search then happens in the folder the process was started
    // from.
    if (!exeDir.empty() && chdir(exeDir.c_str()) != 0)
        std::printf("Could not change to the program's folder %s\n", exeDir.c_str());

    const bool standalone = isStandalone();
    bool firstRun = false;
    if (!standalone)
    {
        // Noted before the folder is created, as afterwards a first run could no longer be told
        // from a later one. The flag also keeps migration from running below.
        firstRun = !fileExists(getUserDataFolder());
        if (firstRun)
            createUserDataFolder();
        else if (lacksResourceFolders(getUserDataFolder()))
            copyResources(); // a folder an administrator made before the first start
        // Edits args, so it has to precede readCmdLineParams, which sees the added defaults as if
        // they had been typed.
        setupFolders(args);
    }

    settings->readCmdLineParams(args);
    settings->resolveFolders();
    FolderManager *folders = GameSettings::getFolderManager();
    initLogFiles(folders->getLogDir());
    InputCodeManager::fillKeyNames();
    loadIniFiles(*settings);

    if (!standalone) startUpdaterIfEnabled(*settings);
    // Needs the loaded INI, whose version number decides what is done. A first run is skipped,
    // having just received its resources.
    if (!firstRun) migrateAfterUpdate(*settings, standalone);

    NeighbourServices &services = getNeighbourServices();
    services.setScriptingDir(folders->getLuaDir());
    // The script folder is handed over before Lua starts.
    services.startLua();
    applyLogMasks(settings->getIniSettings());

    settings->setCmdLineServices(cmdLineServices);
    // A run-and-exit command ends the process here, so sound is not initialised for it.
    settings->runCmdLineDirectives();

    const IniSettings &ini = settings->getIniSettings();
    services.initSound(ini.sfxSet, folders->getSfxDir(), folders->getMusicDir(), ini.getMusicVolume());
    return settings;
}

bool isStandalone()
{
    // Either marker is enough by its mere existence; its content is not read.
    if (fileExists(StandaloneMarker) || fileExists(StandaloneMarkerText)) return true;
    if (!fileExists(MainIniFileName)) return false;
    // Opened only to learn whether it is a writable file; nothing is written,
    // and a FIFO under the name is never waited on.
    const int descriptor = openRegularFile(MainIniFileName, O_WRONLY);
    // An INI file that cannot be opened for writing does not make the installation standalone, so
    // the user data folder is used.
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
}

std::string getUserDataFolder()
{
    std::string base;
    // A variable that is set but empty is passed over like an unset one, so the next candidate is
    // tried.
    if (const char *appData = std::getenv("APPDATA"); appData && *appData)
        base = appData;
    else if (const char *dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome)
        base = dataHome;
    else
        base = joinPath(joinPath(getHomeFolder(), ".local"), "share");
    return joinPath(base, UserDataFolderName);
}

void createUserDataFolder()
{
    const std::string folder = getUserDataFolder();
    // A fresh account may lack the parents too.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder itself is tested rather than the error code, so one that already exists counts as
    // success.
    if (!std::filesystem::is_directory(folder))
    {
        std::printf("User data directory creation failed: %s\n", folder.c_str());
        return;
    }
    copyResources();
}

bool lacksResourceFolders(const std::string &userDir)
{
    // One missing folder is enough, and a plain file bearing the name counts as missing.
    return std::any_of(std::begin(ResourceFolders), std::end(ResourceFolders),
                       [&](const char *name)
                       { return !std::filesystem::is_directory(joinPath(userDir, name)); });
}

void copyResources()
{
    copyResources(getExecutableDir(), getUserDataFolder());
}

void copyResources(const std::string &exeDir, const std::string &userDir)
{
    std::printf("Copying resources\n");

    for (const char *name : ResourceFolders)
    {
        const std::string target = joinPath(userDir, name);
        if (!makeSureFolderExists(target))
        {
            std::printf("Resource directory creation failed: %s\n", target.c_str());
            // The first failure abandons the remaining folders and the presets file as well.
            return;
        }
        if (!copyFolderContents(joinPath(exeDir, name), target)) return;
    }

    const std::string presets = joinPath(exeDir, JoystickPresetsFileName);
    if (!copyFileToFolder(presets, userDir))
        std::printf("File copy failed.  File: %s to directory: %s\n", presets.c_str(), userDir.c_str());
}

void setupFolders(std::vector<std::string> &args)
{
    const std::string exeDir = getExecutableDir();
    const std::pair<const char *, std::string> defaults[] = {
        {"-rootdatadir", getUserDataFolder()},
        {"-sfxdir", exeDir + getFileSeparator() + SfxFolder},
        {"-fontsdir", joinPath(exeDir, FontsFolder)},
    };
    // Ahead of the user's arguments: an option that takes every word after it
    // (-levels, which goes last) would read appended ones as its own.
    std::vector<std::string> added;
    // With "-sfxdir x" given, the list becomes -rootdatadir and its folder, -fontsdir and its
    // folder, then -sfxdir x. Option and folder are pushed as a pair, so each value follows its
    // own option.
    for (const auto &[option, folder] : defaults)
        if (!hasArg(args, option))
        {
            added.push_back(option);
            added.push_back(folder);
        }
    args.insert(args.begin(), added.begin(), added.end());
}

void startUpdaterIfEnabled(GameSettings &settings)
{
    if (settings.getIniSettings().useUpdater) launchUpdater(settings.isForceUpdate());
}

void launchUpdater(bool forceUpdate) {}

void migrateAfterUpdate(GameSettings &settings, bool standalone)
{
    IniSettings &ini = settings.getIniSettings();
    // Compared unsigned, as the file's number is.
    const TNL::U32 version = TNL::U32(ini.version);
    // A negative number turns into a huge one and counts as current: -1 becomes 4294967295, and
    // nothing is migrated.
    if (version >= TNL::U32(BuildVersion)) return;

    TNL::logAnyType("Vantrel was recently updated.  Migrating user preferences...");
    gMainIni.deleteHeaderComments();
    gMainIni.deleteAllSectionComments();

    // Each step below has its own threshold, so an old file passes through several. Version 5000
    // skips this one and the master list, but gets the music removal and the connection speed
    // reset. Here only the untouched old default of 127 becomes 10; a value of 50 is kept.
    if (version < TNL::U32(MaxBotsFixVersion) && ini.maxBots == OldMaxBotsDefault)
        ini.maxBots = MaxBotsAfterFix;

    if (version < TNL::U32(MasterListResetVersion))
    {
        // A default-constructed IniSettings supplies the built-in list, replacing whatever the
        // user had.
        ini.masterServerAddressList = IniSettings().masterServerAddressList;
        setPluginBinding(ini, 0, DefaultPluginArcs);
    }

    if (version < TNL::U32(GameOggRemovalVersion))
    {
        const std::string oldMusic = joinPath(GameSettings::getFolderManager()->getMusicDir(), OldMusicFile);
        // A missing file is no error, and a failed removal is logged without stopping the
        // migration.
        if (fileExists(oldMusic) && std::remove(oldMusic.c_str()) != 0)
            TNL::logTyped(TNL::LogWarning,
                          "Could not remove game.ogg from music folder during upgrade process.");
    }

    if (version < TNL::U32(ConnectionSpeedResetVersion)) ini.connectionSpeed = 0;

    // From here on the steps apply to every older version, whatever its number.
    settings.setShowingInGameHelp(false);
    setPluginBinding(ini, 1, DefaultPluginStars);

    // A standalone installation has no separate user data folder to refresh.
    if (!standalone) copyResources();
}

bool ownsConsoleWindow()
{
    return false;
}

} // namespace Vyn
