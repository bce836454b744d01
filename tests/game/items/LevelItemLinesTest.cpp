// The level lines of loadout, slip and speed zones, line and text items and
// teleporters: read, refused and written back; the clamps of their setters;
// teleporter lines that share an origin on a server and in an editor-like
// game; the slip factor the game finds for a ship; and the attribute rows
// the editor's status line shows for lines, cores and spawns.
#include "core/GridDatabase.h"
#include "game/items/CoreItem.h"
#include "game/items/LineItem.h"
#include "game/items/LoadoutZone.h"
#include "game/items/SlipZone.h"
#include "game/items/Spawn.h"
#include "game/items/SpeedZone.h"
#include "game/items/Teleporter.h"
#include "game/items/TextItem.h"
#include "game/objects/ObjType.h"
#include "tests/game/TestGame.h"
#include "tests/game/items/LevelLine.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlRPCArgs.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Reads level lines into objects and checks what the objects keep, write and report. The line
// tables share one path: expectLines reads a row, compares acceptance, writes the object back as
// level code and reads that text again. Tests that need objects placed in a game parse a whole
// level text and pick the results out of the database, while the setter tests work on bare items
// that belong to no game. The rest look straight at a bit stream, at the dirty bits a setter
// leaves and at the editor's attribute rows.
struct LineCase
{
    std::string line; // keyword and words, as a level holds them
    bool accepted;
    std::string written; // toLevelCode after reading
};

void expectLines(const std::vector<LineCase> &cases)
{
    for (const LineCase &entry : cases)
    {
        // A new game for each row keeps anything a line leaves in its game away from the next row.
        TestGame game(false);
        std::unique_ptr<VtObject> object = readLevelLine<VtObject>(entry.line, &game);
        // A failed ASSERT returns from this helper, so the rows after a mismatch go unchecked; the
        // streamed line names the row that stopped the table.
        ASSERT_EQ(object != nullptr, entry.accepted) << entry.line;
        // A refused line has no object to write, so the empty written field of such rows is never
        // compared.
        if (!object) continue;
        EXPECT_EQ(object->toLevelCode(), entry.written) << entry.line;
        // What is written reads back the same (these word splits know no quotes).
        if (entry.written.find('"') != std::string::npos) continue;
        // Reading the written form again catches a writer whose output the reader refuses or
        // changes. A speed of 9000, for example, is written as 5000, and 5000 must then come back
        // as 5000.
        std::unique_ptr<VtObject> again = readLevelLine<VtObject>(entry.written, &game);
        ASSERT_NE(again, nullptr) << entry.written;
        EXPECT_EQ(again->toLevelCode(), entry.written);
    }
}

// Filters the game's whole object list by dynamic_cast, keeping the list's order. The static_cast
// relies on every object in the list being a VtObject. The vector owns nothing, so its pointers
// are good only while the objects live.
template <class T> std::vector<T *> objectsOf(const Game &game)
{
    std::vector<T *> found;
    for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
        if (T *item = dynamic_cast<T *>(static_cast<VtObject *>(object))) found.push_back(item);
    return found;
}

TEST(LevelItemLines, LoadoutAndSlipZones)
{
    // A loadout zone's first number is its team and the rest are corners. The third row has five
    // coordinates after team 0, too few for a third corner, and is refused. Words such as Team and
    // x are dropped wherever they stand.
    expectLines({
        {"LoadoutZone 0 0 0 100 0 100 100", true, "LoadoutZone 0 0 0 100 0 100 100"},
        {"LoadoutZone -2 0 0 100 0 100 100", true, "LoadoutZone -2 0 0 100 0 100 100"},
        {"LoadoutZone 0 0 0 100 0 100", false, ""},
        {"LoadoutZone Team 1 x 0 0 100 0 100 100", true, "LoadoutZone 1 0 0 100 0 100 100"},
        // Even: no factor. Odd: the first number is the factor.
        {"SlipZone 0 0 100 0 100 100", true, "SlipZone 0.1 0 0 100 0 100 100"},
        {"SlipZone 0.5 0 0 100 0 100 100", true, "SlipZone 0.5 0 0 100 0 100 100"},
        {"SlipZone 0.25 0 0 100 0 100 100", true, "SlipZone 0.25 0 0 100 0 100 100"},
        {"SlipZone 1 0 0 100 0 100 100", true, "SlipZone 1 0 0 100 0 100 100"},
        {"SlipZone 0 0 100 0 100", false, ""},
        // A word only changes whether the count is odd.
        {"SlipZone 0 0 slippery 100 0 100 100", true, "SlipZone 0.1 0 0 100 0 100 100"},
    });
}

