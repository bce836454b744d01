// The core game between a real server game and two headless clients over
// 127.0.0.1: the clients follow the worn panels in their 4-bit form, hear
// who destroyed a core, see its three explosions and the panel debris, and
// the game ends at both.
//
// Bounds: each wait has its own limit of at most 20 s.
#include "game/Team.h"
#include "game/items/CoreItem.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerLoopback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 WaitLimitMs = 20000;
constexpr F32 Deg = 3.14159265f / 180;

CoreItem *coreOf(const Game &game, S32 team)
{
    for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
    {
        CoreItem *core = dynamic_cast<CoreItem *>(static_cast<VtObject *>(object));
        if (core && core->getTeam() == team) return core;
    }
    return nullptr;
}

class CoreLoopback : public ServerLoopback
{
  protected:
    Ship *join(TestClient &client)
    {
        EXPECT_TRUE(connect(client, "pw"));
        Ship *ship = nullptr;
        EXPECT_TRUE(pump(WaitLimitMs, [&] {
            ClientInfo *player = server->findClientInfo(client.getLocalClientInfo()->getName());
            ship = player ? player->getShip<Ship>() : nullptr;
            return ship && client.getConnection()->getControlObject() && coreOf(client, 1);
        }));
        return ship;
    }

    // A shot of the shooter striking the panel now facing the direction.
    static void shoot(CoreItem *core, Ship *shooter, F32 degrees, F32 amount)
    {
        const F32 a = degrees * Deg + core->getPanelGeometry().angle;
        DamageInfo info;
        info.damageAmount = amount;
        info.damagingObject = shooter;
        info.collisionPoint = core->getPos() + Point(std::cos(a), std::sin(a)) * 100;
        core->damageObject(&info);
    }
};

TEST_F(CoreLoopback, WornPanelsReachTheClientsAndTheLastOneEndsTheGame)
{
    writeText("arena.level", "LevelFormat 2\nCoreGameType 10\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                             "Spawn 0 -600 0\nSpawn 1 600 0\nCoreItem 0 40 -300 0\nCoreItem 1 40 300 0\n");
    host();
    TestClient &a = addClient("A");
    TestClient &b = addClient("B");
    Ship *shooter = join(a);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(join(b), nullptr);
    EXPECT_EQ(static_cast<Team *>(b.getTeam(0))->getScore(), 1);
    EXPECT_EQ(static_cast<Team *>(b.getTeam(1))->getScore(), 1);
    CoreItem *redCore = coreOf(*server, 1);
    // Both turn on the spot: a player who never moved is sent away at game over.
    const auto turn = [](U32 index) {
        Move move;
        move.set(0, 0, F32(index % 100) * 0.01f);
        return move;
    };
    a.moveScript = turn;
    b.moveScript = turn;

    shoot(redCore, shooter, 18, 2); // half of panel 0
    CoreItem *seen = coreOf(b, 1);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return seen->getPanelHealth(0) < seen->getPanelFullHealth(); }));
    EXPECT_FLOAT_EQ(seen->getPanelHealth(0), seen->getPanelFullHealth() * 7 / 15);
    EXPECT_TRUE(seen->isUnderAttack());
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return !seen->isUnderAttack(); })); // 600 ms on

    shoot(redCore, shooter, 54, 4); // panel 1 dies
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return b.countEffects("sound 49") == 1; }));
    EXPECT_GE(b.countEffects("debris"), 10u);

    for (S32 panel = 0; panel < CoreItem::PanelCount; panel++)
        shoot(redCore, shooter, F32(panel) * 36 + 18, 4);
    const std::string message = "message (0.6 1 0.8) A destroyed a Red Core!";
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return a.hasLine(message) && b.hasLine(message); }));
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return a.hasLine("s2cSetGameOver 1") && b.hasLine("s2cSetGameOver 1"); }));
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return b.countEffects("explosion") == 3; }));
    EXPECT_EQ(b.countEffects("sound 48"), 3u);
    EXPECT_EQ(static_cast<Team *>(b.getTeam(1))->getScore(), 0);
}

} // namespace
