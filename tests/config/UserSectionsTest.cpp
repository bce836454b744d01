// The Levels section, the saved-password sections and the user-settings file.
#include "config/LevelsSection.h"
#include "config/SavedPasswords.h"

#include "IniTestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{
// Plain strings let the tests compare the whole list, order included, in one step.
std::vector<std::string> levelNames(const IniSettings &settings)
{
    std::vector<std::string> names;
    for (const TNL::StringTableEntry &entry : settings.levelList)
        names.push_back(entry.getString());
    return names;
}

// Keys are ordered as lower-cased text, not by number: level1, level10, level2, hence c before b.
// The key with an empty value adds no level.
TEST(LevelsSection, LevelsAreOrderedByKeyIgnoringCase)
{
    CIniFile ini("unused");
    ini.setValue(LevelsSectionName, "Level2", "b.level");
    ini.setValue(LevelsSectionName, "Level10", "c.level");
    ini.setValue(LevelsSectionName, "level1", "a.level");
    ini.setValue(LevelsSectionName, "Level", "");
    IniSettings settings;
    readLevelsSection(ini, settings);
    readLevelsSection(ini, settings); // a reload lists each level once
    EXPECT_EQ(levelNames(settings), (std::vector<std::string>{"a.level", "c.level", "b.level"}));
}

// Reading a missing section leaves the list empty. Writing then adds ten lines of instructions but
// no keys, so no level is made up for the user.
TEST(LevelsSection, MissingSectionIsAddedWithItsInstructionsOnly)
{
    CIniFile ini("unused");
    IniSettings settings;
    readLevelsSection(ini, settings);
    EXPECT_TRUE(settings.levelList.empty());
    writeLevelsSection(ini);
    EXPECT_EQ(ini.getSectionCommentCount(LevelsSectionName), 10);
    EXPECT_EQ(ini.getKeyCount(LevelsSectionName), 0);
    EXPECT_EQ(ini.getSectionComment(LevelsSectionName, 8).substr(0, 10), "This list ");
}

TEST(SavedPasswords, EntriesBelongToOneAddressAndName)
{
    CIniFile ini("unused");
    setSavedPassword(ini, SavedServerPasswordsSection, "IP:10.0.0.1:28000", "Home", "hash1");
    EXPECT_EQ(getSavedPassword(ini, SavedServerPasswordsSection, "IP:10.0.0.1:28000", "Home"), "hash1");
    // Another server announcing the same name gets nothing.
    EXPECT_EQ(getSavedPassword(ini, SavedServerPasswordsSection, "IP:6.6.6.6:28000", "Home"), "");
    // The section is part of the identity as well: the same address and name hold a separate
    // password for each kind of access.
    EXPECT_EQ(getSavedPassword(ini, SavedAdminPasswordsSection, "IP:10.0.0.1:28000", "Home"), "");
    // The result tells whether there was an entry to remove, so the second call returns false.
    EXPECT_TRUE(forgetSavedPassword(ini, SavedServerPasswordsSection, "IP:10.0.0.1:28000", "Home"));
    EXPECT_FALSE(forgetSavedPassword(ini, SavedServerPasswordsSection, "IP:10.0.0.1:28000", "Home"));
}

// Adds nothing to its base. It gives the file tests a suite name of their own, since googletest
// does not allow TEST and TEST_F in one suite.
class SavedPasswordFileTest : public IniTestFolder
{
};