TEST(LevelItemLines, LineItems)
{
    // The second number is kept within 1 and 255, so 300 is written as 255 and both 0 and -5 as 1.
    // Global does not count towards the coordinates: after it, "0 0" is a single point and the
    // line is refused, while "0 0 7 8" gives the two it needs.
    expectLines({
        {"LineItem 1 3 Global 0 0 100 0", true, "LineItem 1 3 Global 0 0 100 0"},
        {"LineItem 1 3 0 0 100 0", true, "LineItem 1 3 0 0 100 0"},
        // Lower case is a coordinate (read as 0), not the word.
        {"LineItem 1 3 global 0 100 0", true, "LineItem 1 3 0 0 100 0"},
        {"LineItem 0 0 0 0 100 0", true, "LineItem 0 1 0 0 100 0"},
        {"LineItem 0 300 0 0 100 0", true, "LineItem 0 255 0 0 100 0"},
        {"LineItem 0 -5 0 0 100 0", true, "LineItem 0 1 0 0 100 0"},
        {"LineItem 0 2 0 0 100", false, ""},
        {"LineItem 0 2 Global 0 0", false, ""},
        {"LineItem 0 2 Global 0 0 7 8", true, "LineItem 0 2 Global 0 0 7 8"},
    });
}

TEST(LevelItemLines, TextItems)
{
    // The number before the text is its size, kept within 10 and 255. The words after it are
    // joined with one blank between them, and a line without any is refused. Quotes appear in the
    // written form when the text holds a blank or a #.
    expectLines({
        {"TextItem 0 0 0 100 0 30 Hello", true, "TextItem 0 0 0 100 0 30 Hello"},
        // Two blanks become one; a blank needs quotes.
        {"TextItem 1 0 0 100 0 30 Hello  world", true, "TextItem 1 0 0 100 0 30 \"Hello world\""},
        {"TextItem -1 0 0 100 0 42.5 a#b", true, "TextItem -1 0 0 100 0 42.5 \"a#b\""},
        {"TextItem 0 0 0 100 0 5 x", true, "TextItem 0 0 0 100 0 10 x"},
        {"TextItem 0 0 0 100 0 300 x", true, "TextItem 0 0 0 100 0 255 x"},
        {"TextItem 0 0 0 100 0 30", false, ""},
    });
}

TEST(LevelItemLines, SpeedZones)
{
    // Without a speed the zone gets 2000, and a given speed is kept within 500 and 5000. Cut to 16
    // bits, 70000 would be 4464, which lies in the range and would wrongly stand, so the limit has
    // to come first. Options may stand before or after the numbers, and numbers past the fifth are
    // ignored.
    expectLines({
        {"SpeedZone 0 0 100 0", true, "SpeedZone 0 0 100 0 2000"},
        {"SpeedZone 0 0 100 0 9000 SnapEnabled", true, "SpeedZone 0 0 100 0 5000 SnapEnabled"},
        {"SpeedZone snapenabled 0 0 100 0 100", true, "SpeedZone 0 0 100 0 500 SnapEnabled"},
        // Past 5000 is 5000, whatever its low 16 bits.
        {"SpeedZone 0 0 100 0 70000", true, "SpeedZone 0 0 100 0 5000"},
        {"SpeedZone 0 0 100 0 2000 R1.5", true, "SpeedZone 0 0 100 0 2000 Rotate=1.5"},
        {"SpeedZone ROTATE=1.5 0 0 100 0", true, "SpeedZone 0 0 100 0 2000 Rotate=1.5"},
        {"SpeedZone 0 0 100 0 2000 r1.5", true, "SpeedZone 0 0 100 0 2000"},
        {"SpeedZone 0 0 100 0 3000 1 2 3 4 5", true, "SpeedZone 0 0 100 0 3000"},
        {"SpeedZone 0 0 100", false, ""},
    });
}

