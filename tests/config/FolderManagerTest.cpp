/*
 * Checks how data folders are chosen and how files are looked up in them. A FolderManager built
 * from command line values is passed to resolveDirs, which keeps the folders given there and fills
 * the rest from the root folder or from plain names. The level folder is settled apart, by
 * resolveLevelDir, because it also depends on the INI file. The finders then search the resolved
 * folders, and these tests run them against real folders made for each test.
 */
#include "config/FolderManager.h"
#include "IniTestFiles.h"
#include "config/GameSettings.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Vyn;
using Names = std::vector<std::string>;

namespace
{

// The constructor takes eleven strings in a fixed order: level, robot, sound, music, INI, log,
// screenshot, script, root, plugin and font folder. Being of one type, swapped arguments would
// still compile. Here the sixth and ninth are filled.
FolderManager fromCmdLine(const std::string &root, const std::string &logDir = "")
{
    return FolderManager("", "", "", "", "", logDir, "", "", root, "", "");
}

TEST(FolderManagerTest, NoRootGivesPlainSubfolderNames)
{
    FolderManager folders;
    folders.resolveDirs(fromCmdLine(""));
    EXPECT_EQ(folders.getRobotDir(), "robots");
    EXPECT_EQ(folders.getLuaDir(), "scripts");
    EXPECT_EQ(folders.getScreenshotDir(), "screenshots");
    EXPECT_EQ(folders.getMusicDir(), "music");
    EXPECT_EQ(folders.getPluginDir(), "editor_plugins");
    EXPECT_EQ(folders.getSfxDir(), "sfx");
    EXPECT_EQ(folders.getFontsDir(), "fonts");
    EXPECT_EQ(folders.getIniDir(), "");
    EXPECT_EQ(folders.getLogDir(), "");
    EXPECT_EQ(folders.getRootDataDir(), "");
    // Takes no manager as an argument: it follows the folders resolved last in this process, so it
    // has to be read right after the call being tested.
    EXPECT_EQ(getStatsDatabaseBaseName(), "stats");
}

// The separator is taken from the root itself: a root with backslashes gets a backslash, "/opt/vt"
// a slash.
TEST(FolderManagerTest, RootFoldersJoinWithTheRootsSeparator)
{
    FolderManager folders;
    folders.resolveDirs(fromCmdLine("C:\\Data"));
    EXPECT_EQ(folders.getRobotDir(), "C:\\Data\\robots");
    // The INI and log folders are the root itself, ending in a separator, not subfolders of it.
    EXPECT_EQ(folders.getIniDir(), "C:\\Data\\");
    EXPECT_EQ(folders.getLogDir(), "C:\\Data\\");
    EXPECT_EQ(getStatsDatabaseBaseName(), "C:\\Data\\stats");
    // Sounds, like the fonts below, keep their plain name and do not move under the root.
    EXPECT_EQ(folders.getSfxDir(), "sfx");

    // Resolving again on the same object replaces the results of the first root.
    folders.resolveDirsFromRoot("/opt/vt");
    EXPECT_EQ(folders.getRobotDir(), "/opt/vt/robots");
    EXPECT_EQ(folders.getPluginDir(), "/opt/vt/editor_plugins");
    EXPECT_EQ(folders.getIniDir(), "/opt/vt/");
    EXPECT_EQ(folders.getFontsDir(), "fonts");
    EXPECT_EQ(getStatsDatabaseBaseName(), "/opt/vt/stats");
}

TEST(FolderManagerTest, CommandLineFoldersWinOverTheRoot)
{
    FolderManager folders;
    // Each argument has a different value, so a mix-up in the order would show in the checks
    // below.
    folders.resolveDirs(
        FolderManager("lv", "bots", "snd", "tunes", "cfg", "logs", "shots", "lua", "/root", "plug", "type"));
    EXPECT_EQ(folders.getRobotDir(), "bots");
    EXPECT_EQ(folders.getSfxDir(), "snd");
    EXPECT_EQ(folders.getMusicDir(), "tunes");
    EXPECT_EQ(folders.getIniDir(), "cfg");
    EXPECT_EQ(folders.getScreenshotDir(), "shots");
    EXPECT_EQ(folders.getLuaDir(), "lua");
    EXPECT_EQ(folders.getPluginDir(), "plug");
    EXPECT_EQ(folders.getFontsDir(), "type");
    EXPECT_EQ(folders.getLevelDir(), ""); // resolved after the INI file is read
    // Inside the log folder, not beside it under a glued name.
    EXPECT_EQ(getStatsDatabaseBaseName(), "logs/stats");
}

// The command line has to be read before resolveFolders, which takes its values from there.
// "-robotdir" wins over the root, while the screenshot folder, not given, falls under it.
TEST(FolderManagerTest, GameSettingsResolveFromTheCommandLine)
{
    GameSettings settings;
    settings.readCmdLineParams({"-rootdatadir", "/srv/vt", "-robotdir", "mybots"});
    settings.resolveFolders();
    FolderManager *folders = GameSettings::getFolderManager();
    EXPECT_EQ(folders->getRootDataDir(), "/srv/vt");
    EXPECT_EQ(folders->getRobotDir(), "mybots");
    EXPECT_EQ(folders->getScreenshotDir(), "/srv/vt/screenshots");
}

class FolderSearchTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        makeFolder("root");
        makeFolder("root/levels");
        makeFolder("root/levels/cup");
        makeFolder("root/own");
        makeFolder("ini");
        makeFolder("ini/sub");
        writeText("plainfile", "");
    }
};

