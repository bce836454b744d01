/*
 * Runs the main ini file's whole load and save path against real files and checks both the disk
 * and the memory afterwards. The fixture's load() acts as one program start over vantrel.ini,
 * freshDefaults() as a start with no file at all, and readBack() parses a result anew so that
 * checks see what was really written. Several tests compare a treated file with a fresh one, so
 * most expected sections, keys and help lines come from the program's own defaults. The quick-chat
 * tree is the exception to this separation: it is process-wide and gets rebuilt by each load.
 */
#include "config/MainIniFile.h"
#include "IniTestFiles.h"
#include "config/GameSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Vyn;
using TNL::S32;
using Names = std::vector<std::string>;

namespace
{

// Holds no ini or settings object of its own, so two load() calls in one test share only the files
// and process-wide state, as two starts would.
class MainIniFileTest : public IniTestFolder
{
  protected:
    // One start-up's worth of loading: a fresh settings object over the file.
    void load(const Names &args = {})
    {
        // Declared before settings, so it is destroyed after the object that was built from it.
        CIniFile ini(path("vantrel.ini"));
        GameSettings settings(ini);
        // Parameters go in before the file is loaded; the load must then respect them instead of
        // putting file values over them.
        settings.readCmdLineParams(args);
        loadSettingsFromIni(ini, settings);
    }

    static CIniFile readBack(const std::string &file)
    {
        CIniFile ini(file);
        // Reads the disk explicitly. The returned object is a snapshot, so a later save to the
        // same file does not change it.
        ini.readFile();
        return ini;
    }

    static Names sectionNames(const CIniFile &ini)
    {
        Names names;
        for (S32 i = 0; i < ini.getSectionCount(); i++)
            names.push_back(ini.getSectionName(i));
        return names;
    }

    // Comment lines in file order, without the comment sign but with the blank after it: "; my
    // volume notes" comes back as " my volume notes".
    static Names sectionComments(const CIniFile &ini, const std::string &section)
    {
        Names comments;
        for (S32 i = 0; i < ini.getSectionCommentCount(section); i++)
            comments.push_back(ini.getSectionComment(section, i));
        return comments;
    }

