// The eleven data folders of the process and the search for script and level
// files in them. Every folder is a path relative to the working folder or
// absolute; "" means the working folder itself. A folder that does not exist
// stays in place as text: only the level folder is checked on disk, and the
// finders report a missing file as "".
//
// The finders take bare file names only (they come from chat commands, level
// lines and transfers): a name with a folder part, an absolute path, "." or
// ".." finds nothing. On disk the extension matches without regard to letter
// case; the rest of the name matches exactly.
//
// One process-wide instance, reached through GameSettings::getFolderManager.
// Main thread only.
#pragma once

#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

namespace Vyn
{

class GameSettings;

// Sub-folders under the root data folder, and the two beside the executable.
inline constexpr const char *LevelsSubfolder = "levels";
inline constexpr const char *RobotsSubfolder = "robots";
inline constexpr const char *PluginsSubfolder = "editor_plugins";
inline constexpr const char *ScriptsSubfolder = "scripts";
inline constexpr const char *ScreenshotsSubfolder = "screenshots";
inline constexpr const char *MusicSubfolder = "music";
inline constexpr const char *SfxFolder = "sfx";
inline constexpr const char *FontsFolder = "fonts";

inline constexpr const char *StatsFileBaseName = "stats";

class FolderManager
{
  public:
    // Every folder from the executable's folder as the root; the level folder stays empty.
    FolderManager();
    // The eleven folders as given.
    FolderManager(const std::string &levelDir, const std::string &robotDir, const std::string &sfxDir,
                  const std::string &musicDir, const std::string &iniDir, const std::string &logDir,
                  const std::string &screenshotDir, const std::string &luaDir, const std::string &rootDataDir,
                  const std::string &pluginDir, const std::string &fontsDir);
    virtual ~FolderManager();
    FolderManager(const FolderManager &) = default;
    FolderManager &operator=(const FolderManager &) = default;

    // Every folder but the level folder from root; sfx and fonts stay beside
    // the executable (relative to the working folder).
    void resolveDirsFromRoot(const std::string &root);
    // Every folder but the level folder: the command line's where it names
    // one, else the default under the command line's root data folder.
    void resolveDirs(const FolderManager &cmdLineDirs);
    void resolveDirs(const GameSettings &settings);
    // The level folder: the first of the candidates that is a folder on disk
    // (the -leveldir value, under the root's levels folder, under the root,
    // the root's levels folder, under the INI LevelDir, the INI LevelDir,
    // "levels"); "" when none is.
    void resolveLevelDir(const std::string &cmdLineLevelDir, const std::string &iniLevelDir);
    void resolveLevelDir(const GameSettings &settings);
    // A level folder that an administrator names at run time: the name
    // itself, the root's levels folder joined with it, then the root joined
    // with it, the first that is a folder inside the root data folder's
    // tree. "" when none is, or when there is no root data folder: a remote
    // player never reaches any other folder of the host.
    std::string findLevelFolder(const std::string &name) const;
    void setLevelDir(const std::string &folder) { mLevelDir = folder; }
    void setPluginDir(const std::string &folder) { mPluginDir = folder; }

    // The first existing file name in folders: a name with a "." as it is,
    // otherwise name plus each extension in turn (all folders for one
    // extension before the next). "" when none exists; the extension list
    // ends at its first empty entry.
    static std::string findFile(const std::string &name, const std::vector<std::string> &folders,
                                const std::vector<std::string> &extensions);

    std::string findLevelFile(const std::string &name) const;
    std::string findLevelGenScript(const std::string &name) const;
    std::string findScriptFile(const std::string &name) const;
    std::string findPlugin(const std::string &name) const;
    std::string findBotFile(const std::string &name) const;

    std::vector<std::string> getScriptFolderList() const;       // level, script
    std::vector<std::string> getHelperScriptFolderList() const; // script, level, robot
    std::vector<std::string> getPluginFolderList() const;       // plugin

    const std::string &getLevelDir() const { return mLevelDir; }
    const std::string &getRobotDir() const { return mRobotDir; }
    const std::string &getSfxDir() const { return mSfxDir; }
    const std::string &getMusicDir() const { return mMusicDir; }
    const std::string &getIniDir() const { return mIniDir; }
    const std::string &getLogDir() const { return mLogDir; }
    const std::string &getScreenshotDir() const { return mScreenshotDir; }
    const std::string &getLuaDir() const { return mLuaDir; }
    const std::string &getRootDataDir() const { return mRootDataDir; }
    const std::string &getPluginDir() const { return mPluginDir; }
    const std::string &getFontsDir() const { return mFontsDir; }

  private:
    std::string mLevelDir;
    std::string mRobotDir;
    std::string mSfxDir;
    std::string mMusicDir;
    std::string mIniDir;
    std::string mLogDir;
    std::string mScreenshotDir;
    std::string mLuaDir; // Lua helper scripts
    std::string mRootDataDir;
    std::string mPluginDir;
    std::string mFontsDir;
};

// The level file name in folder, or "".
std::string findLevelFileInFolder(const std::string &folder, const std::string &name);

// The names of the ".level" files of folder sorted by name without regard to
// case (lessIgnoringCase); when the folder cannot be read, logs that no level could be read and gives an
// empty list.
std::vector<std::string> findAllLevelFilesInFolder(const std::string &folder);

// The statistics database path without its ".db": "stats" until the folders
// are resolved, then "stats" inside the log folder (joined as joinPath does).
const std::string &getStatsDatabaseBaseName();

} // namespace Vyn
