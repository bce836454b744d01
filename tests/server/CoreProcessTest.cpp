// The core game against the real dedicated server, every client at 20%
// loss and 100 ms of latency: three Blue ships (A, C, E) on fixed spots
// around the Red core and B, Red, repairing beside it (D, Red, waits far
// off). B's ship with the repair module comes after A shoots the first
// one down. A's short burst wears down only the panel facing it, B's own-team
// fire does nothing, B's repair restores that panel, the score requests
// are ignored, and the three Blue ships wear the core down panel by panel
// (a dead panel staying dead beside B's repair) until it is destroyed and
// the game is over at both A and B.
//
// Bounds: the server start and each join as the fixture bounds them; each
// leg and the destruction wait at most 20 s.
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "game/items/CoreItem.h"
#include "game/objects/ObjType.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Generous: each wait ends as soon as its condition holds, and a loaded
// machine slows the flights between spots.
constexpr U32 LegLimitMs = 20000;
constexpr U32 DestructionLimitMs = 20000;
constexpr F32 SpotRadius = 280; // paths between spots pass clear of the core
constexpr F32 ArrivedDistance = 25;
constexpr F32 Deg = 3.14159265f / 180;
// The panel facing A must stay the same from this long before a burst to
// this long after it (client clock): the shots land a little later than
// the client thinks.
constexpr U32 StableBeforeMs = 500;
constexpr U32 StableAfterMs = 1000;
// How far ahead a shooter sees the panels turn: the shot's flight and the
// client's lag behind the server.
constexpr U32 AimLeadMs = 400;
// A shooter picks among the living panels within this of its own bearing.
constexpr F32 AimArc = 45 * Deg;
// A's short burst: firing moves for less than the phaser's fire delay of
// move time, so one shot however long the frames are.
constexpr U32 ShortBurstMs = 90;
// Generous: a shot that was fired lands at both clients well within this.
constexpr U32 BurstHitLimitMs = 20000;
constexpr U32 OwnBurstMs = 500;
constexpr F32 RepairReach = 65;

const Point RedCore(0, 0);
// The Blue spots, 120 degrees apart; A takes the first.
const std::array<Point, 3> BlueSpots = {Point(SpotRadius, 0),
                                        Point(SpotRadius * std::cos(120 * Deg), SpotRadius * std::sin(120 * Deg)),
                                        Point(SpotRadius * std::cos(240 * Deg), SpotRadius * std::sin(240 * Deg))};
// B's repair spot, 60 degrees on from A's: the panel A struck turns towards it.
const Point RepairSpot(135 * std::cos(60 * Deg), 135 * std::sin(60 * Deg));
const Point FarSpot(600, 700);
// Where B waits for A to shoot it down (away from the core), so that it
// comes back with its requested loadout. No path from a spawn to a spot
// runs into the core.
const Point KillSpot(400, 150);

const char *const CoreDuel = "LevelFormat 2\n"
                             "CoreGameType 10\n"
                             "LevelName \"Core Duel\"\n"
                             "Team Blue 0 0 1\n"
                             "Team Red 1 0 0\n"
                             "BarrierMaker 40 -2400 -1000 1000 -1000 1000 1000 -2400 1000 -2400 -1000\n"
                             "Spawn 0 280 0\n"
                             "Spawn 0 -140 242.5\n"
                             "Spawn 0 -140 -242.5\n"
                             "Spawn 1 67.5 116.9\n"
                             "Spawn 1 100 600\n"
                             "CoreItem 0 40 -2000 0\n"
                             "CoreItem 1 40 0 0\n";

class CoreProcessTest : public ServerProcess
{
  protected:
    void SetUp() override
    {
        ServerProcess::SetUp();
        startServer(CoreDuel, {"-serverpassword", "pw"});
    }

    static CoreItem *coreOf(TestClient &client, S32 team)
    {
        for (DatabaseObject *object : *client.getGameObjDatabase()->getObjectList())
        {
            CoreItem *core = dynamic_cast<CoreItem *>(static_cast<VtObject *>(object));
            if (core && core->getTeam() == team) return core;
        }
        return nullptr;
    }

    static U32 clockOf(TestClient &client) { return client.getGameType<GameType>()->getElapsedGameTimeInMs(); }

