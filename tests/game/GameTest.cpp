/*
 * Runs the rules of a Game on a TestGame: unique player names, delayed deletion, the client list,
 * teams and view ranges. Each test builds its own game, so no players, teams or queued objects
 * pass from one test to the next. Rules with many inputs are tables of rows, each run as a test of
 * its own. Deletion takes two stages: objects are queued with a delay, then processDeleteList is
 * called with elapsed time until they go, and cleanUp takes whatever is left.
 */
#include "game/Game.h"
#include "TestGame.h"
#include "game/ClientInfo.h"
#include "game/Team.h"
#include "game/objects/ObjType.h"
#include "game/objects/ResourceItem.h"
#include "game/objects/TestItem.h"
#include "tests/config/CaseTitles.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

struct UniqueNameCase
{
    const char *title;
    std::vector<std::string> taken;
    std::string name;
    std::string expected;
};

// gtest finds this function through the namespace of its argument, so it has to stay in the same
// namespace as the struct. With it a failure shows the row's title.
void PrintTo(const UniqueNameCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// Exactly 32 characters, and the next constant adds 8 to make 40. The order of these definitions
// matters, since Forty and the table below are built from this string at start-up.
const std::string ThirtyTwo = "abcdefghijklmnopqrstuvwxyz012345";
const std::string Forty = ThirtyTwo + "67890123";

// A clash appends a dot and the first free number from 0. A 32-character name that is taken loses
// its last two characters so that ".0" fits in 32 again, while a free name of 40 characters comes
// back uncut: length is looked at only when a suffix is needed. Names that differ in case do not
// clash.
const UniqueNameCase UniqueNameCases[] = {
    {"free name", {"Alice"}, "Bob", "Bob"},
    {"empty name", {}, "", "ChumpChange"},
    {"empty name taken", {"ChumpChange"}, "", "ChumpChange.0"},
    {"counter grows", {"Bob", "Bob.0", "Bob.1"}, "Bob", "Bob.2"},
    {"case counts", {"bob"}, "Bob", "Bob"},
    {"long taken name is cut", {ThirtyTwo}, ThirtyTwo, ThirtyTwo.substr(0, 30) + ".0"},
    {"long free name is kept", {}, Forty, Forty},
};

class UniqueNameTest : public ::testing::TestWithParam<UniqueNameCase>
{
};

TEST_P(UniqueNameTest, MakesNameUnique)
{
    TestGame game;
    for (const std::string &name : GetParam().taken)
        game.addPlayer(name.c_str());
    EXPECT_EQ(game.makeUniqueName(GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Game, UniqueNameTest, ::testing::ValuesIn(UniqueNameCases), CaseTitleName());

// Sets a flag when deleted.
class Watched : public TNL::Object
{
  public:
    explicit Watched(bool &deleted) : mDeleted(deleted) {}
    ~Watched() override { mDeleted = true; }

  private:
    // Refers to the caller's variable, which therefore has to outlive the object.
    bool &mDeleted;
};

// The steps are the elapsed times handed to processDeleteList, one call each, and deletedAfterStep
// is the zero-based index of the call that deletes.
struct DeleteListCase
{
    const char *title;
    U32 delay;
    std::vector<U32> elapsedSteps;
    S32 deletedAfterStep; // -1: never
};

void PrintTo(const DeleteListCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// An object goes only when a step is greater than the delay that remains. With delay 10 and steps
// 4, 4, 2 the rest falls to 6, 2 and 0; at 0 the object is still there, and the following step of
// 1 deletes it. That is also why steps of 0 never delete, even without a delay.
const DeleteListCase DeleteListCases[] = {
    {"no delay goes at the first positive step", 0, {0, 0, 1}, 2},
    {"delay equal to the step waits one more call", 10, {10, 1}, 1},
    {"delay counts down", 10, {4, 4, 2, 1}, 3},
    {"step above the delay", 10, {11}, 0},
    {"zero steps never delete", 0, {0, 0, 0}, -1},
};

class DeleteListTest : public ::testing::TestWithParam<DeleteListCase>
{
};

TEST_P(DeleteListTest, DeletesAfterItsDelay)
{
    const DeleteListCase &entry = GetParam();
    TestGame game;
    bool deleted = false;
    game.addToDeleteList(new Watched(deleted), entry.delay);

    for (S32 step = 0; step < S32(entry.elapsedSteps.size()); step++)
    {
        game.processDeleteList(entry.elapsedSteps[step]);
        // Checked after every call, so a deletion that comes too early fails just as one that
        // comes too late.
        EXPECT_EQ(deleted, entry.deletedAfterStep >= 0 && step >= entry.deletedAfterStep) << "step " << step;
    }
    EXPECT_EQ(game.getDeleteListSize(), deleted ? 0 : 1);
    // Needed by the rows that leave the object queued. The flag is destroyed before the game at
    // the end of the test, so an object deleted by the game's own destructor would write to a
    // variable that is gone.
    game.cleanUp();
    EXPECT_TRUE(deleted);
}

INSTANTIATE_TEST_SUITE_P(Game, DeleteListTest, ::testing::ValuesIn(DeleteListCases), CaseTitleName());

// An object may be deleted by someone else while it is still queued. The pass must drop that entry
// without deleting the object again; the single entry left is the one with 95 of its 100 still to
// wait.
TEST(Game, DeleteListDropsEntriesWhoseObjectIsGone)
{
    TestGame game;
    bool first = false, gone = false, last = false;
    game.addToDeleteList(new Watched(first), 0);
    Watched *alreadyGone = new Watched(gone);
    game.addToDeleteList(alreadyGone, 0);
    game.addToDeleteList(new Watched(last), 100);
    delete alreadyGone;

    game.processDeleteList(5);
    EXPECT_TRUE(first);
    EXPECT_FALSE(last);
    EXPECT_EQ(game.getDeleteListSize(), 1);

    game.cleanUp();
    EXPECT_TRUE(last);
    EXPECT_EQ(game.getDeleteListSize(), 0);
}

TEST(Game, DeleteObjectsTakesEveryObjectOfTheTypeAtTheNextDeleteListPass)
{
    TestGame game;
    GridDatabase *database = game.getGameObjDatabase();
    // The casts give all four pointers one type, which the braced list needs for its element type
    // to be deduced.
    for (VtObject *object : {static_cast<VtObject *>(new TestItem), static_cast<VtObject *>(new TestItem),
                             static_cast<VtObject *>(new ResourceItem), static_cast<VtObject *>(new ResourceItem)})
        object->addToGame(&game, database);

    game.deleteObjects(TypeNumber::TestItem);
    EXPECT_EQ(database->getObjectCountOfType(TypeNumber::TestItem), 0); // marked at once
    // The step has to be positive, since a pass with 0 elapsed would delete nothing.
    game.processDeleteList(1);
    // The same request through the other overload, which takes a test on the type number instead
    // of one type.
    game.deleteObjects([](U8 type) { return type == TypeNumber::ResourceItem; });
    EXPECT_EQ(database->getObjectCountOfType(TypeNumber::ResourceItem), 0);
    game.processDeleteList(1);
    EXPECT_EQ(game.getDeleteListSize(), 0);
    Vector<DatabaseObject *> left;
    database->findObjects([](U8) { return true; }, left);
    EXPECT_TRUE(left.empty());
}

TEST(Game, ClientListCountsHumansAndRobotsOnce)
{
    TestGame game;
    ClientInfo *alice = game.addPlayer("Alice");
    game.addPlayer("Robo", true);
    game.addPlayer("Bob");
    // Alice is in the list already, so this second add must change nothing: 3 clients are 2 humans
    // and 1 robot.
    game.addToClientList(alice);

    EXPECT_EQ(game.getClientCount(), 3);
    EXPECT_EQ(game.getPlayerCount(), 2);
    EXPECT_EQ(game.getRobotCount(), 1);

    game.removeFromClientList(StringTableEntry("Robo"));
    EXPECT_EQ(game.getRobotCount(), 0);
    EXPECT_EQ(game.findClientIndex(StringTableEntry("Robo")), -1);
    EXPECT_EQ(game.findClientInfo(StringTableEntry("Bob"))->getName(), StringTableEntry("Bob"));

    // Removal works by name, as for the robot above, and by pointer; both have to lower the
    // matching count along with the list.
    game.removeFromClientList(alice);
    EXPECT_EQ(game.getPlayerCount(), 1);
    EXPECT_EQ(game.getClientCount(), 1);
    EXPECT_EQ(game.getTeamIndexOfPlayer(StringTableEntry("Nobody")), -1);

    game.clearClientList();
    EXPECT_EQ(game.getClientCount(), 0);
    EXPECT_EQ(game.getPlayerCount(), 0);
}

// The lines name T0 to T9. The first nine become teams 0 to 8 and the tenth is dropped, so T8 is
// the last one.
TEST(Game, TenTeamLinesMakeNineTeams)
{
    TestGame game;
    for (S32 i = 0; i < 10; i++)
        game.addTeamLine(("T" + std::to_string(i)).c_str());
    EXPECT_EQ(game.getTeamCount(), MaxTeams);
    EXPECT_STREQ(game.getTeam(8)->getName().getString(), "T8");
}

// The count of 3 includes the keyword, which leaves a name and one colour value, too few for a
// team.
TEST(Game, RefusedTeamLineAddsNothing)
{
    TestGame game;
    const char *words[] = {"Team", "Blue", "0"};
    game.onReadTeamParam(3, words);
    EXPECT_EQ(game.getTeamCount(), 0);
}

struct TeamNameCase
{
    const char *title;
    S32 index;
    const char *name;
};

void PrintTo(const TeamNameCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// The test creates two teams, so indexes 0 and 1 are real. Of the negative ones, -1 and -2 have
// fixed names; -3 and anything past the last team give "UNKNOWN".
const TeamNameCase TeamNameCases[] = {
    {"team", 1, "Red"},         {"neutral", -1, "Neutral"},
    {"hostile", -2, "Hostile"}, {"past the teams", 5, "UNKNOWN"},
    {"no team", -3, "UNKNOWN"},
};

class TeamNameTest : public ::testing::TestWithParam<TeamNameCase>
{
};

TEST_P(TeamNameTest, NameOfIndex)
{
    TestGame game;
    game.addTeamLine("Blue");
    game.addTeamLine("Red");
    EXPECT_STREQ(game.getTeamName(GetParam().index).getString(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Game, TeamNameTest, ::testing::ValuesIn(TeamNameCases), CaseTitleName());

TEST(Game, TeamIndexFromNameIgnoresCaseAndPrefersTeams)
{
    TestGame game;
    game.addTeamLine("Blue");
    game.addTeamLine("Red");
    EXPECT_EQ(game.getTeamIndexFromName("red"), 1);
    EXPECT_EQ(game.getTeamIndexFromName("neutral"), -1);
    EXPECT_EQ(game.getTeamIndexFromName("HOSTILE"), -2);
    EXPECT_EQ(game.getTeamIndexFromName("Green"), NoTeamIndex);

    // A real team may bear one of the fixed names. It then wins the lookup, so "neutral" now gives
    // index 2 instead of -1.
    game.addTeamLine("Neutral");
    EXPECT_EQ(game.getTeamIndexFromName("neutral"), 2);
}

TEST(Game, TeamChangeReplacesOnlyAValidIndex)
{
    TestGame game;
    game.addTeamLine("Blue");
    game.addTeamLine("Red");

    // Five words are one short of the keyword, index, name and three colour values; the next line
    // is complete but names index 2, where only 0 and 1 exist. Red must survive both.
    const char *shortLine[] = {"TeamChange", "1", "Green", "0", "1"};
    game.onReadTeamChangeParam(5, shortLine);
    const char *badIndex[] = {"TeamChange", "2", "Green", "0", "1", "0"};
    game.onReadTeamChangeParam(6, badIndex);
    EXPECT_STREQ(game.getTeamName(1).getString(), "Red");

    const char *line[] = {"TeamChange", "1", "Green", "0", "1", "0"};
    game.onReadTeamChangeParam(6, line);
    EXPECT_STREQ(game.getTeamName(1).getString(), "Green");
    // The replacement has to take over the index of the team it replaces.
    EXPECT_EQ(game.getTeam(1)->getTeamIndex(), 1);
    EXPECT_FLOAT_EQ(game.getTeamColor(1).g, 1.0f);
}

// Head counts are made on both sides, rating sums only on the server. Blue there gets 1 from the
// winner and 0.1 from the robot, 1.1 in all, and red gets 0.1 from a player without any kills. The
// player who was given no team shows up in neither count.
TEST(Game, CountTeamPlayersSumsRatingsOnTheServerOnly)
{
    for (bool isServer : {true, false})
    {
        TestGame game(isServer);
        game.addTeamLine("Blue");
        game.addTeamLine("Red");
        ClientInfo *winner = game.addPlayer("Winner");
        for (S32 i = 0; i < 3; i++)
            winner->addKill(); // rating 1
        winner->setTeamIndex(0);
        game.addPlayer("Robo", true)->setTeamIndex(0); // rating 0 counts 0.1
        game.addPlayer("Loner")->setTeamIndex(1);
        game.addPlayer("Unplaced");

        game.countTeamPlayers();

        const Team *blue = static_cast<Team *>(game.getTeam(0));
        const Team *red = static_cast<Team *>(game.getTeam(1));
        EXPECT_EQ(blue->getPlayerCount(), 1);
        EXPECT_EQ(blue->getBotCount(), 1);
        EXPECT_EQ(red->getPlayerCount(), 1);
        EXPECT_FLOAT_EQ(blue->getRatingSum(), isServer ? 1.1f : 0.0f);
        EXPECT_FLOAT_EQ(red->getRatingSum(), isServer ? 0.1f : 0.0f);
    }
}

// The range without a sensor reaches 150 further in both directions than the 600 by 450 seen
// without a ship.
TEST(Game, ScopeRangeDependsOnSensor)
{
    TestGame game;
    EXPECT_EQ(game.getScopeRange(true).halfWidth, 950);
    EXPECT_EQ(game.getScopeRange(true).halfHeight, 750);
    EXPECT_EQ(game.getScopeRange(false).halfWidth, 750);
    EXPECT_EQ(game.getScopeRange(false).halfHeight, 600);
    // What a player sees without a ship (the window tests zoom a real one).
    EXPECT_EQ(game.computePlayerVisArea(nullptr).halfWidth, 600);
    EXPECT_EQ(game.computePlayerVisArea(nullptr).halfHeight, 450);
}

} // namespace