    // The file a start without any file writes.
    CIniFile freshDefaults()
    {
        // A subfolder of its own lets a test keep its own vantrel.ini next to the defaults.
        makeFolder("fresh");
        CIniFile ini(path("fresh/vantrel.ini"));
        GameSettings settings(ini);
        // Loading also saves: with nothing to read, this call alone creates the file that is read
        // back below.
        loadSettingsFromIni(ini, settings);
        return readBack(path("fresh/vantrel.ini"));
    }
};

// The order in which a save lays out sections when the file has none yet. ServerBanList is not
// listed because it is checked as the very last section, with the quick-chat groups standing in
// between.
const Names SaveOrder = {"Host",
                         "RecentForeignServers",
                         "LoadoutPresets",
                         "EditorPlugins",
                         "Connections",
                         "Effects",
                         "Sounds",
                         "Settings",
                         "Diagnostics",
                         "Levels",
                         "LevelSkipList",
                         "Updater",
                         "Testing",
                         "SavedLevelChangePasswords",
                         "SavedAdminPasswords",
                         "SavedOwnerPasswords",
                         "SavedServerPasswords",
                         "KeyboardKeyBindings",
                         "JoystickKeyBindings",
                         "QuickChatMessages"};

TEST_F(MainIniFileTest, NoFileGivesHeaderAndEverySectionInSaveOrder)
{
    CIniFile fresh = freshDefaults();

    // An assertion that stops the test, since the checks below index into these lines. The empty
    // last line counts as one of the eight.
    ASSERT_EQ(fresh.getHeaderCommentCount(), 8);
    EXPECT_EQ(fresh.getHeaderComment(0), "Vantrel configuration file");
    EXPECT_EQ(fresh.getHeaderComment(1), std::string(29, '='));
    EXPECT_EQ(fresh.getHeaderComment(6), " key=value");
    EXPECT_EQ(fresh.getHeaderComment(7), "");

    Names sections = sectionNames(fresh);
    // Twenty listed names plus the ban list make at least 21 sections; without this guard the
    // range below could run past the end of the vector.
    ASSERT_GE(sections.size(), SaveOrder.size() + 1);
    EXPECT_EQ(Names(sections.begin(), sections.begin() + SaveOrder.size()), SaveOrder);
    EXPECT_EQ(sections.back(), "ServerBanList");

    EXPECT_EQ(fresh.getKeyName("KeyboardKeyBindings", 0), "SelWeapon1");
    EXPECT_EQ(fresh.getValue("KeyboardKeyBindings", "SelNextWeapon"), "E");
    EXPECT_EQ(fresh.getValue("KeyboardKeyBindings", "SelNextWeapon2"), "Mouse wheel up");
    EXPECT_EQ(fresh.getValue("JoystickKeyBindings", "SelNextWeapon"), "Button 1");
    EXPECT_EQ(fresh.getValue("JoystickKeyBindings", "ShipUp"), "Up Arrow");
    EXPECT_EQ(fresh.getValue("Host", "ServerName"), "Vantrel host");
}

// A hand-written partial file: a few values, a section of the user's own
// with a comment, an unknown key, a Yes/No key spelt "true", a binding name
// in lower case and one that names no key.
const char *const PartialFile = "[Host]\n"
                                "ServerName=Hand host\n"
                                "MaxPlayers=16\n"
                                "MyOwnKey=kept\n"
                                "AllowGetMap=true\n"
                                "[Sounds]\n"
                                "; my volume notes\n"
                                "EffectsVolume=5\n"
                                "[KeyboardKeyBindings]\n"
                                "Fire=right-mouse\n"
                                "ShipUp=NoSuchKey\n"
                                "[Mine]\n"
                                "Anything=at all\n";

// One load completes the file, a second must not change a byte. That holds only if each written
// form reads back as the value it came from, so a new key with an unstable spelling would fail
// here.
TEST_F(MainIniFileTest, PartialFileIsWrittenBackCompleteAndThenStaysTheSame)
{
    writeText("vantrel.ini", PartialFile);
    load();
    CIniFile loaded = readBack(path("vantrel.ini"));
    CIniFile fresh = freshDefaults();

    // Every section and key of a fresh file, each section with its help,
    // except the one that already had the user's comment.
    for (const std::string &section : sectionNames(fresh))
    {
        // Stops the test on a missing section, because its index is passed to findKey in the loop
        // below.
        ASSERT_NE(loaded.findSection(section), -1) << section;
        // The check runs one way only, from fresh to loaded, so the user's extra key MyOwnKey and
        // section Mine do not disturb it.
        for (S32 key = 0; key < fresh.getKeyCount(section); key++)
            EXPECT_NE(loaded.findKey(loaded.findSection(section), fresh.getKeyName(section, key)), -1)
                << section << " " << fresh.getKeyName(section, key);
        // A single comment line is enough to keep the help text out of a section, so Sounds is
        // checked separately below.
        if (section != "Sounds")
        {
            EXPECT_EQ(sectionComments(loaded, section), sectionComments(fresh, section)) << section;
        }
    }
    // The partial file begins directly with [Host], so it counts as having no header and receives
    // all eight lines.
    EXPECT_EQ(loaded.getHeaderCommentCount(), 8);
    EXPECT_EQ(sectionComments(loaded, "Sounds"), Names{" my volume notes"});

    // Hand-written values stay; what no reader knows stays where it was.
    EXPECT_EQ(loaded.getValue("Host", "ServerName"), "Hand host");
    EXPECT_EQ(loaded.getValue("Host", "MaxPlayers"), "16");
    EXPECT_EQ(loaded.getValue("Host", "MyOwnKey"), "kept");
    // Only "yes", in any case, means Yes. The hand-written "true" is therefore read as No and
    // written back that way.
    EXPECT_EQ(loaded.getValue("Host", "AllowGetMap"), "No");
    EXPECT_EQ(loaded.getValue("Sounds", "EffectsVolume"), "5");
    EXPECT_EQ(loaded.getValue("Mine", "Anything"), "at all");
    // The hand-written sections keep indices 0 to 3: Host, Sounds, KeyboardKeyBindings, Mine. New
    // ones are appended behind them, not sorted in.
    EXPECT_EQ(loaded.findSection("Host"), 0);
    EXPECT_EQ(loaded.findSection("Mine"), 3);

    // Bindings: names read in any case, unknown names written back empty.
    EXPECT_EQ(loaded.getValue("KeyboardKeyBindings", "Fire"), "Right-mouse");
    // The fallback "missing" tells a key with an empty value from a key that is not there.
    EXPECT_EQ(loaded.getValue("KeyboardKeyBindings", "ShipUp", "missing"), "");
    // Existing keys keep their place too; in a fresh file SelWeapon1 comes first.
    EXPECT_EQ(loaded.getKeyName("KeyboardKeyBindings", 0), "Fire");
    EXPECT_EQ(loaded.getValue("JoystickKeyBindings", "Fire"), "Left-mouse");

    // A second start reads and writes the same bytes.
    std::string first = fileText("vantrel.ini");
    load();
    EXPECT_EQ(fileText("vantrel.ini"), first);
}

// Shows that the save order applies only to a file written from scratch: a section that is missing
// later goes to the end, even behind ServerBanList.
TEST_F(MainIniFileTest, ADeletedSectionComesBackAfterTheLastOne)
{
    CIniFile fresh = freshDefaults();
    std::string text = fileText("fresh/vantrel.ini");
    size_t host = text.find("[Host]");
    // Finds the newline in front of the next section. Had [Host] not been found, host + 1 would
    // wrap to 0 and the search would still run, so both results are checked before the text is
    // cut.
    size_t next = text.find("\n[", host + 1);
    ASSERT_NE(host, std::string::npos);
    ASSERT_NE(next, std::string::npos);
    // next points at the newline, so next + 1 keeps the following section's opening bracket.
    writeText("vantrel.ini", text.substr(0, host) + text.substr(next + 1));

    load();
    CIniFile loaded = readBack(path("vantrel.ini"));
    EXPECT_EQ(sectionNames(loaded).back(), "Host");
    EXPECT_EQ(loaded.getValue("Host", "ServerName"), "Vantrel host");
    EXPECT_EQ(sectionComments(loaded, "Host"), sectionComments(fresh, "Host"));
}

TEST_F(MainIniFileTest, ReloadWritesBackKeysDeletedSinceTheLastRead)
{
    writeText("vantrel.ini", "[Host]\nServerName=First\n");
    // The same two objects serve both loads, unlike in load(): at the second load "First" is gone
    // from the disk and can only come from them.
    CIniFile ini(path("vantrel.ini"));
    GameSettings settings(ini);
    loadSettingsFromIni(ini, settings);
    size_t treeSize = getQuickChatNodeTree().size();
    // Two boundary nodes make up an empty tree, so more than two means that messages were loaded.
    EXPECT_GT(treeSize, 2u);

    std::string text = fileText("vantrel.ini");
    size_t key = text.find("ServerName=First\n");
    ASSERT_NE(key, std::string::npos);
    // Removes the one line including its newline and leaves [Host] in place.
    writeText("vantrel.ini", text.erase(key, std::string("ServerName=First\n").size()));

    loadSettingsFromIni(ini, settings);
    EXPECT_EQ(readBack(path("vantrel.ini")).getValue("Host", "ServerName"), "First");
    EXPECT_EQ(getQuickChatNodeTree().size(), treeSize); // rebuilt, not appended to
}

TEST_F(MainIniFileTest, AnUnwritableFileLeavesTheSettingsInMemory)
{
    makeFolder("vantrel.ini"); // a folder where the file should be
    CIniFile ini(path("vantrel.ini"));
    GameSettings settings(ini);
    settings.readCmdLineParams({"-hostname", "Cmd host"});
    loadSettingsFromIni(ini, settings);
    // The load itself copes with the failed write; an explicit save reports it through its result.
    EXPECT_FALSE(saveSettingsToIni(ini, settings));
    EXPECT_EQ(settings.getHostName(), "Cmd host");
    // The command-line host name applies to this run only. The ini still gets the default, so a
    // parameter does not become a stored setting.
    EXPECT_EQ(ini.getValue("Host", "ServerName"), "Vantrel host");
}

// The default quick-chat messages are written on the first run and offered
// in that same run, also when the file cannot be written.
TEST_F(MainIniFileTest, AFirstRunOffersTheDefaultQuickChatMessages)
{
    for (const bool writable : {true, false})
    {
        SCOPED_TRACE(writable ? "no file yet" : "a folder in the file's place");
        const std::string file = writable ? "fresh.ini" : "folder.ini";
        if (!writable) makeFolder(file);
        CIniFile ini(path(file));
        GameSettings settings(ini);
        loadSettingsFromIni(ini, settings);
        const std::vector<QuickChatNode> &tree = getQuickChatNodeTree();
        // Looks for the message anywhere in the tree, as its position does not matter here.
        // isMsgItem rules out a group node.
        EXPECT_TRUE(std::any_of(tree.begin(), tree.end(),
                                [](const QuickChatNode &node)
                                { return node.isMsgItem && node.msg == "Thanks."; }));
    }
}

TEST_F(MainIniFileTest, HeaderCommentsAreAddedOnlyToAFileWithoutAny)
{
    CIniFile ini(path("vantrel.ini"));
    // One line of the user's own is enough to hold back the whole header; once it is deleted, the
    // same call on the same object adds all eight.
    ini.addHeaderComment(" mine");
    writeHeaderComments(ini);
    EXPECT_EQ(ini.getHeaderCommentCount(), 1);
    ini.deleteHeaderComments();
    writeHeaderComments(ini);
    EXPECT_EQ(ini.getHeaderCommentCount(), 8);
}

} // namespace