// Announced names are outside input: none may add lines, sections or keys.
TEST_F(SavedPasswordFileTest, HostileNamesStayOneKey)
{
    // Each name holds something with a meaning in an ini file or in the key itself: line breaks
    // and brackets, '=', comment signs, outer blanks, '%' as the escape sign and '|' as the
    // separator. The last one has bytes outside ASCII.
    const char *names[] = {"x]\n[Host]\nServerPassword=owned",
                           "a=b",
                           ";comment",
                           "[Sec]",
                           "  spaced  ",
                           "50%|pipe",
                           "#",
                           "\xE2\x98\x85 star"};
    CIniFile ini(path("p.ini"));
    for (const char *name : names)
        setSavedPassword(ini, SavedOwnerPasswordsSection, "IP:1.2.3.4:5", name, std::string("pw-") + name);
    ASSERT_TRUE(ini.writeFile());

    // A second object parses the written file, so the checks cover the round trip and not the
    // memory of the first.
    CIniFile back(path("p.ini"));
    back.readFile();
    EXPECT_EQ(back.getSectionCount(), 1);
    // Eight names must give eight keys: none is lost, split or merged with another.
    EXPECT_EQ(back.getKeyCount(SavedOwnerPasswordsSection), S32(std::size(names)));
    for (const char *name : names)
        EXPECT_EQ(getSavedPassword(back, SavedOwnerPasswordsSection, "IP:1.2.3.4:5", name).substr(0, 3),
                  "pw-")
            << name;
    // '=' has the code 3D in hexadecimal and becomes %3D, while the separator between address and
    // name stays a plain '|'.
    EXPECT_EQ(savedPasswordKey("IP:1.2.3.4:5", "a=b"), "IP:1.2.3.4:5|a%3Db");
}

// Storing a password first creates the section without help. The later write adds three lines to
// each of the four sections, and the existing one keeps both its key and its place at the front.
TEST(SavedPasswords, SectionsRegainTheirHelpButKeepTheirKeys)
{
    CIniFile ini("unused");
    setSavedPassword(ini, SavedAdminPasswordsSection, "IP:1.2.3.4:5", "S", "h");
    writeSavedPasswordSections(ini);
    for (const char *section : {SavedLevelChangePasswordsSection, SavedAdminPasswordsSection,
                                SavedOwnerPasswordsSection, SavedServerPasswordsSection})
        EXPECT_EQ(ini.getSectionCommentCount(section), 3) << section;
    EXPECT_EQ(ini.getSectionName(0), SavedAdminPasswordsSection);
    EXPECT_EQ(ini.getKeyCount(SavedAdminPasswordsSection), 1);
}

class UserSettingsFileTest : public IniTestFolder
{
};

TEST_F(UserSettingsFileTest, LevelupFlagsPerPlayer)
{
    // Ann's list has ten letters, one more than the nine flags that exist. The Y in tenth place
    // must be ignored, so only index 2 is set. Bob has a section but no list.
    writeText("usersettings.ini", "[Ann]\nLevelupItemsAlreadySeenList=NNYNNNNNNY\n[Bob]\n");
    CIniFile userIni(path("usersettings.ini"));
    userIni.readFile();
    UserSettingsMap users;
    users["Bob"].name = "Bob";
    users["Bob"].levelupItemsAlreadySeen[0] = true;
    readLevelupItemsSeen(userIni, users);
    for (int i = 0; i < LevelupItemCount; i++)
        EXPECT_EQ(users["Ann"].levelupItemsAlreadySeen[i], i == 2) << i;
    EXPECT_TRUE(users["Bob"].levelupItemsAlreadySeen[0]); // the earlier record stays

    // Cy is in neither the map nor the file and gets a new section with nine N.
    writeLevelupItemsSeen("Cy", userIni, users);
    users["Ann"].levelupItemsAlreadySeen[8] = true;
    writeLevelupItemsSeen("Ann", userIni, users);
    // Each call saves the file itself and touches only the player named, so Bob's flag, set in
    // memory alone, does not appear. Ann's last Y is index 8, set just above.
    EXPECT_EQ(fileText("usersettings.ini"), "[Ann]\nLevelupItemsAlreadySeenList=NNYNNNNNY\n\n[Bob]\n\n"
                                            "[Cy]\nLevelupItemsAlreadySeenList=NNNNNNNNN\n\n");
}
} // namespace
