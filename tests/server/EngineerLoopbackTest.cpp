// An engineer's builds through the player's record on a real server game,
// with two headless test clients over 127.0.0.1 under 20% loss and 100 ms of
// latency: a refusal reaches the builder as an error line; a build costs the
// Engineer module's energy, its ghost reaches both clients and both show the
// announcement.
//
// Bounds: two waits of at most 20 s, in ticks of 10 ms.
#include "game/objects/ObjType.h"
#include "game/objects/ResourceItem.h"
#include "game/ship/EngineerDeployer.h"
#include "game/ship/Turret.h"
#include "tests/server/ShipLoopback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 TickMs = 10;
constexpr U32 WaitLimitMs = 20000;
constexpr S32 EngineerCost = 75000;

class EngineerLoopback : public ShipLoopbackBase
{
  protected:
    // A walled room whose floor's inner face lies at y = -575.
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Workshop\nSpecials Engineer\n"
               "Team Blue 0 0 1\nTeam Red 1 0 0\n"
               "BarrierMaker 50 -600 -600 600 -600 600 600 -600 600 -600 -600\n";
    }
};

TEST_F(EngineerLoopback, ARefusalReachesTheBuilderAndABuildReachesEveryClient)
{
    host({"-loss", "0.2", "-lag", "100"});
    TestClient &builderClient = addClient("Builder");
    TNL::SafePtr<Ship> builder = giveShip(builderClient, Point(0, -500));
    TestClient &watcherClient = addClient("Watcher");
    ASSERT_TRUE(giveShip(watcherClient, Point(300, 300)));
    ASSERT_TRUE(builder);

    ScopeOfLevel scope(*server->getGameObjDatabase());
    for (const char *name : {"Builder", "Watcher"})
        serverConnectionOf(name)->setScopeObject(&scope);

    // The builder faces the floor, 75 units below.
    builderClient.moveScript = [](U32)
    {
        Move move;
        move.angle = -F32(M_PI / 2);
        return move;
    };
    ASSERT_TRUE(pump(
        WaitLimitMs, [&] { return std::sin(builder->getActualAngle()) < -0.999f; }, TickMs));

    builder->setLoadout(LoadoutTracker("Engineer, Shield, Phaser, Bouncer, Triple"), true);
    ResourceItem *resource = new ResourceItem();
    resource->addToGame(server.get(), server->getGameObjDatabase());
    resource->mountToShip(builder);
    ClientInfo *record = server->findClientInfo(StringTableEntry("Builder"));

    builder->creditEnergy(EngineerCost - 1 - builder->getEnergy());
    EXPECT_FALSE(engineerDeployObject(record, EngineerTurret));
    builder->creditEnergy(Ship::EnergyMax);
    const S32 before = builder->getEnergy();
    ASSERT_TRUE(engineerDeployObject(record, EngineerTurret));
    EXPECT_EQ(builder->getEnergy(), before - EngineerCost);

    const std::string announcement = "Builder has engineered a turret.";
    const bool done = pump(
        WaitLimitMs,
        [&]
        {
            return builderClient.hasLineWith(std::string("error ") + NeedEnergyMessage) &&
                   builderClient.hasObjectOfType(TypeNumber::Turret) && watcherClient.hasObjectOfType(TypeNumber::Turret) &&
                   builderClient.hasLineWith(announcement) && watcherClient.hasLineWith(announcement);
        },
        TickMs);
    EXPECT_TRUE(done);
    EXPECT_TRUE(watcherClient.hasObjectOfType(TypeNumber::Turret));
    EXPECT_TRUE(watcherClient.hasLineWith(announcement));
    EXPECT_FALSE(watcherClient.hasLineWith(NeedEnergyMessage)) << "only the builder hears of the refusal";
}

} // namespace
