// The core game on a server game without clients: level lines, the panel
// a shot wears down as the core turns, repair within reach of a living
// panel, own-team fire, destruction ending the game, and the update's
// 4-bit panel values; and a client's copy of a destroyed core, which beats
// and sparks until it goes.
#include "game/ClientInfo.h"
#include "game/Team.h"
#include "game/items/CoreGameType.h"
#include "game/items/CoreItem.h"
#include "game/ship/Ship.h"
#include "tests/game/LoadedLevel.h"
#include "tests/game/TestGame.h"
#include "tests/game/items/PlayerShip.h"
#include "tests/game/items/LevelLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace Vyn;

namespace
{

// Turns degrees into radians for the sine and cosine calls.
constexpr F32 Deg = 3.14159265f / 180;

// A core of health 40 for each team, Blue's at (0, 0) and Red's at (2000, 0). Each of a core's ten
// panels covers 36 degrees, so panel n has its middle at n * 36 + 18 degrees before the core has
// turned.
class CoreRules : public ::testing::Test
{
  protected:
    // The cores are added last, when their teams and the game type exist, because adding one gives
    // its team a point and enters it in the game type's list.
    void SetUp() override
    {
        game.addTeamLine("Blue");
        game.addTeamLine("Red", "1", "0", "0");
        core = dynamic_cast<CoreGameType *>(game.addGameType("CoreGameType"));
        ASSERT_NE(core, nullptr);
        blueCore = addCore("CoreItem 0 40 0 0");
        redCore = addCore("CoreItem 1 40 2000 0");
    }

    // Reads a core the way a level does. The release passes the object on to the game, and the
    // returned pointer is for looking at it, not for deleting it. A refused line fails the test
    // and gives null.
    CoreItem *addCore(const std::string &line)
    {
        CoreItem *item = readLevelLine<CoreItem>(line, &game).release();
        EXPECT_NE(item, nullptr) << line;
        if (item) item->addToGame(&game, game.getGameObjDatabase());
        return item;
    }

    Ship *addShip(const char *name, S32 team, const Point &pos = Point(0, 0))
    {
        return addPlayerShip(game, name, team, pos);
    }

    // A point shot from the direction (degrees) onto the core's outline.
    static void shoot(CoreItem *target, VtObject *shooter, F32 degrees, F32 amount)
    {
        DamageInfo info;
        info.damageAmount = amount;
        info.damagingObject = shooter;
        // The point lies 100 units from the centre in the given direction of the world, not of the
        // turning core. Which panel it meets therefore depends on how far the core has turned.
        info.collisionPoint = target->getPos() + Point(std::cos(degrees * Deg), std::sin(degrees * Deg)) * 100;
        target->damageObject(&info);
    }

    // Negative damage is repair, here by one unit. No collision point is set, since the ship's
    // position decides which panels are reached.
    static void repair(CoreItem *target, Ship *ship)
    {
        DamageInfo info;
        info.damageAmount = -1;
        info.damagingObject = ship;
        target->damageObject(&info);
    }

    S32 teamScore(S32 team) const { return static_cast<Team *>(game.getTeam(team))->getScore(); }

    // Units of weapon damage left on the panel.
    static F32 panelUnits(const CoreItem *item, S32 panel) { return item->getPanelHealth(panel) * 1000; }

