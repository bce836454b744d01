// Shots between a real server game and two headless test clients over
// 127.0.0.1 under 20% loss and 100 ms of latency: one player holds fire at
// the other, whose ship loses health in the updates it receives; both
// clients play the firing and impact sounds, and each bullet's ghost starts
// near where the server's bullet is.
//
// Bounds: one wait of at most 20 s, in ticks of 10 ms.
#include "game/ship/Projectile.h"
#include "tests/server/ShipLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 TickMs = 10;
constexpr U32 HitLimitMs = 20000;
constexpr size_t MinGhostStarts = 5;
constexpr U32 SfxPhaser = 4;

class ProjectileLoopback : public ShipLoopbackBase
{
  protected:
    // How far each new, still flying bullet ghost of the client is from the
    // server's bullet after its first step. Called once per pass of the
    // games: a ghost found in one pass has stepped once by the next.
    void sampleNewGhosts(TestClient &client, GameConnection *serverSide)
    {
        std::set<S32> &seen = mSeen[&client];
        std::vector<TNL::SafePtr<Projectile>> &pending = mPending[&client];
        for (Projectile *ghost : pending)
        {
            const Projectile *original =
                ghost ? dynamic_cast<Projectile *>(serverSide->objectAtGhostIndex(ghost->getGhostIndex()))
                      : nullptr;
            if (original && !ghost->hasCollided() && !original->hasCollided() && original->isAlive())
                startDistances.push_back(ghost->getPos().distanceTo(original->getPos()));
        }
        pending.clear();
        for (DatabaseObject *object : *client.getGameObjDatabase()->getObjectList())
        {
            Projectile *ghost = dynamic_cast<Projectile *>(static_cast<VtObject *>(object));
            if (ghost && seen.insert(ghost->getSerialNumber()).second) pending.push_back(ghost);
        }
    }

    std::vector<F32> startDistances;

  private:
    std::map<const TestClient *, std::set<S32>> mSeen;
    std::map<const TestClient *, std::vector<TNL::SafePtr<Projectile>>> mPending;
};

TEST_F(ProjectileLoopback, HeldFireHurtsTheTargetAndBothClientsSeeAndHearTheShots)
{
    host({"-loss", "0.2", "-lag", "100"});
    TestClient &gunnerClient = addClient("Gunner");
    TNL::SafePtr<Ship> gunner = giveShip(gunnerClient, Point(-300, 0));
    TestClient &targetClient = addClient("Target");
    TNL::SafePtr<Ship> target = giveShip(targetClient, Point(0, 0));
    ASSERT_TRUE(gunner && target);
    target->getSpawnShieldTimer().clear();
    target->markDirty(Ship::SpawnShieldMask);

    ScopeOfLevel scope(*server->getGameObjDatabase());
    GameConnection *gunnerSide = serverConnectionOf("Gunner");
    GameConnection *targetSide = serverConnectionOf("Target");
    gunnerSide->setScopeObject(&scope);
    targetSide->setScopeObject(&scope);

    // Angle 0 aims east, straight at the target.
    gunnerClient.moveScript = [](U32)
    {
        Move move;
        move.fire = true;
        return move;
    };
    const bool done = pump(
        HitLimitMs,
        [&]
        {
            sampleNewGhosts(gunnerClient, gunnerSide);
            sampleNewGhosts(targetClient, targetSide);
            const Ship *seenByTarget = clientShip(targetClient);
            return seenByTarget && seenByTarget->getHealth() < 1 &&
                   gunnerClient.countEffects("sound 24") > 0 && targetClient.countEffects("sound 24") > 0 &&
                   startDistances.size() >= MinGhostStarts;
        },
        TickMs);

    ASSERT_TRUE(target && clientShip(targetClient));
    EXPECT_TRUE(done) << "health " << clientShip(targetClient)->getHealth() << ", " << startDistances.size()
                      << " ghost starts";
    EXPECT_LT(target->getHealth(), 1);
    EXPECT_GT(server->findClientInfo(StringTableEntry("Gunner"))->getStatistics().getHits(WeaponPhaser), 0u);
    for (TestClient *client : {&gunnerClient, &targetClient})
    {
        EXPECT_GT(client->countEffects("sound " + std::to_string(SfxPhaser)), 0u) << "firing";
        EXPECT_GT(client->countEffects("explosion"), 0u) << "impact sparks";
    }

    // Bound: a bullet flies 60 units in the 100 ms that its first update
    // travels; the catch-up of half the round trip brings its ghost within
    // a third of that of the server's bullet (median of the starts).
    ASSERT_FALSE(startDistances.empty());
    std::sort(startDistances.begin(), startDistances.end());
    const F32 median = startDistances[startDistances.size() / 2];
    EXPECT_LT(median, 20.0f);
    std::printf("bullet ghosts start %.2f units (median) from the server's bullet, at most %.2f, over %zu\n",
                median, startDistances.back(), startDistances.size());
}

} // namespace
