// The level lines of zones, goal zones, pickups and flags: read, refused
// and written back, and what a flag line adds to its game.
#include "core/GridDatabase.h"
#include "core/StringUtils.h"
#include "game/items/FlagItem.h"
#include "game/items/GoalZone.h"
#include "game/items/PickupItem.h"
#include "game/items/Spawn.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "tests/game/LoadedLevel.h"
#include "tests/game/TestGame.h"
#include "tests/game/items/LevelLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Feeds level text to the object classes and compares what they write back, which shows both what
// was understood and what was dropped. Single lines go through readLevelLine, mostly as tables run
// by expectLines, and yield an object that is never added to a game. Tests of what a line does to
// its game load a whole level through LoadedLevel and search the object database instead. Words
// that are no numbers are treated differently by class: zones skip them, while pickups and flags
// read them as 0.
struct LineCase
{
    std::string line; // keyword and words, as a level holds them
    bool accepted;
    // Not looked at for a refused line, which has no object to write.
    std::string written; // toLevelCode after reading
};

// An ASSERT leaves only this function, so the first line with the wrong outcome hides the ones
// after it in the table.
void expectLines(const std::vector<LineCase> &cases)
{
    for (const LineCase &entry : cases)
    {
        // Declared before the object so that it is destroyed after it, and made anew so that no
        // line sees another's effects.
        TestGame game;
        std::unique_ptr<VtObject> object = readLevelLine<VtObject>(entry.line, &game);
        ASSERT_EQ(object != nullptr, entry.accepted) << entry.line;
        if (!object) continue;
        EXPECT_EQ(object->toLevelCode(), entry.written) << entry.line;
    }
}

// Each number has a leading space, so the text can directly follow a keyword. Even places hold
// squares and odd places ten times their index: numbers(6) is " 0 10 1 30 4 50", the points (0,
// 10), (1, 30), (4, 50). They lie on a parabola, so no three are collinear and no two coincide.
std::string numbers(S32 count)
{
    std::string text;
    for (S32 i = 0; i < count; i++)
        text += " " + std::to_string(i % 2 ? i * 10 : (i / 2) * (i / 2));
    return text;
}

TEST(ZoneLines, ReadRefusedAndWrittenBack)
{
    // A zone needs three points that are not all the same. Words beginning with a letter are
    // dropped before the numbers are paired, so "0 0 foo 100 0 100 100" still gives (0, 0), (100,
    // 0), (100, 100).
    expectLines({
        {"Zone 0 0 100 0 100 100", true, "Zone 0 0 100 0 100 100"},
        {"Zone 0 0 100 0", false, ""},
        {"Zone 0 0 0 0 0 0", false, ""},
        // Collinear: the extent is 200 by 0, which is no single point.
        {"Zone 0 0 100 0 200 0", true, "Zone 0 0 100 0 200 0"},
        {"Zone 0 0 foo 100 0 100 100", true, "Zone 0 0 100 0 100 100"},
        {"Zone a b c d e f", false, ""},
        {"Zone", false, ""},
        // Junk that begins with no letter reads as a number.
        {"Zone 0 0 100 0 100 100 -", true, "Zone 0 0 100 0 100 100"},
    });
}

TEST(ZoneLines, KeepAtMost129Words)
{
    TestGame game;
    // Uncut, 140 numbers would make 70 points.
    std::unique_ptr<VtObject> zone = readLevelLine<VtObject>("Zone" + numbers(140), &game);
    ASSERT_NE(zone, nullptr);
    // 129 numbers: 64 points, the 129th pairs with nothing.
    EXPECT_EQ(zone->getOutline()->size(), 64);
}

TEST(ZoneLines, CoordinatesScaleByTheGridSize)
{
    TestGame game;
    // Must come before the line is read, since reading it scales the points: 100 * 255 is 25500.
    game.setLegacyGridSize(255);
    std::unique_ptr<VtObject> zone = readLevelLine<VtObject>("Zone 0 0 100 0 100 100", &game);
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->getOutline()->size(), 3);
    EXPECT_EQ((*zone->getOutline())[2], Point(25500, 25500));
    // The triangle covers the half where y is below x, so swapping the two coordinates moves the
    // point outside.
    EXPECT_TRUE(static_cast<Zone *>(zone.get())->containsPoint(Point(20000, 10000)));
    EXPECT_FALSE(static_cast<Zone *>(zone.get())->containsPoint(Point(10000, 20000)));
}

