// The level parameters each game type offers the editor: the key lists in
// menu order, the items filled from the game type, and edited values
// written back.
#include "game/ClientInfo.h"
#include "game/gametypes/GameType.h"
#include "game/items/CoreGameType.h"
#include "game/items/HTFGameType.h"
#include "game/items/NexusGameType.h"
#include "game/items/RabbitGameType.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vyn;

namespace
{

// Joins the keys with commas in list order, so one string comparison catches a missing, extra or
// swapped key. The keys contain spaces but no commas, which keeps their boundaries readable. An
// empty list gives an empty string.
std::string joined(const TNL::Vector<std::string> &keys)
{
    std::string text;
    for (const std::string &key : keys)
        text += (text.empty() ? "" : ",") + key;
    return text;
}

TEST(ParameterMenu, EachGameTypeListsItsKeysInMenuOrder)
{
    const std::string head = "Level Name,Level Descr,Level Credits,Levelgen Script,";
    const std::string tail = "Allow Engr,Allow Robots";
    // Owns its game type through a base pointer, so the menu calls in the loop below reach the
    // subclass overrides.
    struct Case
    {
        std::unique_ptr<GameType> gameType;
        std::string keys;
    };
    // The shared head and tail leave just the differing middle in each row. Core has no Win Score,
    // Nexus has its own score key in that place, and Rabbit puts Flag Return Time ahead of Game
    // Time.
    Case cases[] = {
        {std::make_unique<GameType>(), head + "Game Time,Win Score,Min Players,Max Players," + tail},
        {std::make_unique<CoreGameType>(), head + "Game Time,Min Players,Max Players," + tail},
        {std::make_unique<HTFGameType>(), head + "Game Time,Win Score,Min Players,Point Earn Rate,Max Players," + tail},
        {std::make_unique<RabbitGameType>(),
         head + "Flag Return Time,Game Time,Win Score,Point Earn Rate,Min Players,Max Players," + tail},
        {std::make_unique<NexusGameType>(), head +
                                                "Game Time,Nexus Time to Open,Nexus Time Remain Open,Nexus Win Score,"
                                                "Min Players,Max Players," +
                                                tail},
    };
    for (const Case &c : cases)
    {
        // All cases run through the same assertions, so the trace tells which game type's list
        // failed.
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(joined(c.gameType->getParameterMenuKeys()), c.keys);
        // Every listed key has an item; an unknown key has none and saves nothing.
        for (const std::string &key : c.gameType->getParameterMenuKeys())
            EXPECT_TRUE(c.gameType->getParameterMenuItem(key).has_value()) << key;
        EXPECT_FALSE(c.gameType->getParameterMenuItem("Nonsense").has_value());
        EXPECT_FALSE(c.gameType->saveParameterMenuItem(MenuItemValue{}, "Nonsense"));
    }
}

TEST(ParameterMenu, ItemsShowTheGameTypesValuesAndSavingWritesThemBack)
{
    GameType gameType;
    gameType.setEndTime(90400); // rounds to 90 s
    TNL::Vector<std::string> script;
    script.push_back("gen.lua");
    script.push_back("arg");
    gameType.setScript(script);
    gameType.setMinRecPlayers(0);

    const std::optional<MenuItemDesc> time = gameType.getParameterMenuItem("Game Time");
    // Stops the test here if there is no item, because the lines below dereference the optional.
    ASSERT_TRUE(time);
    EXPECT_EQ(time->kind, MenuItemKind::TimeCounter);
    EXPECT_EQ(time->value, 90);
    EXPECT_EQ(time->minMessage, "Unlimited");
    EXPECT_EQ(gameType.getParameterMenuItem("Levelgen Script")->minMessage, "<None>");
    EXPECT_EQ(gameType.getParameterMenuItem("Min Players")->minMessage, "N/A");
    // The label shown can differ from the key. Lookup and saving go by the key, so a changed label
    // leaves them working.
    EXPECT_EQ(gameType.getParameterMenuItem("Level Credits")->label, "Level By:");

    // Zero is the time item's lowest value, shown as "Unlimited" above, and saving it must turn
    // the limit off.
    EXPECT_TRUE(gameType.saveParameterMenuItem({0, "0"}, "Game Time"));
    EXPECT_TRUE(gameType.isTimeUnlimited());
    // The saved text is one line that is split into words: the first becomes the script name, the
    // rest its arguments. Quotes hold words together and are dropped, so this line gives two
    // arguments, not three.
    EXPECT_TRUE(gameType.saveParameterMenuItem({0, "other.lua \"quoted arg\" x"}, "Levelgen Script"));
    EXPECT_EQ(gameType.getScriptName(), "other.lua");
    // Must hold before the arguments are indexed.
    ASSERT_EQ(gameType.getScriptArgs().size(), 2);
    EXPECT_EQ(gameType.getScriptArgs()[0], "quoted arg");
    EXPECT_TRUE(gameType.saveParameterMenuItem({0, ""}, "Levelgen Script"));
    EXPECT_EQ(gameType.getScriptLine(), "");
    EXPECT_TRUE(gameType.saveParameterMenuItem({0, "No"}, "Allow Robots"));
    EXPECT_FALSE(gameType.areBotsAllowed());
    EXPECT_TRUE(gameType.saveParameterMenuItem({0, "Castle"}, "Level Name"));
    EXPECT_STREQ(gameType.getLevelName().getString(), "Castle");
}

TEST(ParameterMenu, SubclassItemsConvertTheirUnits)
{
    NexusGameType nexus;
    EXPECT_EQ(nexus.getParameterMenuItem("Nexus Time to Open")->value, 60);
    EXPECT_EQ(nexus.getParameterMenuItem("Nexus Time Remain Open")->kind, MenuItemKind::TimeCounterSeconds);
    // The item counts seconds while the game type keeps milliseconds, so 20 is stored as 20000.
    EXPECT_TRUE(nexus.saveParameterMenuItem({20, "20"}, "Nexus Time Remain Open"));
    EXPECT_EQ(nexus.getNexusOpenTime(), 20000);
    // Nexus has its own key for the score, but the value lands in the winning score that the base
    // key also sets.
    EXPECT_TRUE(nexus.saveParameterMenuItem({700, "700"}, "Nexus Win Score"));
    EXPECT_EQ(nexus.getWinningScore(), 700);

    RabbitGameType rabbit;
    // A new Rabbit game has a return time of 30000 ms, shown as 30 seconds. Saving multiplies
    // back, so 45 becomes 45000.
    EXPECT_EQ(rabbit.getParameterMenuItem("Flag Return Time")->value, 30);
    EXPECT_TRUE(rabbit.saveParameterMenuItem({45, "45"}, "Flag Return Time"));
    EXPECT_EQ(rabbit.getFlagReturnTime(), 45000);

    HTFGameType htf;
    // The rate is stored as entered, with no change of unit.
    EXPECT_TRUE(htf.saveParameterMenuItem({30, "30"}, "Point Earn Rate"));
    EXPECT_EQ(htf.getPointEarnRate(), 30);
    // Keys the subclass does not handle go to the base.
    EXPECT_TRUE(htf.saveParameterMenuItem({9, "9"}, "Win Score"));
    EXPECT_EQ(htf.getWinningScore(), 9);
}

} // namespace