TEST(LevelItemLines, Teleporters)
{
    // A delay of 1.5 seconds is the default and is left out when written; the smallest is 0.1. The
    // largest is 4294967295 ms, and as a float 4294967.295 seconds becomes 4294967.5, because
    // floats of that size are half a unit apart. Delay words are not counted as coordinates, but a
    // fifth plain number refuses the line.
    expectLines({
        {"Teleporter 0 0 500 0", true, "Teleporter 0 0 500 0"},
        {"Teleporter 0 0 500 0 Delay=2", true, "Teleporter 0 0 500 0 Delay=2"},
        {"Teleporter delay=0.05 0 0 500 0", true, "Teleporter 0 0 500 0 Delay=0.1"},
        {"Teleporter 0 0 500 0 Delay=1.5", true, "Teleporter 0 0 500 0"},
        {"Teleporter 0 0 500 0 Delay=-3", true, "Teleporter 0 0 500 0 Delay=0.1"},
        {"Teleporter 0 0 500 0 Delay=nan", true, "Teleporter 0 0 500 0 Delay=0.1"},
        {"Teleporter 0 0 500 0 Delay=1e30", true, "Teleporter 0 0 500 0 Delay=4294967.5"},
        {"Teleporter 0 0 500 0 9", false, ""},
        {"Teleporter 0 0 500", false, ""},
    });
}

TEST(LevelItemLines, TeleporterDelayExtremes)
{
    TestGame game(false);
    // The line gives seconds and the object keeps milliseconds: 0.05 seconds would be 50, which is
    // raised to 100.
    EXPECT_EQ(readLevelLine<Teleporter>("Teleporter 0 0 1 1 Delay=0.05", &game)->getDelay(), 100u);
    // 1e30 seconds is far beyond a U32 of milliseconds. C++ leaves such a float conversion
    // undefined, so the value has to be limited before it is cast.
    EXPECT_EQ(readLevelLine<Teleporter>("Teleporter 0 0 1 1 Delay=1e30", &game)->getDelay(),
              std::numeric_limits<U32>::max());
    EXPECT_EQ(readLevelLine<Teleporter>("Teleporter 0 0 1 1 Delay=-1e30", &game)->getDelay(), 100u);
}

TEST(LevelItemLines, SettersClamp)
{
    TextItem text;
    // Values outside 10 to 255 move to the nearer end, and 254.5 shows that fractions are kept.
    // NaN compares false with every number, so its result hangs on how the clamp is written; this
    // row pins it to 255.
    for (const auto &[given, kept] : std::vector<std::pair<F32, F32>>{
             {5, 10}, {300, 255}, {10, 10}, {254.5f, 254.5f}, {std::numeric_limits<F32>::quiet_NaN(), 255}})
    {
        text.setSize(given);
        EXPECT_EQ(text.getSize(), kept) << given;
    }
    // An empty text has no width: the largest size; a line of length 0 the smallest.
    text.setText("");
    EXPECT_EQ(text.getSize(), 255);
    text.setText("Hello");
    EXPECT_EQ(text.getSize(), 10);
    // The line is made 40 times as long as the text is wide at size 1, so fitting the text to it
    // must give size 40. The text is set again afterwards so that the size is worked out from the
    // new length.
    text.setGeom(Point(0, 0), Point(TextItem::getUnitTextWidth("Hello") * 40, 0));
    text.setText("Hello");
    EXPECT_NEAR(text.getSize(), 40, 0.01);

    SpeedZone zone;
    // The setter must limit the full S32 before narrowing it to U16. Cut to 16 bits first, -7
    // would be 65529 and end at 5000 instead of 500.
    for (const auto &[given, kept] : std::vector<std::pair<S32, U16>>{
             {100, 500}, {2500, 2500}, {70000, 5000}, {-7, 500}})
    {
        zone.setSpeed(given);
        EXPECT_EQ(zone.getSpeed(), kept) << given;
    }
}

