// The level parameters every game type offers in the editor's parameter
// screen: their keys, their items and how an edited value is stored.
#include "game/gametypes/GameType.h"

#include "core/StringUtils.h"

#include <algorithm>

namespace Vyn
{

namespace
{
constexpr S32 MaxScriptLineLength = 255;
constexpr S32 MaxGameTimeSeconds = 60000;
constexpr S32 GameTimeStepSeconds = 5;
constexpr S32 MaxWinScore = 1000;
constexpr S32 MaxRecPlayers = 127;
constexpr U32 MsPerSecond = 1000;

MenuItemDesc playersDesc(const char *label, S32 value, const char *help)
{
    return counterDesc(label, value, 1, 0, MaxRecPlayers, "players", "N/A", help);
}
} // namespace

S32 GameType::findParameterKey(const TNL::Vector<std::string> &keys, const char *key)
{
    for (S32 i = 0; i < keys.size(); i++)
        if (keys[i] == key) return i;
    return -1;
}

TNL::Vector<std::string> GameType::getParameterMenuKeys() const
{
    TNL::Vector<std::string> keys;
    for (const char *key : {"Level Name", "Level Descr", "Level Credits", "Levelgen Script", "Game Time", "Win Score",
                            "Min Players", "Max Players", "Allow Engr", "Allow Robots"})
        keys.push_back(key);
    return keys;
}

std::optional<MenuItemDesc> GameType::getParameterMenuItem(const std::string &key) const
{
    if (key == "Level Name")
        return textEntryDesc("Level Name:", mLevelName.getString(), S32(MaxLevelNameLength), "",
                             "The level's name -- pick a good one!");
    if (key == "Level Descr")
        return textEntryDesc("Level Descr:", mLevelDescription.getString(), S32(MaxLevelDescriptionLength), "",
                             "A brief description of the level");
    if (key == "Level Credits")
        return textEntryDesc("Level By:", mLevelCredits.getString(), S32(MaxLevelCreditsLength), "",
                             "Who created this level?");
    if (key == "Levelgen Script")
        return textEntryDesc("Levelgen Script:", getScriptLine(), MaxScriptLineLength, "<None>",
                             "Levelgen script & args to be run when level is loaded");
    if (key == "Game Time")
        return timeCounterDesc("Game Time:", isTimeUnlimited() ? 0 : S32((mEndTime + MsPerSecond / 2) / MsPerSecond),
                               GameTimeStepSeconds, MaxGameTimeSeconds, "Unlimited", "Time game will last");
    if (key == "Win Score")
        return counterDesc("Score to Win:", mWinningScore, 1, 1, MaxWinScore, "points", "",
                           "Game ends when one team gets this score");
    if (key == "Min Players")
        return playersDesc("Min Players:", mMinRecPlayers,
                           "Min. players you would recommend for this level (to help server select the next level)");
    if (key == "Max Players")
        return playersDesc("Max Players:", mMaxRecPlayers,
                           "Max. players you would recommend for this level (to help server select the next level)");
    if (key == "Allow Engr")
        return yesNoDesc("Allow Engineer Module:", mEngineerEnabled, "Allow players to use the Engineer module?");
    if (key == "Allow Robots") return yesNoDesc("Allow Robots:", mBotsAllowed, "Allow players to add robots?");
    return std::nullopt;
}

bool GameType::saveParameterMenuItem(const MenuItemValue &item, const std::string &key)
{
    if (key == "Level Name")
        setLevelName(StringTableEntry(item.text.c_str()));
    else if (key == "Level Descr")
        setLevelDescription(StringTableEntry(item.text.c_str()));
    else if (key == "Level Credits")
        setLevelCredits(StringTableEntry(item.text.c_str()));
    else if (key == "Levelgen Script")
    {
        TNL::Vector<std::string> words;
        for (const std::string &word : parseString(item.text))
            words.push_back(word);
        setScript(words);
    }
    else if (key == "Game Time")
        setEndTime(U32(std::max(item.intValue, 0)) * MsPerSecond);
    else if (key == "Win Score")
        setWinningScore(item.intValue);
    else if (key == "Min Players")
        setMinRecPlayers(item.intValue);
    else if (key == "Max Players")
        setMaxRecPlayers(item.intValue);
    else if (key == "Allow Engr")
        setEngineerEnabled(item.intValue != 0);
    else if (key == "Allow Robots")
        setBotsAllowed(item.intValue != 0);
    else
        return false;
    return true;
}

} // namespace Vyn