// The candidates are tried from the most specific to the most general, and a name that matches
// nowhere falls back to a levels folder that exists. "own" is neither a folder as it stands nor
// inside root/levels, so root/own is taken; "nothere" fails there too and ends at root/levels.
TEST_F(FolderSearchTest, LevelFolderIsTheFirstCandidateThatIsAFolder)
{
    struct Case
    {
        std::string levelDir, root, iniDir, expected;
    };
    const std::string root = path("root");
    const Case cases[] = {
        {path("ini"), root, "", path("ini")},            // the option itself
        {"cup", root, "", root + "/levels/cup"},         // under the root's levels
        {"own", root, "", root + "/own"},                // under the root
        {"nothere", root, "", root + "/levels"},         // the root's levels
        {"sub", "", path("ini"), path("ini") + "/sub"},  // under the INI LevelDir
        {"nothere", "", path("ini"), path("ini")},       // the INI LevelDir
        {path("plainfile"), root, "", root + "/levels"}, // a file is no folder
        {"", path("nothere"), path("nothere"), ""},      // nothing exists ("levels" not here)
    };
    for (const Case &entry : cases)
    {
        // Sets the root alone, so a result can come from no folder but the root, the two arguments
        // or the working folder.
        FolderManager folders("", "", "", "", "", "", "", "", entry.root, "", "");
        folders.resolveLevelDir(entry.levelDir, entry.iniDir);
        EXPECT_EQ(folders.getLevelDir(), entry.expected) << entry.levelDir << " " << entry.root;
    }
}

TEST_F(FolderSearchTest, LevelsInTheWorkingFolderAreTheLastResort)
{
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    // The last candidate is the relative name "levels", which exists once the working folder is
    // the test's root.
    ASSERT_EQ(chdir(path("root").c_str()), 0);
    FolderManager folders("", "", "", "", "", "", "", "", "", "", "");
    folders.resolveLevelDir("nothere", "");
    EXPECT_EQ(folders.getLevelDir(), "levels");
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow. The check above is an EXPECT, which lets a mismatch still get here.
    ASSERT_EQ(chdir(saved), 0);
}

TEST_F(FolderSearchTest, DottedNamesAreTriedAsTheyAreInEveryFolder)
{
    makeFolder("a");
    makeFolder("b");
    writeText("b/x.levelgen", "");
    // A name with a dot is complete, so ".lua" is not added. Folder a has no such file and the
    // search goes on to b.
    EXPECT_EQ(FolderManager::findFile("x.levelgen", {path("a"), path("b")}, {".lua"}),
              path("b") + "/x.levelgen");
    EXPECT_EQ(FolderManager::findFile("x.lua", {path("a"), path("b")}, {".lua"}), "");
}

TEST_F(FolderSearchTest, EachExtensionIsTriedInAllFoldersBeforeTheNext)
{
    makeFolder("a");
    makeFolder("b");
    writeText("a/gen.lua", "");
    writeText("b/gen.levelgen", "");
    // Extensions form the outer loop and folders the inner one: ".levelgen" is looked for in a and
    // b first, so b/gen.levelgen wins over a/gen.lua although a comes earlier.
    EXPECT_EQ(FolderManager::findFile("gen", {path("a"), path("b")}, {".levelgen", ".lua"}),
              path("b") + "/gen.levelgen");
    EXPECT_EQ(FolderManager::findFile("gen", {path("a"), path("b")}, {"", ".levelgen"}),
              ""); // list ends at ""
}