    // The 4-bit panel values the client holds.
    static std::vector<U32> panelsOf(TestClient &client)
    {
        std::vector<U32> bits;
        const CoreItem *core = coreOf(client, 1);
        for (S32 i = 0; core && i < CoreItem::PanelCount; i++)
            bits.push_back(CoreItem::panelHealthBits(core->getPanelHealth(i), core->getPanelFullHealth()));
        return bits;
    }

    // Holding the spot, aimed at the target (the Red core), firing or not.
    static Move holdAndAim(TestClient &client, const Point &spot, bool fire, const Point &target = RedCore)
    {
        Move move = steerTowards(client, spot);
        if (Ship *ship = shipOf(client))
        {
            const Point to = target - ship->getActualPos();
            move.angle = std::atan2(to.y, to.x);
        }
        move.fire = fire;
        return move;
    }

    // Holding the spot, firing at the weakest living panel in reach of
    // sight, where it will be when the shot lands.
    static Move fireAtLivingPanel(TestClient &client, const Point &spot)
    {
        const CoreItem *core = coreOf(client, 1);
        Ship *ship = shipOf(client);
        if (!core || !ship) return holdAndAim(client, spot, true);
        const CoreItem::PanelGeometry geometry = core->getPanelGeometry(clockOf(client) + AimLeadMs);
        const Point bearing = ship->getActualPos() - core->getPos();
        S32 best = -1;
        for (S32 i = 0; i < CoreItem::PanelCount; i++)
        {
            const Point mid = geometry.edgeMidpoints[i] - core->getPos();
            const F32 off = std::fabs(std::remainder(std::atan2(mid.y, mid.x) - std::atan2(bearing.y, bearing.x),
                                                     2 * 3.14159265f));
            if (core->getPanelHealth(i) <= 0 || off > AimArc) continue;
            if (best < 0 || core->getPanelHealth(i) < core->getPanelHealth(best)) best = i;
        }
        return holdAndAim(client, spot, true, best < 0 ? core->getPos() : geometry.edgeMidpoints[best]);
    }

    // The Blue spot nearest the client's ship (the spawns stand on them).
    static S32 nearestSpot(TestClient &client)
    {
        const Point at = shipOf(client)->getActualPos();
        S32 best = 0;
        for (S32 i = 1; i < S32(BlueSpots.size()); i++)
            if (at.distanceTo(BlueSpots[size_t(i)]) < at.distanceTo(BlueSpots[size_t(best)])) best = i;
        return best;
    }

    // Where the ship is, for a leg that did not arrive.
    static std::string where(TestClient &client, const Point &spot)
    {
        Ship *ship = shipOf(client);
        if (!ship) return " [no ship]";
        const Point at = ship->getActualPos();
        return " [" + std::to_string(at.x) + "," + std::to_string(at.y) + " for " + std::to_string(spot.x) + "," +
               std::to_string(spot.y) + "]";
    }

    static bool atSpot(TestClient &client, const Point &spot)
    {
        Ship *ship = shipOf(client);
        return ship && ship->getActualPos().distanceTo(spot) < ArrivedDistance;
    }

    // The panel facing the point on the client's clock offset by ms.
    static S32 panelFacing(TestClient &client, const Point &point, S32 offsetMs)
    {
        const CoreItem *core = coreOf(client, 1);
        const U32 at = U32(S32(clockOf(client)) + offsetMs);
        return CoreItem::panelAt(core->getPos(), point, core->getPanelGeometry(at).angle);
    }

    // A dead panel has a corner within repair reach of the point.
    static bool deadPanelInReach(TestClient &client, const Point &point)
    {
        const CoreItem *core = coreOf(client, 1);
        if (!core) return false;
        const CoreItem::PanelGeometry geometry = core->getPanelGeometry();
        for (S32 i = 0; i < CoreItem::PanelCount; i++)
        {
            if (core->getPanelHealth(i) > 0) continue;
            const Point &a = geometry.corners[i], &b = geometry.corners[(i + 1) % CoreItem::PanelCount];
            if (point.distanceTo(a) < RepairReach || point.distanceTo(b) < RepairReach) return true;
        }
        return false;
    }
};