TEST(GoalZoneLines, ReadRefusedAndWrittenBack)
{
    // The first number is the team and only the rest are paired. "0 0 100 0 100 100" therefore
    // leaves five numbers, two whole points, and is refused. A leading word such as "team" is
    // skipped before the team is read. Negative teams are kept as they stand.
    expectLines({
        {"GoalZone 1 0 0 100 0 100 100", true, "GoalZone 1 0 0 100 0 100 100"},
        {"GoalZone 0 0 100 0 100 100", false, ""},
        {"GoalZone -1 0 0 100 0 100 100", true, "GoalZone -1 0 0 100 0 100 100"},
        {"GoalZone -2 0 0 100 0 100 100", true, "GoalZone -2 0 0 100 0 100 100"},
        {"GoalZone team 1 0 0 100 0 100 100", true, "GoalZone 1 0 0 100 0 100 100"},
        {"GoalZone 1 5 5 5 5 5 5", false, ""},
        {"GoalZone", false, ""},
    });
}

TEST(PickupLines, ReadRefusedAndWrittenBack)
{
    // The third word is the regeneration time in seconds, 20 when absent and 0 when negative. It
    // counts only if it is the last: with "5 extra" the line has four words and falls back to 20.
    // Position words are not skipped, so "junk" becomes x = 0.
    expectLines({
        {"RepairItem 10 20", true, "RepairItem 10 20 20"},
        {"RepairItem 10 20 5", true, "RepairItem 10 20 5"},
        {"RepairItem 10 20 0", true, "RepairItem 10 20 0"},
        {"RepairItem 10 20 -3", true, "RepairItem 10 20 0"},
        {"RepairItem 10 20 5 extra", true, "RepairItem 10 20 20"},
        {"RepairItem 10", false, ""},
        {"RepairItem junk 20 soon", true, "RepairItem 0 20 0"},
        {"EnergyItem 1 2", true, "EnergyItem 1 2 20"},
        {"EnergyItem 1 2 100000", true, "EnergyItem 1 2 100000"},
    });
}

TEST(PickupLines, RegenTimesBecomeMillisecondsWithoutWrapping)
{
    EXPECT_EQ(PickupItem::regenPeriodMs(0), 0u);
    EXPECT_EQ(PickupItem::regenPeriodMs(-5), 0u);
    EXPECT_EQ(PickupItem::regenPeriodMs(20), 20000u);
    // 4294968 s is past what 32-bit ms hold: the period saturates.
    EXPECT_EQ(PickupItem::regenPeriodMs(4294968), 0xFFFFFFFFu);

    RepairItem item;
    item.setRegenTime(4294968);
    // Hiding the item starts its timer with the period, so the time must be set first.
    item.hide();
    EXPECT_EQ(item.getRegenTimer().getCurrent(), 0xFFFFFFFFu);
    TNL::Vector<std::string> keys, values;
    item.fillAttributesVectors(keys, values);
    // The attribute shows the seconds as they were set, not the saturated period turned back into
    // seconds.
    EXPECT_EQ(values[0], "4294968 secs");
}

TEST(FlagLines, ReadRefusedAndWrittenBack)
{
    // A fourth word is accepted but not written back, because it goes to the flag's spawn, as the
    // next test shows. A team that is no number reads as 0 here, where a goal zone would skip the
    // word.
    expectLines({
        {"FlagItem 1 10 20", true, "FlagItem 1 10 20"},
        {"FlagItem 1 10 20 30", true, "FlagItem 1 10 20"},
        {"FlagItem -1 0 0", true, "FlagItem -1 0 0"},
        {"FlagItem 1 10", false, ""},
        {"FlagItem", false, ""},
        {"FlagItem red 10 20", true, "FlagItem 0 10 20"},
    });
}