TEST_F(FolderSearchTest, ExtensionsMatchInAnyCaseButNamesExactly)
{
    makeFolder("lv");
    writeText("lv/Arena.LEVEL", "");
    // The result has the spelling found on disk, not the one asked for.
    EXPECT_EQ(findLevelFileInFolder(path("lv"), "Arena"), path("lv") + "/Arena.LEVEL");
    EXPECT_EQ(findLevelFileInFolder(path("lv"), "Arena.level"), path("lv") + "/Arena.LEVEL");
    EXPECT_EQ(findLevelFileInFolder(path("lv"), "arena"), "");
}

TEST_F(FolderSearchTest, TheFindersTakeBareNamesOnly)
{
    makeFolder("robots");
    makeFolder("robots/inner");
    writeText("robots/inner/deep.bot", "");
    writeText("secret.bot", "");
    writeText("robots/plain", "");
    FolderManager folders("", path("robots"), "", "", "", "", "", "", "", "", "");
    // Several of these point at files that do exist, such as robots/inner/deep.bot, so an empty
    // result means the name was refused, not that nothing was there. The last one needs its length
    // of 7, or the string would end at the zero byte.
    for (const std::string &name : Names{"../secret", "../secret.bot", path("secret.bot"), "inner/deep",
                                         "inner\\deep", "..", ".", "", std::string("deep\0/x", 7)})
        EXPECT_EQ(folders.findBotFile(name), "") << name;
    EXPECT_EQ(folders.findBotFile("plain"), ""); // the name without an extension is not tried
}

TEST_F(FolderSearchTest, FindersSearchTheirFolders)
{
    for (const char *folder : {"levels", "scripts", "robots", "plugins"})
        makeFolder(folder);
    writeText("levels/map.level", "");
    writeText("levels/gen.levelgen", "");
    writeText("scripts/helper.lua", "");
    writeText("robots/helper2.lua", "");
    writeText("robots/bob.bot", "");
    writeText("plugins/tool.lua", "");
    FolderManager folders(path("levels"), path("robots"), "", "", "", "", "", path("scripts"), "",
                          path("plugins"), "");
    EXPECT_EQ(folders.findLevelFile("map"), path("levels") + "/map.level");
    EXPECT_EQ(folders.findLevelGenScript("gen"), path("levels") + "/gen.levelgen");
    // There is no "helper" among the levels, so the script generator search moves on to the
    // scripts folder; findScriptFile likewise reaches the robots folder.
    EXPECT_EQ(folders.findLevelGenScript("helper"), path("scripts") + "/helper.lua");
    EXPECT_EQ(folders.findScriptFile("helper2"), path("robots") + "/helper2.lua");
    EXPECT_EQ(folders.findBotFile("bob"), path("robots") + "/bob.bot");
    EXPECT_EQ(folders.findPlugin("tool"), path("plugins") + "/tool.lua");
    EXPECT_EQ(folders.findPlugin("missing"), "");
}

// The expected order shows that letters are compared as lower case: "_" sorts before "a" but after
// "Z", so folding to upper case would put _x.level last.
TEST_F(FolderSearchTest, LevelFilesOfAFolderAreSortedAndMissingFoldersLogged)
{
    makeFolder("lv");
    for (const char *name : {"b.level", "a.level", "c.txt", "Z.level", "A.level", "_x.level"})
        writeText(std::string("lv/") + name, "");
    // Ascending without regard to case; names equal that way in byte order.
    EXPECT_EQ(findAllLevelFilesInFolder(path("lv")),
              (Names{"_x.level", "A.level", "a.level", "b.level", "Z.level"}));

    // Has to exist before the call, as it collects what is logged from here on. A missing folder
    // gives an empty list and a message.
    LogCapture log(TNL::LogAllTypes);
    EXPECT_TRUE(findAllLevelFilesInFolder(path("none")).empty());
    EXPECT_TRUE(log.contains("Could not read any levels from the levels folder \"" + path("none") + "\"."));
}

} // namespace
