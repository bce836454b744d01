// What a client shows of the shots it receives.
#include "GhostDelivery.h"

#include "game/GameConnection.h"
#include "game/ship/Burst.h"
#include "game/ship/Mine.h"
#include "game/ship/Projectile.h"
#include "game/ship/Seeker.h"
#include "game/ship/SpyBug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// The tests compare a server object with a separate ghost that knows just what the updates tell
// it.
class ShotGhostTest : public GhostDelivery<>
{
};

// The ghost announces the shot with its first update and shows the hit when the server reports it.
// It keeps the hit state, so the same update delivered again stays silent.
TEST_F(ShotGhostTest, ABulletSoundsItsFiringAndShowsTheServersHit)
{
    Projectile *bullet = add(new Projectile(WeaponPhaser, Point(-500, 500), Point(600, 0), nullptr));
    Projectile *ghost = ghostOf<Projectile>();
    EXPECT_EQ(deliver(bullet, ghost, FirstUpdate), Effects{"sound 4"});

    // 60 units ahead of a bullet flying at 600 per second, so the hit comes in about 100 ms, well
    // within the limit of 500.
    Ship *target = addTarget("Target", Point(-440, 500));
    stepUntil([&] { return bullet->hasCollided(); }, 500);
    ASSERT_TRUE(bullet->hasHitShip());
    EXPECT_EQ(deliver(bullet, ghost, Projectile::RetiredMask), (Effects{"explosion 0.3", "sound 24"}));
    EXPECT_TRUE(ghost->hasHitShip());
    EXPECT_TRUE(deliver(bullet, ghost, Projectile::RetiredMask).empty()) << "a hit shows once";
    EXPECT_LT(target->getHealth(), 1);
}

TEST_F(ShotGhostTest, ABulletNamingAShooterThatIsNoGhostHasNone)
{
    // Position flag, then the one-time fields: kind, shooter flag and an
    // index of nothing; then not collided, alive.
    TNL::PacketStream stream;
    // These writes must follow the order and bit widths that readUpdate expects; a change to the
    // projectile's update format has to be repeated here.
    stream.writeFlag(false);
    stream.writeFlag(true);
    stream.writeInt(ProjectileBouncer, Projectile::KindBitCount);
    stream.writeFlag(true);
    stream.writeInt(12345, Projectile::ShooterIndexBitCount);
    stream.writeFlag(false);
    stream.writeFlag(true);
    stream.setBitPosition(0);

    // A new connection has no ghosts, so index 12345 finds nothing.
    RefPtr<GameConnection> connection = new GameConnection();
    Projectile *ghost = ghostOf<Projectile>();
    ghost->readUpdate(connection, &stream);
    // The unknown shooter must not upset the reading: the stream stays valid and the kind still
    // arrives.
    EXPECT_TRUE(stream.isValid());
    EXPECT_EQ(ghost->getProjectileType(), ProjectileBouncer);
    EXPECT_EQ(ghost->getShooter(), nullptr);
}

// Unlike a bullet's hit, the blast is not remembered by the ghost, so two updates with the
// exploded bit show it twice.
TEST_F(ShotGhostTest, AGrenadeSoundsItsLaunchAndEveryExplodedUpdateShowsTheBlast)
{
    Burst *grenade = add(new Burst(Point(-500, 500), Point(500, 0), nullptr, BurstRadius));
    Burst *ghost = ghostOf<Burst>();
    EXPECT_EQ(deliver(grenade, ghost, FirstUpdate), Effects{"sound 12"});
    // Exploded directly, without waiting for a fuse or a collision.
    grenade->explode(grenade->getActualPos());
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(deliver(grenade, ghost, Burst::ExplodedMask), (Effects{"blast 250", "sound 15"}));
}

// Deploying and arming are separate updates with a sound each. The ghost remembers that it is
// armed, so a repeated update stays silent.
TEST_F(ShotGhostTest, AMineSoundsItsDeployAndItsArmingOnce)
{
    Mine *mine = add(new Mine(Point(-500, 500), nullptr));
    Mine *ghost = ghostOf<Mine>();
    // Fresh, it sounds the grenade's launch too: the update begins as a grenade's.
    EXPECT_EQ(deliver(mine, ghost, FirstUpdate), (Effects{"sound 12", "sound 13"}));
    EXPECT_EQ(ghost->getTeam(), HostileTeamIndex);
    // The mine was laid without an owner, so it cannot belong to the local player.
    EXPECT_FALSE(ghost->isOwnedByLocalPlayer());
    // With nothing near it, one step is enough to arm the mine.
    step();
    ASSERT_TRUE(mine->isArmed());
    EXPECT_EQ(deliver(mine, ghost, Mine::ArmedMask), Effects{"sound 14"});
    EXPECT_TRUE(ghost->isArmed());
    EXPECT_TRUE(deliver(mine, ghost, Mine::ArmedMask).empty());
}

// Like the mine, a fresh spy bug sounds the grenade's launch before its own deploy. It takes the
// team of the ship that planted it, and a later position update is silent.
TEST_F(ShotGhostTest, ASpyBugSoundsItsDeployWithItsTeam)
{
    SpyBug *bug = add(new SpyBug(Point(-500, 500), ship));
    SpyBug *ghost = ghostOf<SpyBug>();
    EXPECT_EQ(deliver(bug, ghost, FirstUpdate), (Effects{"sound 12", "sound 16"}));
    EXPECT_EQ(ghost->getTeam(), ship->getTeam());
    EXPECT_TRUE(deliver(bug, ghost, MoveItem::PositionMask).empty());
}

// The launch sounds with the first update, and blast and sound come once with the explosion.
TEST_F(ShotGhostTest, ASeekerSoundsItsLaunchAndItsExplosionOnce)
{
    Seeker *seeker = add(new Seeker(Point(-500, 500), Point(600, 0), 0, nullptr));
    Seeker *ghost = ghostOf<Seeker>();
    EXPECT_EQ(deliver(seeker, ghost, FirstUpdate), Effects{"sound 50"});
    // A collision with no object is enough to set it off.
    seeker->handleCollision(nullptr, seeker->getActualPos());
    EXPECT_EQ(deliver(seeker, ghost, Seeker::ExplodedMask), (Effects{"blast 100", "sound 15"}));
    // The ghost stops colliding as soon as it learns of the explosion.
    EXPECT_FALSE(ghost->isCollisionEnabled());
    EXPECT_TRUE(deliver(seeker, ghost, Seeker::ExplodedMask).empty());
}

} // namespace