TEST(LevelItemLines, TeleporterLinesSharingAnOriginMakeOneOnAServerAndTwoInAnEditor)
{
    // The first and third teleporters start at (0, 0) and the second elsewhere. The last two lines
    // have too few numbers and must leave no object behind.
    const std::string lines = "LevelFormat 2\nGameType 10 8\nTeleporter 0 0 0 500\nTeleporter 100 0 300 0\n"
                              "Teleporter 0 0 500 0\nTeleporter 1 2 3\nSpeedZone 0 0 1\n";
    TestGame server(true);
    server.parseLevelText(lines, server.getGameObjDatabase(), "t.level");
    std::vector<Teleporter *> teleporters = objectsOf<Teleporter>(server);
    ASSERT_EQ(teleporters.size(), 2u);
    // Picks the shared teleporter by its origin, since the order of the database list is not what
    // is tested.
    const Teleporter *shared = teleporters[0]->getVert(0) == Point(0, 0) ? teleporters[0] : teleporters[1];
    ASSERT_EQ(shared->getDestinations().getDestCount(), 2);
    // Destinations keep the order of their lines: the first line's end comes first, and the later
    // line adds its own behind it.
    EXPECT_EQ(shared->getDestinations().getDest(0), Point(0, 500));
    EXPECT_EQ(shared->getDestinations().getDest(1), Point(500, 0));
    // Only the first destination is written, so a merged teleporter no longer holds both lines in
    // its level code.
    EXPECT_EQ(shared->toLevelCode(), "Teleporter 0 0 0 500");

    TestGame editor(false);
    editor.parseLevelText(lines, editor.getGameObjDatabase(), "t.level");
    // Each line stays an object of its own here, so all three can be written back, which the
    // merged form could not do.
    EXPECT_EQ(objectsOf<Teleporter>(editor).size(), 3u);
}

TEST(LevelItemLines, TheSlipFactorIsTheFirstHoldingZonesOrOne)
{
    TestGame game(true);
    game.parseLevelText("LevelFormat 2\nGameType 10 8\nSlipZone 0.25 0 0 100 0 100 100 0 100\nTestItem 50 50\nTestItem 300 300\n",
                        game.getGameObjDatabase(), "t.level");
    std::vector<VtObject *> items;
    for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
        if (object->getObjectTypeNumber() == TypeNumber::TestItem) items.push_back(static_cast<VtObject *>(object));
    ASSERT_EQ(items.size(), 2u);
    // The item at x 50 lies in the zone's square from 0 to 100 and the one at 300 outside it;
    // choosing by position avoids relying on list order.
    const VtObject *inside = items[0]->getPos().x < 100 ? items[0] : items[1];
    const VtObject *outside = inside == items[0] ? items[1] : items[0];
    EXPECT_FLOAT_EQ(game.getSlipFactor(inside), 0.25f);
    EXPECT_FLOAT_EQ(game.getSlipFactor(outside), 1.0f);
}

// The points of a line's s2cSetGeom: a count of 255 or more is 255, then
// the rest in 16 bits.
TEST(LevelItemLines, ThreeHundredPointsTravelAs255Then45)
{
    TNL::Vector<Point> points;
    for (S32 i = 0; i < 300; i++)
        points.push_back(Point(F32(i), -F32(i)));
    TNL::BitStream stream;
    TNL::writeRpcArg(&stream, points);
    // Writing leaves the position at the end of the data, so the stream is rewound to look at the
    // raw counts, and rewound once more before the real read.
    stream.setBitPosition(0);
    EXPECT_EQ(stream.readInt(8), 255u);
    EXPECT_EQ(stream.readInt(16), 45u);
    stream.setBitPosition(0);
    TNL::Vector<Point> received;
    TNL::readRpcArg(&stream, received);
    ASSERT_EQ(received.size(), 300);
    // The last point lies behind both counts and all the other points, so it comes out right only
    // if everything before it was read at the width it was written.
    EXPECT_EQ(received[299], Point(299, -299));
}