TEST_F(CoreProcessTest, PanelsWearDownWhereShotsStrikeRepairRestoresThemAndTheLastOneEndsTheGame)
{
    TestClient &a = join("A", "pw");
    TestClient &b = join("B", "pw");
    TestClient &c = join("C", "pw");
    TestClient &d = join("D", "pw");
    TestClient &e = join("E", "pw");
    ASSERT_TRUE(a.hasLine("s2cClientJoinedTeam \"A\" 0 0"));
    ASSERT_TRUE(b.hasLine("s2cClientJoinedTeam \"B\" 1 0"));
    ASSERT_TRUE(pump(LegLimitMs,
                     [&] { return coreOf(a, 1) && coreOf(b, 1) && shipOf(a) && shipOf(c) && shipOf(e); }));
    EXPECT_EQ(static_cast<Team *>(a.getTeam(0))->getScore(), 1);
    EXPECT_EQ(static_cast<Team *>(a.getTeam(1))->getScore(), 1);
    const std::vector<U32> full(CoreItem::PanelCount, CoreItem::PanelHealthSteps);

    // B asks for the repair module; without loadout zones it comes with
    // B's next ship, so A shoots B down first.
    TNL::Vector<TNL::U8> repairLoadout;
    for (TNL::U8 value : {U32(ModuleRepair), U32(ModuleShield), U32(WeaponPhaser), 1u, 2u})
        repairLoadout.push_back(value);
    b.getConnection()->c2sRequestLoadout(repairLoadout);

    // Everybody to a spot: A the first Blue one, C and E the others. The
    // spawns stand on the spots (two ships may share one); C and E take
    // theirs so that no two ships swap spots, which would fly them head-on
    // along one chord, where straight steering cannot get past.
    const std::array<S32, 3> from = {nearestSpot(a), nearestSpot(c), nearestSpot(e)};
    auto swaps = [&](const std::array<S32, 3> &to) {
        for (size_t i = 0; i < to.size(); i++)
            for (size_t j = i + 1; j < to.size(); j++)
                if (from[i] != from[j] && from[i] == to[j] && from[j] == to[i]) return true;
        return false;
    };
    auto moves = [&](const std::array<S32, 3> &to) {
        return (from[0] != to[0]) + (from[1] != to[1]) + (from[2] != to[2]);
    };
    std::array<S32, 3> to = {0, 1, 2};
    const std::array<S32, 3> other = {0, 2, 1};
    if (swaps(to) || (!swaps(other) && moves(other) < moves(to))) to = other;
    const Point cSpot = BlueSpots[size_t(to[1])], eSpot = BlueSpots[size_t(to[2])];
    bool aFires = false, aKills = false, bFires = false, bRepairs = false;
    U32 aBurstFromMs = 0; // A's move time when the burst began
    Point bSpot = KillSpot;
    a.moveScript = [&](U32) {
        const bool firing = aFires && a.moveTimeMs - aBurstFromMs < ShortBurstMs;
        return aKills ? holdAndAim(a, BlueSpots[0], true, KillSpot) : holdAndAim(a, BlueSpots[0], firing);
    };
    c.moveScript = [&](U32) { return holdAndAim(c, cSpot, false); };
    e.moveScript = [&](U32) { return holdAndAim(e, eSpot, false); };
    d.moveScript = [&](U32) { return steerTowards(d, FarSpot); };
    b.moveScript = [&](U32) {
        Move move = holdAndAim(b, bSpot, bFires);
        move.modulePrimary[0] = bRepairs; // the repair module, once loaded
        return move;
    };
    ASSERT_TRUE(pump(LegLimitMs, [&] { return atSpot(a, BlueSpots[0]) && atSpot(b, KillSpot); }));
    aKills = true;
    ASSERT_TRUE(pump(LegLimitMs, [&] { return shipOf(b) && shipOf(b)->hasModule(ModuleRepair); }));
    aKills = false;
    bSpot = RepairSpot;
    ASSERT_TRUE(pump(LegLimitMs, [&] {
        return atSpot(a, BlueSpots[0]) && atSpot(c, cSpot) && atSpot(e, eSpot) && atSpot(b, RepairSpot);
    })) << where(a, BlueSpots[0]) << where(c, cSpot) << where(e, eSpot) << where(b, RepairSpot);

    // The score requests do not apply in the core game.
    a.getGameType<GameType>()->c2sSetWinningScore(3);
    a.getGameType<GameType>()->c2sResetScore();

    // A's short burst once the panel facing it stays put: that panel alone
    // wears down, at both clients.
    ASSERT_TRUE(pump(LegLimitMs, [&] { return !a.hasObjectOfType(TypeNumber::Bullet); }));
    ASSERT_TRUE(pump(LegLimitMs, [&] {
        const Point spot = shipOf(a)->getActualPos();
        const S32 now = panelFacing(a, spot, 0);
        return panelFacing(a, spot, -S32(StableBeforeMs)) == now && panelFacing(a, spot, StableAfterMs) == now;
    }));
    const S32 struck = panelFacing(a, shipOf(a)->getActualPos(), 0);
    aBurstFromMs = a.moveTimeMs;
    aFires = true;
    ASSERT_TRUE(pump(LegLimitMs, [&] { return a.moveTimeMs - aBurstFromMs >= ShortBurstMs; }));
    aFires = false;
    bool shotSeen = false;
    ASSERT_TRUE(pump(BurstHitLimitMs, [&] {
        shotSeen = shotSeen || a.hasObjectOfType(TypeNumber::Bullet);
        return panelsOf(a) != full && panelsOf(b) != full;
    })) << "A's energy " << shipOf(a)->getEnergy() << ", a shot seen " << shotSeen;
    // The burst's shots have all landed (or flown out) before the panels are read.
    ASSERT_TRUE(pump(BurstHitLimitMs, [&] { return !a.hasObjectOfType(TypeNumber::Bullet); }));
    // B's view of the panels may trail A's on a loaded machine.
    pump(BurstHitLimitMs, [&] { return panelsOf(a) == panelsOf(b); });
    std::vector<U32> worn = full;
    worn[size_t(struck)] = panelsOf(a)[size_t(struck)];
    EXPECT_LT(worn[size_t(struck)], CoreItem::PanelHealthSteps);
    EXPECT_EQ(panelsOf(a), worn);
    EXPECT_EQ(panelsOf(b), worn);

    // B's fire at its own core does nothing.
    bFires = true;
    pump(OwnBurstMs, [] { return false; });
    bFires = false;
    settle(800);
    EXPECT_EQ(panelsOf(a), worn);
    EXPECT_EQ(panelsOf(b), worn);

    // B's repair reaches the worn panel as it turns past and restores it.
    bRepairs = true;
    ASSERT_TRUE(pump(LegLimitMs, [&] { return panelsOf(a) == full && panelsOf(b) == full; }))
        << "worn to " << worn[size_t(struck)] << ", now " << panelsOf(a)[size_t(struck)] << " at A, "
        << panelsOf(b)[size_t(struck)] << " at B; B's energy " << shipOf(b)->getEnergy();
    bRepairs = false;

    // The three wear the core down, each at the weakest living panel it
    // can reach. Beside B's repair a dead panel stays dead; the last panel
    // destroys the core and ends the game.
    a.moveScript = [&](U32) { return fireAtLivingPanel(a, BlueSpots[0]); };
    c.moveScript = [&](U32) { return fireAtLivingPanel(c, cSpot); };
    e.moveScript = [&](U32) { return fireAtLivingPanel(e, eSpot); };
    bool deadBesideRepair = false;
    b.moveScript = [&](U32) {
        Move move = holdAndAim(b, RepairSpot, false);
        const Ship *ship = shipOf(b);
        move.modulePrimary[0] = ship && deadPanelInReach(b, ship->getActualPos());
        deadBesideRepair = deadBesideRepair || move.modulePrimary[0];
        return move;
    };
    std::vector<bool> dead(CoreItem::PanelCount, false);
    bool revived = false;
    ASSERT_TRUE(pump(DestructionLimitMs, [&] {
        const std::vector<U32> seen = panelsOf(b);
        for (size_t i = 0; i < seen.size(); i++)
        {
            revived = revived || (dead[i] && seen[i] > 0);
            dead[i] = dead[i] || seen[i] == 0;
        }
        return a.hasLineWith("destroyed a Red Core!") && b.hasLineWith("destroyed a Red Core!");
    }));
    EXPECT_FALSE(revived);
    EXPECT_TRUE(deadBesideRepair);
    EXPECT_TRUE(pump(LegLimitMs, [&] { return a.hasLine("s2cSetGameOver 1") && b.hasLine("s2cSetGameOver 1"); }));
    EXPECT_EQ(static_cast<Team *>(b.getTeam(1))->getScore(), 0);
    EXPECT_EQ(static_cast<Team *>(b.getTeam(0))->getScore(), 1);

    // Neither score request left a trace.
    for (TestClient *client : {&a, &b})
    {
        EXPECT_EQ(client->countLines("s2cChangeScoreToWin"), 0u);
        EXPECT_FALSE(client->hasLineWith("reset the score"));
        EXPECT_FALSE(client->hasLineWith("vote"));
    }
}

} // namespace
