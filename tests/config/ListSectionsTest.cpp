// The list sections: what each reader takes, and that a list written back
// holds exactly the current list in the section's old place.
#include "config/ListSections.h"

#include "tnl/tnlLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;

namespace
{
using Strings = std::vector<std::string>;

// Key names in file order, so one comparison checks names, number and order together.
Strings keysOf(const CIniFile &ini, const char *section)
{
    Strings keys;
    ini.getAllKeys(section, keys);
    return keys;
}

// Collects log output in one string for as long as the object lives. It only has to exist while
// the code under test runs.
class CapturedLog : public TNL::LogConsumer
{
  public:
    std::string text;

  protected:
    void writeText(const char *line) override { text += line; }
};

TEST(ListSections, AlwaysPingListDefaultsToTheLocalNetwork)
{
    CIniFile ini("unused");
    IniSettings settings;
    // The section does not exist yet, so the built-in default is used. The write below then puts
    // it into the file where a user can edit it.
    readConnections(ini, settings);
    EXPECT_EQ(settings.alwaysPingList, Strings{"IP:Broadcast:28000"});
    writeConnections(ini, settings);
    EXPECT_EQ(ini.getValue(ConnectionsSection, "AlwaysPingList"), "IP:Broadcast:28000");

    // Entries are separated by commas, and the blanks around them must not become part of an
    // address.
    ini.setValue(ConnectionsSection, "AlwaysPingList", " IP:1.2.3.4:5 ,IP:6.7.8.9:10");
    readConnections(ini, settings);
    EXPECT_EQ(settings.alwaysPingList, (Strings{"IP:1.2.3.4:5", "IP:6.7.8.9:10"}));
}

TEST(ListSections, RecentServersWrittenBackHoldExactlyTheCurrentList)
{
    CIniFile ini("unused");
    // The neighbours before and after pin the position: a section that was deleted and appended
    // again would end up at index 2.
    ini.addSection("Before");
    for (int i = 0; i < 5; i++)
        ini.setValue(RecentForeignServersSection, "Server" + std::to_string(i),
                     "IP:10.0.0." + std::to_string(i) + ":1");
    ini.addSection("After");
    IniSettings settings;
    readConnections(ini, settings);
    EXPECT_EQ(settings.recentForeignServers.size(), 5u);

    // The list shrinks from five to two, so Server2 to Server4 have to disappear; otherwise the
    // next read would bring them back.
    settings.recentForeignServers = {"IP:1.1.1.1:1", "IP:2.2.2.2:2"};
    writeRecentForeignServers(ini, settings);
    EXPECT_EQ(keysOf(ini, RecentForeignServersSection), (Strings{"Server0", "Server1"}));
    EXPECT_EQ(ini.getSectionName(1), RecentForeignServersSection);
    readConnections(ini, settings);
    EXPECT_EQ(settings.recentForeignServers, (Strings{"IP:1.1.1.1:1", "IP:2.2.2.2:2"}));
}

TEST(ListSections, LoadoutPresetsKeepKeysOfInvalidPresets)
{
    CIniFile ini("unused");
    ini.setValue(LoadoutPresetsSection, "Preset1", "Boost,Shield,Phaser,Bouncer,Triple");
    ini.setValue(LoadoutPresetsSection, "Preset3", "typed by hand");
    // The reader returns the raw text of each slot, valid loadout or not, and empty text for the
    // missing Preset2.
    LoadoutPresetTexts read = readLoadoutPresets(ini);
    EXPECT_EQ(read[0], "Boost,Shield,Phaser,Bouncer,Triple");
    EXPECT_EQ(read[1], "");
    EXPECT_EQ(read[2], "typed by hand");

    // Empty text means there is nothing to store for that slot, so its key is left as it was:
    // Preset2 is not created and Preset3 keeps the typed text.
    writeLoadoutPresets(ini, {"Turbo,Shield,Phaser,Mine,Seeker", "", ""});
    EXPECT_EQ(ini.getValue(LoadoutPresetsSection, "Preset1"), "Turbo,Shield,Phaser,Mine,Seeker");
    EXPECT_EQ(ini.findKey(ini.findSection(LoadoutPresetsSection), "Preset2"), -1);
    EXPECT_EQ(ini.getValue(LoadoutPresetsSection, "Preset3"), "typed by hand");
    EXPECT_EQ(ini.getSectionCommentCount(LoadoutPresetsSection), 6);
}

TEST(ListSections, EditorPluginsParseBarSeparatedLines)
{
    CIniFile ini("unused");
    IniSettings settings;
    ini.addSection(EditorPluginsSection);
    // A section that exists but has no keys gives the defaults too.
    readEditorPlugins(ini, settings);
    EXPECT_EQ(settings.pluginBindings, IniSettings::getDefaultPluginBindings());

    // Any key name is accepted, and a third bar belongs to the help text, where it turns into a
    // space.
    ini.setValue(EditorPluginsSection, "Mine", "Ctrl+K|k.lua|two|words");
    readEditorPlugins(ini, settings);
    ASSERT_EQ(settings.pluginBindings.size(), 1u); // replaced, not appended
    EXPECT_EQ(settings.pluginBindings[0], (PluginBinding{"Ctrl+K", "k.lua", "two words"}));
}

TEST(ListSections, MalformedPluginLinesAreLoggedSkippedAndKept)
{
    CIniFile ini("unused");
    ini.setValue(EditorPluginsSection, "Plugin0", "only|two");
    ini.setValue(EditorPluginsSection, "Plugin1", "Ctrl+K|k.lua|help");
    IniSettings settings;
    CapturedLog log;
    readEditorPlugins(ini, settings);
    EXPECT_NE(log.text.find("Error parsing EditorPlugin defnition in INI: too few values (read: only|two)"),
              std::string::npos);
    ASSERT_EQ(settings.pluginBindings.size(), 1u);

    writeEditorPlugins(ini, settings);
    // The broken line keeps Plugin0, so the one good binding has to be written under Plugin1.
    // Numbering it from 0 regardless would overwrite the user's text.
    EXPECT_EQ(ini.getValue(EditorPluginsSection, "Plugin0"), "only|two");
    EXPECT_EQ(ini.getValue(EditorPluginsSection, "Plugin1"), "Ctrl+K|k.lua|help");
    EXPECT_EQ(ini.getKeyCount(EditorPluginsSection), 2);
}

// The help shows keys numbered from 1; a save must not add a second copy.
TEST(ListSections, PluginKeysNumberedFromOneGainNoDuplicate)
{
    CIniFile ini("unused");
    ini.setValue(EditorPluginsSection, "Plugin1", "Ctrl+1|one.lua|One");
    ini.setValue(EditorPluginsSection, "Plugin2", "Ctrl+2|two.lua|Two");
    IniSettings settings;
    // The first cycle renumbers the keys from 0, and the second starts from that result and must
    // change nothing more.
    for (int cycle = 0; cycle < 2; cycle++)
    {
        readEditorPlugins(ini, settings);
        writeEditorPlugins(ini, settings);
    }
    EXPECT_EQ(settings.pluginBindings.size(), 2u);
    EXPECT_EQ(keysOf(ini, EditorPluginsSection), (Strings{"Plugin0", "Plugin1"}));
    EXPECT_EQ(ini.getValue(EditorPluginsSection, "Plugin1"), "Ctrl+2|two.lua|Two");
}

TEST(ListSections, SkipListIsWrittenLowerCasedWithTheExtension)
{
    CIniFile ini("unused");
    ini.setValue(LevelSkipListSection, "MyLevel", "x.level");
    // The old note has to give way to the help text; the comment checks at the end would fail if
    // it stayed.
    ini.addSectionComment(LevelSkipListSection, "old note");
    ini.addSection("After");
    Strings skipList;
    readLevelSkipList(ini, skipList);
    EXPECT_EQ(skipList, Strings{"x.level"});

    // Three cases: no extension, an extension in capitals, and one in the middle of the name. Only
    // the first gains ".level"; the last already contains it.
    skipList = {"Foo", "Bar.LEVEL", "maps/Baz.level.old"};
    writeLevelSkipList(ini, skipList);
    EXPECT_EQ(keysOf(ini, LevelSkipListSection), (Strings{"SkipLevel0", "SkipLevel1", "SkipLevel2"}));
    EXPECT_EQ(ini.getValue(LevelSkipListSection, "SkipLevel0"), "foo.level");
    EXPECT_EQ(ini.getValue(LevelSkipListSection, "SkipLevel1"), "bar.level");
    EXPECT_EQ(ini.getValue(LevelSkipListSection, "SkipLevel2"), "maps/baz.level.old");
    // Lower-casing happens on the written text only, and the caller's list keeps its spelling.
    EXPECT_EQ(skipList[0], "Foo");
    EXPECT_EQ(ini.getSectionName(0), LevelSkipListSection); // not moved to the end
    EXPECT_EQ(ini.getSectionCommentCount(LevelSkipListSection), 10);
    EXPECT_EQ(ini.getSectionComment(LevelSkipListSection, 0), HelpRuleLine);
}

TEST(ListSections, BanListIsReplacedInPlace)
{
    CIniFile ini("unused");
    ini.setValue(ServerBanListSection, "BanItem7", "1.2.3.4|bob|20110131T123000|30");
    ini.setValue(ServerBanListSection, "Hand", "");
    ini.addSection("After");
    // The key name plays no part in reading, and the entry with an empty value is skipped.
    EXPECT_EQ(readServerBanList(ini), Strings{"1.2.3.4|bob|20110131T123000|30"});

    // The separator and the wildcard are passed in, and the sample line checked last shows both
    // within the help text.
    writeServerBanList(ini, {"*|eve|20120101T000000|60"}, "|", "*");
    // BanItem7 and Hand are both gone: the section is emptied before the new list is numbered from
    // 0.
    EXPECT_EQ(keysOf(ini, ServerBanListSection), Strings{"BanItem0"});
    EXPECT_EQ(ini.getSectionName(0), ServerBanListSection);
    EXPECT_EQ(ini.getSectionCommentCount(ServerBanListSection), 22);
    EXPECT_EQ(ini.getSectionComment(ServerBanListSection, 8), "   BanItem1=*|kolbrandix|20110131T123000|120");
}
} // namespace
