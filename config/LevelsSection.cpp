/*
 * Moves two separate kinds of data between INI files and memory: the list of levels to host, and
 * each player's flags for level-up items already seen. The level list travels one way, since its
 * writer adds help text and no keys. The flags travel both ways as one yes/no text per player
 * section. Read them into the map before writing any, because a name not yet in the map starts
 * with all flags clear and that would replace what the file holds.
 */
#include "config/LevelsSection.h"

#include "core/StringUtils.h"

#include <algorithm>
#include <vector>

namespace Vyn
{

namespace
{
const char *const Section = LevelsSectionName;
const char *const LevelupKey = "LevelupItemsAlreadySeenList";

const std::vector<std::string> LevelsHelp = {
    HelpRuleLine,
    " All levels in this section will be loaded when you host a game in Server mode.",
    " You can call the level keys anything you want (within reason), and the levels will be sorted",
    " by key name and will appear in that order, regardless of the order the items are listed in.",
    " Example:",
    " Level1=ctf.level",
    " Level2=zonecontrol.level",
    " ... etc ...",
    "This list can be overidden on the command line with the -leveldir, -rootdatadir, or -levels parameters.",
    HelpRuleLine,
};
} // namespace

void readLevelsSection(const CIniFile &ini, IniSettings &settings)
{
    S32 section = ini.findSection(Section);
    if (section < 0) return;

    std::vector<std::string> keys;
    ini.getAllKeys(section, keys);
    // Keys that differ only in case compare as equal; the stable sort leaves those in the order
    // getAllKeys gave them.
    std::stable_sort(keys.begin(), keys.end(), lessIgnoringCase);

    // Replaced, not appended to: a reload of the file would list every level twice.
    settings.levelList.clear();
    for (const std::string &key : keys)
    {
        std::string level = ini.getValue(section, key, "");
        if (!level.empty()) settings.levelList.push_back(TNL::StringTableEntry(level.c_str(), true));
    }
}

void writeLevelsSection(CIniFile &ini)
{
    addSectionHelp(ini, Section, LevelsHelp);
}

void readLevelupItemsSeen(const CIniFile &userIni, UserSettingsMap &users)
{
    for (S32 i = 0; i < userIni.getSectionCount(); i++)
    {
        UserSettings record;
        record.name = userIni.getSectionName(i);
        readYesNoFlags(userIni.getValue(i, LevelupKey, ""), record.levelupItemsAlreadySeen, LevelupItemCount);
        users.emplace(record.name, record);
    }
}

void writeLevelupItemsSeen(const std::string &name, CIniFile &userIni, UserSettingsMap &users)
{
    UserSettings &record = users[name];
    // A record that operator[] has just created has an empty name, so it is filled in here.
    record.name = name;
    userIni.setValue(name, LevelupKey, writeYesNoFlags(record.levelupItemsAlreadySeen, LevelupItemCount),
                     true);
    userIni.writeFile();
}

} // namespace Vyn
