// The whole main file: the default layout against the golden file, and files
// that stay byte for byte the same through any number of loads and saves.
#include "AllSections.h"
#include "IniTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vyn;

namespace
{
class IniRoundTripTest : public IniTestFolder
{
  protected:
    // One program start: a fresh model and fresh settings, load, save.
    std::string startProgram(const std::string &name)
    {
        CIniFile ini(path(name), FileAccess::OwnerOnly);
        AllSections all;
        EXPECT_TRUE(all.loadAndSave(ini));
        return fileText(name);
    }

    std::string goldenText() const
    {
        std::ifstream in(std::string(VANTREL_CONFIG_TEST_DATA) + "/vantrel.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(IniRoundTripTest, StartWithoutAFileWritesTheGoldenDefaults)
{
    std::string written = startProgram("vantrel.ini");
    ASSERT_FALSE(goldenText().empty());
    EXPECT_EQ(written, goldenText());
    EXPECT_EQ(fileMode("vantrel.ini"), 0600u);
}

TEST_F(IniRoundTripTest, RestartsKeepTheBytes)
{
    std::string first = startProgram("vantrel.ini");
    for (int run = 0; run < 3; run++)
        EXPECT_EQ(startProgram("vantrel.ini"), first) << "run " << run;
}

// The reload command runs the whole load again on the same objects.
TEST_F(IniRoundTripTest, ReloadsInOneRunKeepTheBytes)
{
    CIniFile ini(path("vantrel.ini"));
    AllSections all;
    ASSERT_TRUE(all.loadAndSave(ini)); // a start without a file
    std::string first = fileText("vantrel.ini");
    for (int reload = 0; reload < 3; reload++)
    {
        ASSERT_TRUE(all.loadAndSave(ini));
        EXPECT_EQ(fileText("vantrel.ini"), first) << "reload " << reload;
    }
    EXPECT_EQ(ini.findSection(""), -1);
    EXPECT_EQ(all.settings.pluginBindings.size(), 2u);
}

// A file edited by hand settles after the first save and then stays put.
TEST_F(IniRoundTripTest, HandEditedFileSettlesAfterOneSave)
{
    writeText("vantrel.ini", ";my own header\n"
                             "[LevelSkipList]\nSkipLevel0=a.level\nMine=b\n"
                             "[EditorPlugins]\n;my plugins\nPlugin1=Ctrl+1|one.lua|One\nPlugin2=broken\n"
                             "Plugin3=Ctrl+3|three.lua|Three\n"
                             "[RecentForeignServers]\nServer0=IP:1.1.1.1:1\nServer4=IP:2.2.2.2:2\n"
                             "[Host]\nMaxFPS=0\nAlertsVolume=15\nMysteryKey=kept\n;#\n"
                             "[Settings]\nLineWidth=10\nWindowXPos=-20\n"
                             "[Unknown]\nx=y\n"
                             "[QuickChatMessagesGroup9]\nKey=Q\n"
                             "[ServerBanList]\nBanItem3=1.2.3.4|bob|20110131T123000|30\n");
    std::string first = startProgram("vantrel.ini");
    EXPECT_EQ(startProgram("vantrel.ini"), first);
    EXPECT_EQ(startProgram("vantrel.ini"), first);

    CIniFile ini(path("vantrel.ini"));
    ini.readFile();
    EXPECT_EQ(ini.getHeaderComment(0), "my own header");
    EXPECT_EQ(ini.getSectionName(0), "LevelSkipList"); // kept its place
    EXPECT_EQ(ini.getValue("Unknown", "x"), "y");
    EXPECT_EQ(ini.getValue("Host", "MysteryKey"), "kept");
    EXPECT_EQ(ini.getValue("Settings", "LineWidth"), "10");
    EXPECT_EQ(ini.getSectionCommentCount("QuickChatMessagesGroup9"), 0);
    EXPECT_EQ(ini.findSection("QuickChatMessagesGroup1"), -1); // a group of its own: no defaults
}
} // namespace