TEST(FlagLines, EachFlagIsAlsoASpawnOfItsTeam)
{
    // The last flag line lacks its y and is refused, so it must leave neither a flag nor a spawn
    // behind: three lines, two of each.
    LoadedLevel level("LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                      "FlagItem 1 10 20 30\nFlagItem 0 -5 -5\nFlagItem 0 7\n");
    GridDatabase *database = level.game.getGameObjDatabase();
    const Vector<DatabaseObject *> *flags = database->getObjectListForType(TypeNumber::Flag);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->size(), 2);

    std::vector<std::string> spawns;
    for (DatabaseObject *object : *database->getObjectList())
        if (object->getObjectTypeNumber() == TypeNumber::FlagSpawn)
            spawns.push_back(static_cast<FlagSpawn *>(static_cast<VtObject *>(object))->toLevelCode());
    // The spawns are compared in database order, which follows the order of the lines. A flag line
    // without a fourth word gives its spawn a time of 0.
    EXPECT_EQ(spawns, (std::vector<std::string>{"FlagSpawn 1 10 20 30", "FlagSpawn 0 -5 -5 0"}));
}

TEST(SampleLevels, TheFlagLevelLoadsWhole)
{
    const std::string text = sampleLevelText("flag_run.level");
    ASSERT_FALSE(text.empty());
    LoadedLevel level(text, "flag_run.level");
    // Walls are the server game's to read.
    for (const std::string &line : level.errors.lines)
        EXPECT_NE(line.find("\"BarrierMaker\""), std::string::npos) << line;
    EXPECT_STREQ(level.game.getGameType<GameTypeFace>()->getNetClassRep()->getClassName(), "CTFGameType");
    std::map<U8, S32> counts;
    for (DatabaseObject *object : *level.game.getGameObjDatabase()->getObjectList())
        counts[object->getObjectTypeNumber()]++;
    // A type with no objects reads as 0 from the map. The flag spawns come from the flags
    // themselves, so the two counts agree.
    EXPECT_EQ(counts[TypeNumber::Flag], 2);
    EXPECT_EQ(counts[TypeNumber::FlagSpawn], 2);
    EXPECT_EQ(counts[TypeNumber::ShipSpawn], 4);
    EXPECT_EQ(counts[TypeNumber::RepairItem], 2);
    EXPECT_EQ(counts[TypeNumber::EnergyItem], 2);
}

// Our own data fits the reader: no sample level's name, description or
// credits is cut on the way in.
TEST(SampleLevels, EveryLevelsNameDescriptionAndCreditsAreReadWhole)
{
    const char *resources = std::getenv("VANTREL_RESOURCE_DIR");
    // Has to stop the test, since building a std::string from a null pointer below is undefined.
    ASSERT_NE(resources, nullptr);
    int levels = 0;
    for (const auto &file : std::filesystem::directory_iterator(std::string(resources) + "/levels"))
    {
        if (file.path().extension() != ".level") continue;
        const std::string name = file.path().filename().string();
        SCOPED_TRACE(name);
        levels++;
        const std::string text = sampleLevelText(name);
        LoadedLevel level(text, name);
        const GameTypeFace *gameType = level.game.getGameType();
        ASSERT_NE(gameType, nullptr);
        // Pointers into the game type, valid only while this pass's level lives.
        const std::pair<const char *, const StringTableEntry *> texts[] = {
            {"LevelName", &gameType->getLevelName()},
            {"LevelDescription", &gameType->getLevelDescription()},
            {"LevelCredits", &gameType->getLevelCredits()},
        };
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
        {
            const Words words = parseString(line);
            // A keyword without a value has nothing to compare.
            if (words.size() < 2) continue;
            // The value is rebuilt by joining the words after the keyword with single spaces, so a
            // text split into several words is compared as one.
            std::string written = words[1];
            for (size_t i = 2; i < words.size(); i++)
                written += " " + words[i];
            for (const auto &[key, read] : texts)
                EXPECT_TRUE(words[0] != key || read->getString() == written)
                    << key << ": " << read->getString();
        }
    }
    // Without this, a directory holding no levels would pass with nothing checked.
    EXPECT_GT(levels, 0);
}

} // namespace