    TestGame game;
    CoreGameType *core = nullptr;
    CoreItem *blueCore = nullptr;
    CoreItem *redCore = nullptr;
};

TEST_F(CoreRules, EachStandingCoreIsAPointOfItsTeam)
{
    EXPECT_EQ(teamScore(0), 1);
    EXPECT_EQ(teamScore(1), 1);
    EXPECT_EQ(core->getCores().size(), 2);
    EXPECT_EQ(core->getWinningScore(), 0);
    // 40 / 10 = 4 units for each panel. The stored value is a thousandth of that, 0.004, and the
    // helper multiplies it back.
    EXPECT_FLOAT_EQ(panelUnits(blueCore, 0), 4); // health 40 over ten panels
}

TEST_F(CoreRules, ShotsWearDownThePanelFacingThemAsTheCoreTurns)
{
    Ship *red = addShip("Red", 1, Point(500, 0));
    // 18 degrees is the middle of panel 0, which covers 0 to 36, so rounding cannot move the hit
    // to a neighbour.
    shoot(blueCore, red, 18, 2);
    EXPECT_FLOAT_EQ(panelUnits(blueCore, 0), 2);
    for (S32 panel = 1; panel < CoreItem::PanelCount; panel++)
        EXPECT_FLOAT_EQ(panelUnits(blueCore, panel), 4) << panel;
    EXPECT_TRUE(blueCore->isAttackedTimerRunning());

    // A quarter turn later the same spot faces panel 8.
    core->idle(IdlePathServer, 4096);
    shoot(blueCore, red, 18, 4);
    // The core has turned by 90 degrees, so in its own frame the spot lies at 18 - 90 = -72, which
    // is 288 degrees, and 288 / 36 = 8. Panel 0 keeps the 2 units it had.
    EXPECT_FLOAT_EQ(panelUnits(blueCore, 8), 0);
    EXPECT_FLOAT_EQ(panelUnits(blueCore, 0), 2);

    // A dead panel takes nothing more, but the core stays under attack.
    shoot(blueCore, red, 18, 4);
    // 40 - 2 - 4 = 34 units are left. The third shot takes nothing, and its damage is not passed
    // on to another panel.
    EXPECT_FLOAT_EQ(blueCore->getHealth(), 34.0f / 40);
    EXPECT_TRUE(blueCore->isAttackedTimerRunning());
}

TEST_F(CoreRules, OwnTeamFireDoesNothing)
{
    Ship *blue = addShip("Blue", 0, Point(500, 0));
    shoot(blueCore, blue, 18, 4);
    // The core's health is a fraction of the full value, so 1 means undamaged. The attack timer
    // staying off shows that own fire raises no alarm either.
    EXPECT_FLOAT_EQ(blueCore->getHealth(), 1);
    EXPECT_FALSE(blueCore->isAttackedTimerRunning());
}

TEST_F(CoreRules, RepairReachesOnlyLivingDamagedPanelsNearTheShip)
{
    Ship *red = addShip("Red", 1, Point(500, 0));
    // Three states are needed: panel 0 is damaged but living, panel 1 takes its full 4 units and
    // dies, and panel 5 (198 / 36 = 5.5) is damaged on the side away from the repairing ship.
    shoot(blueCore, red, 18, 2);  // panel 0 damaged
    shoot(blueCore, red, 54, 4);  // panel 1 dead
    shoot(blueCore, red, 198, 2); // panel 5, far side

    // Corner 1 (at 36 degrees) is shared by panels 0 and 1.
    const Point corner1 = Point(std::cos(36 * Deg), std::sin(36 * Deg)) * 100;
    // The ship stands 150 units from the centre, 50 outside the corner, and so is equally near to
    // panels 0 and 1. Distance therefore cannot explain why one is repaired and the other is not.
    Ship *fixer = addShip("Fixer", 0, corner1 * 1.5f);
    // One location for two near panels: the dead one is left out.
    EXPECT_EQ(blueCore->getRepairLocations(fixer->getPos()).size(), 1);
    repair(blueCore, fixer);
    // 2 + 1 = 3 units. The dead panel stays at 0 and the far one at 2, so a repair reaches
    // neither.
    EXPECT_FLOAT_EQ(panelUnits(blueCore, 0), 3);
    EXPECT_FLOAT_EQ(panelUnits(blueCore, 1), 0);
    EXPECT_FLOAT_EQ(panelUnits(blueCore, 5), 2);
    repair(blueCore, fixer);
    EXPECT_FLOAT_EQ(panelUnits(blueCore, 0), 4); // capped at full
}

TEST_F(CoreRules, TheLastPanelDestroysTheCoreAndEndsTheGame)
{
    Ship *red = addShip("Red", 1, Point(500, 0));
    // Aims at the middle of each panel in turn with exactly its 4 units. The game is not idled in
    // between, so the core does not turn and each shot meets a fresh panel.
    for (S32 panel = 0; panel < CoreItem::PanelCount; panel++)
        shoot(blueCore, red, F32(panel) * 36 + 18, 4);
    EXPECT_TRUE(blueCore->isDestroyed());
    // A destroyed core remains as an object for the moment but no longer stops anything.
    EXPECT_FALSE(blueCore->isCollisionEnabled());
    // The team's score is the number of its standing cores, so Blue falls to 0 and one team is
    // left with a core, which ends the game.
    EXPECT_EQ(teamScore(0), 0);
    EXPECT_EQ(teamScore(1), 1);
    EXPECT_TRUE(core->isGameOver());
    EXPECT_EQ(red->getClientInfo()->getScore(), 0); // the core's loss scores no player
    shoot(blueCore, red, 18, 4);                    // a destroyed core takes nothing
    EXPECT_EQ(teamScore(0), 0);
}

TEST_F(CoreRules, TheScoreRequestsDoNotApply)
{
    ClientInfo *admin = game.addPlayer("Admin");
    // The player is an admin, so the requests are not turned away for lack of rights. What makes
    // them useless is the game type, whose score comes from the cores.
    admin->setRole(RoleAdmin);
    core->setWinningScoreRequested(admin, 5);
    core->resetScoreRequested(admin);
    EXPECT_EQ(core->getWinningScore(), 0);
    EXPECT_EQ(teamScore(0), 1);
    EXPECT_EQ(teamScore(1), 1);
}

// A client game that keeps what its objects play and throw.
class CoreClientGame : public TestGame
{
  public:
    // The argument false makes this a client's game and not a server's.
    CoreClientGame() : TestGame(false) {}
    void playSoundEffect(U32 profile, const Point &pos, const Point &vel, F32 gain) override
    {
        sounds.push_back(profile);
    }
    void emitSpark(const Point &pos, const Point &vel, const Color &color, U32 lifetimeMs, S32 kind) override
    {
        // Counts the sparks alone; where they appear and how they look is not checked.
        sparks++;
    }
    std::vector<U32> sounds;
    S32 sparks = 0;
};

// The server's core is damaged as usual, and its state is carried to a second core in a client
// game by writing and reading updates without a connection.
TEST_F(CoreRules, AClientsDestroyedCoreStillBeatsAndSparksFromItsDeadPanelsUntilItGoes)
{
    CoreClientGame client;
    client.addTeamLine("Blue");
    client.addTeamLine("Red", "1", "0", "0");
    CoreItem *ghost = new CoreItem();
    // Marked before it is added, so that it enters the client game as a copy and not as a core of
    // its own.
    ghost->markAsGhost();
    ghost->addToGame(&client, client.getGameObjDatabase());
    // Writes the chosen parts of the server core's state, rewinds the stream and lets the copy
    // read them. The rewind is needed because writing leaves the position at the end.
    const auto send = [&](U32 mask) {
        TNL::BitStream stream;
        blueCore->writeUpdate(nullptr, mask, &stream);
        stream.setBitPosition(0);
        ghost->readUpdate(nullptr, &stream);
    };
    // The idle call takes its elapsed time from the object's current move, so the time is stored
    // there first.
    const auto tick = [&](U32 ms) {
        Move move = ghost->getCurrentMove();
        move.time = ms;
        ghost->setCurrentMove(move);
        ghost->idle(IdlePathClientRemote);
    };
    // All bits are set, so the copy first gets a complete state. The later update can then carry
    // the destruction alone.
    send(0xFFFFFFFF);

    Ship *red = addShip("Red", 1, Point(500, 0));
    for (S32 panel = 0; panel < CoreItem::PanelCount; panel++)
        shoot(blueCore, red, F32(panel) * 36 + 18, 4);
    ASSERT_TRUE(blueCore->isDestroyed());
    send(CoreItem::DestroyedMask);
    ASSERT_TRUE(ghost->isDestroyed());

    // Its heartbeat runs on: within one full-health period it beats, and
    // with no health left every 500 ms after that.
    const auto beats = [&] {
        return std::count(client.sounds.begin(), client.sounds.end(), CoreItem::SoundHeartbeat);
    };
    for (U32 t = 0; t < CoreItem::HeartbeatFullMs; t += 100)
        tick(100);
    EXPECT_EQ(beats(), 1);
    for (U32 t = 0; t < CoreItem::HeartbeatMinMs; t += 100)
        tick(100);
    EXPECT_EQ(beats(), 2);
    // One update gives the full number of explosion sounds. They are counted by profile, which
    // keeps them apart from the heartbeats in the same list.
    EXPECT_EQ(std::count(client.sounds.begin(), client.sounds.end(), CoreItem::SoundExplode), CoreItem::ExplosionCount);

    // Sparks come in a window of each 100 ms of the real clock: ten at a
    // time, one from each dead panel. Ticks until they came, within 5 s.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (client.sparks == 0 && std::chrono::steady_clock::now() < giveUp)
    {
        // No game time passes, so the heartbeat does not move on. The real clock decides about
        // sparks, and the short sleep lets it advance between the tries.
        tick(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(client.sparks % CoreItem::PanelCount, 0);
    // The remainder check above also holds for zero sparks, so this one is needed to show that
    // some came before the time ran out.
    EXPECT_GT(client.sparks, 0);
}

TEST(CoreLines, FormsAndRefusals)
{
    TestGame game;
    struct Case
    {
        const char *line;
        bool accepted;
        const char *written;
    };
    // A line is refused when an argument is missing or when the health is zero, negative or no
    // number. An accepted line is written back exactly as it was read, including the fraction
    // 12.5.
    const Case cases[] = {
        {"CoreItem 1 40 10 20", true, "CoreItem 1 40 10 20"},
        {"CoreItem 0 12.5 -3 4", true, "CoreItem 0 12.5 -3 4"},
        {"CoreItem 1 40 10", false, nullptr},
        {"CoreItem 1 0 10 20", false, nullptr},
        {"CoreItem 1 -5 10 20", false, nullptr},
        {"CoreItem 1 nan 10 20", false, nullptr},
        {"CoreItem 1 x 10 20", false, nullptr},
    };
    for (const Case &c : cases)
    {
        std::unique_ptr<CoreItem> item = readLevelLine<CoreItem>(c.line, &game);
        ASSERT_EQ(item != nullptr, c.accepted) << c.line;
        // The written form is null for a refused line and is compared just when there is an item.
        if (item) { EXPECT_EQ(item->toLevelCode(), c.written); }
    }
}

TEST(CoreLines, GameTypeLineHasOnlyTheGameTime)
{
    TestGame game;
    auto *core = dynamic_cast<CoreGameType *>(game.addGameType("CoreGameType"));
    ASSERT_NE(core, nullptr);
    // The second argument would be the winning score on a base game type's line. Here it is
    // accepted but has no effect, and it is gone when the line is written back.
    const char *argv[] = {"7.5", "3"};
    EXPECT_TRUE(core->processArguments(2, argv, &game));
    EXPECT_EQ(core->toLevelCode(), "CoreGameType 7.5");
    EXPECT_EQ(core->getWinningScore(), 0);
}

// The values agree with rounding down from fifteenths: half gives 7.5 and so 7, and 0.999 gives
// 14.985 and so 14, which keeps 15 for a full panel. A hundredth would round to 0 but is raised to
// 1, so that 0 means a dead panel and nothing else.
TEST(CorePanelBits, FourBitValues)
{
    const F32 full = 0.004f;
    const std::pair<F32, U32> cases[] = {{full, 15}, {full / 2, 7}, {full / 100, 1}, {0, 0}, {full * 0.999f, 14}};
    for (const auto &[health, bits] : cases)
        EXPECT_EQ(CoreItem::panelHealthBits(health, full), bits) << health;
}

TEST(CorePoints, Table)
{
    CoreGameType core;
    EXPECT_EQ(core.getEventPoints(IndividualScore, EnemyCoreDestroyed, 2), 10);
    EXPECT_EQ(core.getEventPoints(IndividualScore, OwnCoreDestroyed, 1), -5);
    EXPECT_EQ(core.getEventPoints(IndividualScore, KillEnemy, 0), 1);
    // Team points do not apply to kills here, where the flag game gives 0 for them: a core team's
    // score is its count of cores.
    EXPECT_EQ(core.getEventPoints(TeamScore, KillEnemy, 0), NotApplicablePoints);
    EXPECT_EQ(core.getEventPoints(IndividualScore, CaptureFlag, 0), NotApplicablePoints);
}

} // namespace

namespace
{

TEST(CoreLevels, TheSampleLevelStartsWithOnePointPerTeam)
{
    const std::string text = sampleLevelText("core_clash.level");
    // An unreadable sample file gives an empty text, and the test stops here before it draws
    // conclusions from an empty level.
    ASSERT_FALSE(text.empty());
    LoadedLevel level(text, "core_clash.level");
    // Errors are allowed as long as each of them is about the walls; any other complaint about the
    // sample level fails the test and is printed.
    for (const std::string &line : level.errors.lines)
        EXPECT_NE(line.find("\"BarrierMaker\""), std::string::npos) << line; // walls are the server's
    auto *core = level.game.getGameType<CoreGameType>();
    // Also guards the lines below: if the level made no core game type, the test ends before the
    // pointer is used.
    ASSERT_NE(dynamic_cast<CoreGameType *>(level.game.getGameType<GameTypeFace>()), nullptr);
    EXPECT_EQ(core->getCores().size(), 2);
    for (S32 team = 0; team < 2; team++)
        EXPECT_EQ(static_cast<Team *>(level.game.getTeam(team))->getScore(), 1) << team;
}

// The refused line is reported once with the item's name and leaves no core behind, while the rest
// of the level, with its team and game type, still loads.
TEST(CoreLevels, AHealthOfZeroIsALevelError)
{
    LoadedLevel level("CoreGameType 10\nTeam Blue 0 0 1\nCoreItem 0 0 10 10\n");
    ASSERT_EQ(level.errors.lines.size(), 1u);
    EXPECT_NE(level.errors.lines[0].find("CoreItem"), std::string::npos) << level.errors.lines[0];
    EXPECT_TRUE(level.game.getGameType<CoreGameType>()->getCores().empty());
}

} // namespace
