/*
 * Resolves the folders a process works with and searches some of them for level, script, plugin
 * and robot files. The resolveDirs calls fill every folder but the level folder from text alone.
 * resolveLevelDir then probes the disk for the level folder and uses the root that resolveDirs
 * stored, so it has to run second. The finders for single files all end in findFile, which differs
 * for them only in the folder list and extension list it is given. The statistics base name is
 * kept outside the class, so whichever instance resolved its folders last decides it.
 */
#include "config/FolderManager.h"

#include "config/GameSettings.h"
#include "core/FileUtils.h"
#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Vyn
{
using TNL::S32;

namespace
{

// Shared by all instances; resolveDirsFromRoot and resolveDirs overwrite it once mLogDir is set.
std::string gStatsDatabaseBaseName = StatsFileBaseName;

// These lists are in order of preference and serve only names without a dot; findFile looks for a
// dotted name with whatever extension it carries.
const std::vector<std::string> LevelExtensions = {".level"};
const std::vector<std::string> LevelGenExtensions = {".levelgen", ".lua"};
const std::vector<std::string> LuaExtensions = {".lua"};
const std::vector<std::string> BotExtensions = {".bot", ".lua"};

// The given folder wins outright. Otherwise the default goes under root, and with an empty root it
// stands alone, relative to the working folder: ("", "", "robots") gives "robots".
std::string resolveFolder(const std::string &folder, const std::string &root, const std::string &subfolder)
{
    if (!folder.empty()) return folder;
    return root.empty() ? subfolder : joinPath(root, subfolder);
}

bool isFolder(const std::string &path)
{
    // The error_code overload does not throw for a path that cannot be examined; the answer is
    // then false, as for a missing folder.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool hasSuffixIgnoringCase(const std::string &text, const std::string &suffix)
{
    // The length test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() &&
           caseInsensitiveStringCompare(text.substr(text.size() - suffix.size()), suffix);
}

// The path of stem + extension in folder, the extension in any letter case
// (the exact spelling first, then the first match in name order); "" when none.
std::string findWithExtension(const std::string &folder, const std::string &stem,
                              const std::string &extension)
{
    // Trying the exact spelling first also spares the folder listing in the common case.
    std::string exact = joinPathWithSlash(folder, stem + extension);
    if (fileExists(exact)) return exact;

    TNL::Vector<std::string> names;
    if (!getFilesFromFolder(folder, names)) return "";
    // Sorting makes the choice independent of the order in which the folder is listed. With only
    // "map.Level" and "map.LEVEL" present, a search for "map" and ".level" gives "map.LEVEL", as
    // capitals sort first.
    std::sort(names.begin(), names.end());
    for (const std::string &candidate : names)
        if (candidate.size() == stem.size() + extension.size() &&
            candidate.compare(0, stem.size(), stem) == 0 && hasSuffixIgnoringCase(candidate, extension))
            return joinPathWithSlash(folder, candidate);
    return "";
}

// A dotted name: the part from its last dot is its extension.
std::string findDottedName(const std::string &folder, const std::string &name)
{
    // The caller has checked that there is a dot, so rfind cannot fail here. "a.b.lua" splits into
    // the stem "a.b", matched exactly, and ".lua", matched in any case.
    size_t dot = name.rfind('.');
    return findWithExtension(folder, name.substr(0, dot), name.substr(dot));
}

} // namespace

FolderManager::FolderManager()
{
    // This also sets the statistics base name, so even a manager built only for a moment changes
    // it for the whole process.
    resolveDirsFromRoot(getExecutableDir());
}

// Takes the texts unchanged, fills in no defaults and leaves the statistics base name alone. That
// lets an instance serve as a mere carrier of command line values for resolveDirs, with "" for a
// folder not named.
FolderManager::FolderManager(const std::string &levelDir, const std::string &robotDir,
                             const std::string &sfxDir, const std::string &musicDir,
                             const std::string &iniDir, const std::string &logDir,
                             const std::string &screenshotDir, const std::string &luaDir,
                             const std::string &rootDataDir, const std::string &pluginDir,
                             const std::string &fontsDir)
    : mLevelDir(levelDir), mRobotDir(robotDir), mSfxDir(sfxDir), mMusicDir(musicDir), mIniDir(iniDir),
      mLogDir(logDir), mScreenshotDir(screenshotDir), mLuaDir(luaDir), mRootDataDir(rootDataDir),
      mPluginDir(pluginDir), mFontsDir(fontsDir)
{
}

FolderManager::~FolderManager() = default;

void FolderManager::resolveDirsFromRoot(const std::string &root)
{
    mRootDataDir = root;
    mRobotDir = joinPath(root, RobotsSubfolder);
    mPluginDir = joinPath(root, PluginsSubfolder);
    mLuaDir = joinPath(root, ScriptsSubfolder);
    mIniDir = joinPath(root, "");
    mLogDir = joinPath(root, "");
    mScreenshotDir = joinPath(root, ScreenshotsSubfolder);
    mMusicDir = joinPath(root, MusicSubfolder);
    mSfxDir = SfxFolder;
    mFontsDir = FontsFolder;
    // Has to follow the assignment of mLogDir, from which the path is built.
    gStatsDatabaseBaseName = joinPath(mLogDir, StatsFileBaseName);
}

void FolderManager::resolveDirs(const FolderManager &cmdLineDirs)
{
    // Without a root on the command line this is "", which replaces the executable's folder set by
    // the default constructor; the defaults are then relative to the working folder and
    // findLevelFolder finds nothing.
    const std::string &root = cmdLineDirs.mRootDataDir;
    mRootDataDir = root;
    mRobotDir = resolveFolder(cmdLineDirs.mRobotDir, root, RobotsSubfolder);
    mPluginDir = resolveFolder(cmdLineDirs.mPluginDir, root, PluginsSubfolder);
    mLuaDir = resolveFolder(cmdLineDirs.mLuaDir, root, ScriptsSubfolder);
    mIniDir = resolveFolder(cmdLineDirs.mIniDir, root, "");
    mLogDir = resolveFolder(cmdLineDirs.mLogDir, root, "");
    mScreenshotDir = resolveFolder(cmdLineDirs.mScreenshotDir, root, ScreenshotsSubfolder);
    mMusicDir = resolveFolder(cmdLineDirs.mMusicDir, root, MusicSubfolder);
    // The empty root keeps sfx, and fonts below, out of the root data folder: the default is the
    // bare folder name.
    mSfxDir = resolveFolder(cmdLineDirs.mSfxDir, "", SfxFolder);
    mFontsDir = resolveFolder(cmdLineDirs.mFontsDir, "", FontsFolder);
    gStatsDatabaseBaseName = joinPath(mLogDir, StatsFileBaseName);
}

void FolderManager::resolveDirs(const GameSettings &settings)
{
    // The temporary manager lives until the call ends, so the reference to its root stays valid
    // throughout.
    resolveDirs(settings.getCmdLineFolderManager());
}

void FolderManager::resolveLevelDir(const std::string &cmdLineLevelDir, const std::string &iniLevelDir)
{
    const std::string &d = cmdLineLevelDir;
    const std::string &r = mRootDataDir;
    const std::string &i = iniLevelDir;

    // With d "ctf", r "/data" and i "/maps" the order is ctf, /data/levels/ctf, /data/ctf,
    // /data/levels, /maps/ctf, /maps, levels. A d that matches no folder is passed over without a
    // message and the more general folders get their turn.
    std::vector<std::string> candidates;
    if (!d.empty()) candidates.push_back(d);
    if (!r.empty() && !d.empty())
    {
        candidates.push_back(joinPathWithSlash(r, joinPathWithSlash(LevelsSubfolder, d)));
        candidates.push_back(joinPathWithSlash(r, d));
    }
    if (!r.empty()) candidates.push_back(joinPathWithSlash(r, LevelsSubfolder));
    if (!i.empty() && !d.empty()) candidates.push_back(joinPathWithSlash(i, d));
    if (!i.empty()) candidates.push_back(i);
    candidates.push_back(LevelsSubfolder);

    // A file of the candidate's name is no level folder: move on as if it were missing.
    mLevelDir.clear();
    for (const std::string &candidate : candidates)
        if (isFolder(candidate))
        {
            mLevelDir = candidate;
            return;
        }
}

void FolderManager::resolveLevelDir(const GameSettings &settings)
{
    resolveLevelDir(settings.getCmdLineParamString(LEVEL_DIR), settings.getIniSettings().levelDir);
}

namespace
{
// Whether folder, with its links and ".." resolved, lies in root's tree.
bool isInsideFolder(const std::string &folder, const std::string &root)
{
    std::error_code error;
    // Both paths are made canonical before they are compared; a comparison of the plain text would
    // be fooled by links and "..".
    const std::filesystem::path base = std::filesystem::weakly_canonical(root, error);
    if (error) return false;
    const std::filesystem::path target = std::filesystem::weakly_canonical(folder, error);
    if (error) return false;
    const std::filesystem::path relative = target.lexically_relative(base);
    // With root /data, the folder /data/levels/../../etc becomes /etc, whose relative path
    // "../etc" starts with ".." and is refused. The root itself gives "." and counts as inside. An
    // empty result means that no relative path exists.
    return !relative.empty() && *relative.begin() != "..";
}
} // namespace

std::string FolderManager::findLevelFolder(const std::string &name) const
{
    const std::string &root = mRootDataDir;
    if (name.empty() || root.empty()) return "";
    // The bare name is taken relative to the working folder, so it may exist and still lie outside
    // the root; the loop then goes on to the two candidates under the root.
    const std::string candidates[] = {name, joinPathWithSlash(root, joinPathWithSlash(LevelsSubfolder, name)),
                                      joinPathWithSlash(root, name)};
    for (const std::string &candidate : candidates)
        if (isFolder(candidate) && isInsideFolder(candidate, root)) return candidate;
    return "";
}

std::string FolderManager::findFile(const std::string &name, const std::vector<std::string> &folders,
                                    const std::vector<std::string> &extensions)
{
    // c_str() ends at the first zero byte, so isValidFileName sees only the part before it; the
    // second test rejects names that hide more text behind one.
    if (!isValidFileName(name.c_str()) || name.find('\0') != std::string::npos) return "";

    // A dotted name gets no extension added: "map.v2" finds a file "map.v2" but not
    // "map.v2.level".
    if (name.find('.') != std::string::npos)
    {
        for (const std::string &folder : folders)
            if (std::string path = findDottedName(folder, name); !path.empty()) return path;
        return "";
    }

    // Extensions form the outer loop, so for a levelgen "x.levelgen" in the script folder is taken
    // before "x.lua" in the level folder.
    for (const std::string &extension : extensions)
    {
        if (extension.empty()) break;
        for (const std::string &folder : folders)
            if (std::string path = findWithExtension(folder, name, extension); !path.empty()) return path;
    }
    return "";
}

std::string FolderManager::findLevelFile(const std::string &name) const
{
    return findFile(name, {mLevelDir}, LevelExtensions);
}

std::string FolderManager::findLevelGenScript(const std::string &name) const
{
    return findFile(name, getScriptFolderList(), LevelGenExtensions);
}

std::string FolderManager::findScriptFile(const std::string &name) const
{
    return findFile(name, getHelperScriptFolderList(), LuaExtensions);
}

std::string FolderManager::findPlugin(const std::string &name) const
{
    return findFile(name, getPluginFolderList(), LuaExtensions);
}

std::string FolderManager::findBotFile(const std::string &name) const
{
    return findFile(name, {mRobotDir}, BotExtensions);
}

std::vector<std::string> FolderManager::getScriptFolderList() const
{
    // The order decides which file wins when both folders hold the same name with the same
    // extension: here the one beside the levels.
    return {mLevelDir, mLuaDir};
}

std::vector<std::string> FolderManager::getHelperScriptFolderList() const
{
    // Here the script folder comes first, so a helper script there takes precedence over one of
    // the same name in the level or robot folder.
    return {mLuaDir, mLevelDir, mRobotDir};
}

std::vector<std::string> FolderManager::getPluginFolderList() const
{
    return {mPluginDir};
}

std::string findLevelFileInFolder(const std::string &folder, const std::string &name)
{
    return FolderManager::findFile(name, {folder}, LevelExtensions);
}

std::vector<std::string> findAllLevelFilesInFolder(const std::string &folder)
{
    TNL::Vector<std::string> found;
    const std::string filter[] = {"level"};
    // A readable folder without levels also gives an empty list, but only a failed read is logged.
    if (!getFilesFromFolder(folder, found, filter, 1))
    {
        TNL::logTyped(TNL::LogError, "Could not read any levels from the levels folder \"%s\".",
                      folder.c_str());
        return {};
    }
    std::vector<std::string> levels(found.begin(), found.end());
    std::sort(levels.begin(), levels.end(), lessIgnoringCase);
    return levels;
}

const std::string &getStatsDatabaseBaseName()
{
    return gStatsDatabaseBaseName;
}

} // namespace Vyn
