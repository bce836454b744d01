// Spy bugs and mines from level lines through the game's level reader, the
// spy bug's life on a server, and who may use one.
#include "ProjectileArena.h"

#include "game/ClientInfo.h"
#include "game/ship/Mine.h"
#include "game/ship/Projectile.h"
#include "game/ship/SpyBug.h"

#include "TestClient.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{

using SpyBugTest = ProjectileArena;

// A spy bug needs a team and two coordinates, a mine just the coordinates. "SpyBug 1 5" and "Mine
// 3" are one word short and are skipped without stopping the lines after them, which leaves two of
// each. The number after "Mine!" survives the round trip.
TEST_F(SpyBugTest, LevelLinesWithTooFewWordsAreRefusedAndTheRestReadBack)
{
    // Keeps the messages about the refused lines out of the test's output.
    QuietStdoutLog quiet;
    game.parseLevelText("SpyBug 1 5 7\nSpyBug -1 10 20\nSpyBug 1 5\nMine 3 4\nMine 3\nMine!7 8 9\n",
                        game.getGameObjDatabase(), "bugs.level");

    const std::vector<SpyBug *> bugs = all<SpyBug>();
    ASSERT_EQ(bugs.size(), 2u);
    EXPECT_EQ(bugs[0]->toLevelCode(), "SpyBug 1 5 7");
    EXPECT_EQ(bugs[1]->toLevelCode(), "SpyBug -1 10 20");
    // A bug from a level has a team but no player behind it.
    EXPECT_EQ(bugs[0]->getOwner<ClientInfo>(), nullptr);
    EXPECT_EQ(game.getGameObjDatabase()->getObjectListForType(TypeNumber::SpyBug)->size(), 2);
    // Two, not four: the mines do not add to the count.
    EXPECT_EQ(game.scopeAlwaysCount, 2u) << "every client gets every spy bug";

    const std::vector<Mine *> mines = all<Mine>();
    ASSERT_EQ(mines.size(), 2u);
    EXPECT_EQ(mines[0]->toLevelCode(), "Mine 3 4");
    EXPECT_EQ(mines[1]->toLevelCode(), "Mine!7 8 9");
    EXPECT_EQ(mines[0]->getTeam(), HostileTeamIndex);
    EXPECT_EQ(mines[0]->getKillString(), StringTableEntry("mine"));
}

// Time alone does not set off a spy bug, and neither does the blast of another; the slightest
// damage or a passing projectile does.
TEST_F(SpyBugTest, ASpyBugLiesUntilAProjectileOrRealDamageReachesIt)
{
    SpyBug *lasting = add(new SpyBug(Point(-500, 500), ship));
    SpyBug *neighbour = add(new SpyBug(Point(-400, 500), ship));
    EXPECT_EQ(lasting->getTeam(), ship->getTeam());
    // Ten seconds in steps of 100 ms.
    for (int i = 0; i < 100; i++)
        step(100); // no fuse, no drag
    EXPECT_FALSE(lasting->isExploded());

    // Its own blast carries no damage: the neighbour stays.
    lasting->explode(lasting->getActualPos());
    step();
    EXPECT_FALSE(neighbour->isExploded());
    DamageInfo touch;
    // A hundredth is enough, as a spy bug has no health to wear down.
    touch.damageAmount = 0.01f;
    neighbour->damageObject(&touch);
    EXPECT_TRUE(neighbour->isExploded());

    // Planted by nobody, so it is neutral.
    SpyBug *shot = add(new SpyBug(Point(-500, -500), nullptr));
    EXPECT_EQ(shot->getTeam(), NeutralTeamIndex);
    Projectile *bullet = add(new Projectile(WeaponPhaser, Point(-600, -500), Point(600, 0), nullptr));
    // 100 units at 600 per second take about 170 ms, within the limit of 500. The bug explodes,
    // but the bullet flies on.
    stepUntil([&] { return shot->isExploded(); }, 500);
    EXPECT_TRUE(shot->isExploded());
    EXPECT_FALSE(bullet->hasCollided()) << "nothing is blocked by a spy bug";
}

// A neutral bug serves everyone. Otherwise the team decides in a team game, even against the
// owner: an owner on team 1 does not see through a bug of team 0. Without teams the owner decides,
// and sharing the bug's team number does not help.
TEST_F(SpyBugTest, ItServesItsTeamInATeamGameItsOwnerOtherwiseAndEveryoneWhenNeutral)
{
    struct Case
    {
        S32 bugTeam;
        bool teamGame;
        // Picks the viewer: the player whose ship planted the bug, or a second player who did not.
        bool viewerIsOwner;
        S32 viewerTeam;
        bool visible;
    };
    const Case cases[] = {
        {NeutralTeamIndex, true, false, 1, true},
        {NeutralTeamIndex, false, false, 1, true},
        {0, true, false, 0, true},
        {0, true, false, 1, false},
        {0, true, true, 1, false},
        {0, false, true, 1, true},
        {0, false, false, 0, false},
    };
    SpyBug *bug = add(new SpyBug(Point(-500, 500), ship));
    ClientInfo *other = game.addPlayer("Other");
    for (const Case &c : cases)
    {
        // One bug serves all the cases, so its team and the viewer's are set anew each time.
        bug->setTeam(c.bugTeam);
        ClientInfo *viewer = c.viewerIsOwner ? player : other;
        viewer->setTeamIndex(c.viewerTeam);
        EXPECT_EQ(bug->isVisibleToPlayer(viewer, c.teamGame), c.visible)
            << "team " << c.bugTeam << (c.teamGame ? " team game" : "") << (c.viewerIsOwner ? " owner" : "");
        // The client's form, for a viewer it does not belong to.
        if (!c.viewerIsOwner)
        {
            // This form gets a team number and no player, so it cannot know an owner; the owner's
            // cases are left out because the answers may differ.
            EXPECT_EQ(bug->isVisibleToPlayer(c.viewerTeam, c.teamGame), c.visible);
        }
    }

    // Drawn for an enemy's client without a Sensor: only a neutral one shows.
    game.localPlayerShip = addTarget("Enemy", Point(-450, 500), 1);
    bug->setTeam(0);
    EXPECT_FALSE(bug->isDrawnVisible());
    bug->setTeam(NeutralTeamIndex);
    EXPECT_TRUE(bug->isDrawnVisible());
    // Takes the enemy's ship back out of the game's view before the fixture is torn down.
    game.localPlayerShip = nullptr;
}

} // namespace