// Changes from code mark the bits whose updates carry them, so clients
// never predict with stale settings.
TEST(LevelItemLines, ChangesFromCodeMarkTheirUpdateBits)
{
    SpeedZone zone;
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"speed", [&] { zone.setSpeed(3000); }},
        {"snapping", [&] { zone.setSnapping(true); }},
        {"direction", [&] { zone.setDir(Point(0, 100)); }},
        {"geometry", [&] { zone.onGeomChanged(); }},
    };
    for (const auto &[name, change] : changes)
    {
        // Clears what construction or the change before left behind, so that the bits seen below
        // come from this one change.
        zone.clearDirty(0xFFFFFFFF);
        change();
        EXPECT_TRUE(zone.getDirtyMask() & SpeedZone::SettingsMask) << name;
        EXPECT_FALSE(zone.getDirtyMask() & SpeedZone::PushedMask) << name;
    }
    zone.clearDirty(0xFFFFFFFF);
    zone.setTeam(1);
    EXPECT_FALSE(zone.getDirtyMask() & SpeedZone::PushedMask) << "a team change is no push";

    LineItem line;
    line.clearDirty(0xFFFFFFFF);
    line.setGlobal(false);
    // Any bit will do here; the test does not say which one a change of the global setting marks.
    EXPECT_NE(line.getDirtyMask(), 0u);
}

TEST(EditorAttributeRows, LinesCoresAndSpawnsOfferTheirAttributes)
{
    TestGame game;
    // The table names teams 0 and 1, so both have to exist before its lines are read.
    game.addTeamLine("Blue");
    game.addTeamLine("Red", "1", "0", "0");
    struct Case
    {
        const char *line;
        const char *key; // null: no row
        const char *value;
    };
    // An asteroid spawn without a time shows 30 seconds, a time of 1 loses the plural s, and a
    // time of 0 is shown as not spawning.
    const Case cases[] = {
        {"LineItem 1 3 Global 0 0 100 0", "Global", "Yes"},
        {"LineItem 1 3 0 0 100 0", "Global", "No"},
        {"CoreItem 1 40 10 20", "Health", "40"},
        {"CoreItem 0 12.5 10 20", "Health", "13"}, // to the nearest whole number
        {"AsteroidSpawn 10 20", "Spawn time:", "30 secs"},
        {"AsteroidSpawn 10 20 1", "Spawn time:", "1 sec"},
        {"FlagSpawn 1 10 20 0", "Spawn time:", "Will not spawn"},
        {"FlagSpawn -1 10 20 2", "Spawn time:", "2 secs"},
        {"Spawn 0 10 20", nullptr, nullptr}, // ships' spawns have no attributes
    };
    for (const Case &c : cases)
    {
        std::unique_ptr<VtObject> object = readLevelLine<VtObject>(c.line, &game);
        ASSERT_NE(object, nullptr) << c.line;
        // Keys and values are parallel: values[i] belongs to keys[i].
        TNL::Vector<std::string> keys, values;
        object->fillAttributesVectors(keys, values);
        if (!c.key)
        {
            EXPECT_TRUE(keys.empty()) << c.line;
            // The instruction depends on the number of rows, so an object without attributes
            // offers no editing.
            EXPECT_EQ(object->getInstructionMsg(keys.size()), "") << c.line;
            continue;
        }
        ASSERT_EQ(keys.size(), 1) << c.line;
        EXPECT_EQ(keys[0], c.key) << c.line;
        EXPECT_EQ(values[0], c.value) << c.line;
        EXPECT_EQ(object->getInstructionMsg(keys.size()), "[Enter] to edit attributes") << c.line;
    }
}

} // namespace
