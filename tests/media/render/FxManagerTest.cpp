// The effects manager's spark pools, ageing and lives, and engine trails,
// without drawing.
#include "media/render/FxManager.h"
#include "media/render/FxTrail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Vyn;

namespace
{

const Color White(1, 1, 1);

// Every test gets a manager of its own, so pools start empty and indices can be counted from 0.
std::unique_ptr<FxManager> newManager()
{
    return std::make_unique<FxManager>();
}

// ---- Where sparks go ----

struct PlacementCase
{
    // Records already in the pool; one spark then needs one record as a point, or two as a line,
    // for its head and tail.
    U32 count;
    U32 records;
    U32 expectedIndex;
    U32 expectedCount;
};

class SparkPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(SparkPlacement, FitsAtTheEndOrRecyclesAnEvenIndex)
{
    const PlacementCase &c = GetParam();
    // Both are passed by reference: count grows only when the records fit at the end, and cursor
    // chooses the slot to overwrite. Each case starts with a new cursor, so its first recycled
    // slot is 1200.
    U32 count = c.count, cursor = InitialRecycleCursor;
    EXPECT_EQ(placeSparkRecords(count, cursor, c.records), c.expectedIndex);
    EXPECT_EQ(count, c.expectedCount);
}

// The pool holds at most 8191 records. 8189 + 2 just fits, while 8190 + 2 = 8192 does not, so that
// line is recycled and the count stays at 8190.
INSTANTIATE_TEST_SUITE_P(Pools, SparkPlacement,
                         ::testing::Values(PlacementCase{0, 1, 0, 1},           // first point
                                           PlacementCase{8190, 1, 8190, 8191},  // the last point that fits
                                           PlacementCase{8191, 1, 1200, 8191},  // full: recycled
                                           PlacementCase{8189, 2, 8189, 8191},  // a line into 8189 and 8190
                                           PlacementCase{8190, 2, 1200, 8190})); // full for lines

TEST(SparkPool, AFullPointPoolOverwrites1200Then2600)
{
    auto fx = newManager();
    // Each spark's x equals its slot number, which makes an overwritten slot easy to recognise. No
    // time passes in this test, so none of them expires.
    for (U32 i = 0; i < SparkPoolSize - 1; i++)
        fx->emitSpark(Point(F32(i), 0), Point(0, 0), White, 1000, SparkPoolPoints);
    ASSERT_EQ(fx->getSparkCount(SparkPoolPoints), 8191u);

    fx->emitSpark(Point(-1, -1), Point(0, 0), White, 1000, SparkPoolPoints);
    fx->emitSpark(Point(-2, -2), Point(0, 0), White, 1000, SparkPoolPoints);
    EXPECT_EQ(fx->getSparkCount(SparkPoolPoints), 8191u);
    EXPECT_EQ(fx->getSpark(SparkPoolPoints, 1200).x, -1);
    EXPECT_EQ(fx->getSpark(SparkPoolPoints, 2600).x, -2);
    EXPECT_EQ(fx->getSpark(SparkPoolPoints, 1201).x, 1201); // neighbours untouched
}

TEST(SparkPool, ALineSparkWritesItsTailBehindIt)
{
    auto fx = newManager();
    fx->emitSpark(Point(100, 50), Point(300, 400), Color(1, 0.8f, 0.4f), 500, SparkPoolLines);
    ASSERT_EQ(fx->getSparkCount(SparkPoolLines), 2u);
    // The velocity (300, 400) points along (0.6, 0.8), so the offset (12, 16) puts the tail 20
    // units behind the head. Green and blue drop to a quarter of the head's, 0.8 to 0.2 and 0.4 to
    // 0.1, while red stays at 1.
    const Spark &head = fx->getSpark(SparkPoolLines, 0), &tail = fx->getSpark(SparkPoolLines, 1);
    EXPECT_FLOAT_EQ(tail.x, 100 - 12);
    EXPECT_FLOAT_EQ(tail.y, 50 - 16);
    EXPECT_EQ(tail.life, head.life);
    EXPECT_EQ(tail.vx, 300);
    EXPECT_FLOAT_EQ(tail.g, 0.2f);
    EXPECT_FLOAT_EQ(tail.b, 0.1f);
    EXPECT_EQ(tail.r, 1);
}

TEST(SparkPool, AnotherPoolNumberIsIgnoredAndAShortLifePicksOne)
{
    auto fx = newManager();
    // The pools are numbered 0 and 1, so 2 must be ignored and not written out of range.
    fx->emitSpark(Point(0, 0), Point(0, 0), White, 100, 2);
    EXPECT_EQ(fx->getSparkCount(0) + fx->getSparkCount(1), 0u);
    for (S32 i = 0; i < 50; i++)
        fx->emitSpark(Point(0, 0), Point(0, 0), White, 0, SparkPoolPoints);
    for (U32 i = 0; i < 50; i++)
    {
        // A life of 0 asks emitSpark to draw one at random, in steps of 15 ms up to 15000. Only
        // the range and the step can be checked, hence the 50 samples.
        const S32 life = fx->getSpark(SparkPoolPoints, i).life;
        EXPECT_TRUE(life >= 0 && life <= 15000 && life % 15 == 0) << life;
    }
}

// ---- Ageing ----

TEST(SparkAgeing, ASparkShorterLivedThanTheFrameGoesUnmoved)
{
    auto fx = newManager();
    fx->emitSpark(Point(5, 5), Point(1000, 0), White, 10, SparkPoolPoints);
    fx->idle(16);
    EXPECT_EQ(fx->getSparkCount(SparkPoolPoints), 0u);
    // Slot 0 is no longer counted, but its old contents remain. Had the spark moved before it was
    // dropped, x would be 5 + 1000 * 0.016 = 21.
    EXPECT_EQ(fx->getSpark(SparkPoolPoints, 0).x, 5);
}

TEST(SparkAgeing, TheLastLiveSparkTakesTheDeadOnesPlaceAndMovesOnTheSameFrame)
{
    auto fx = newManager();
    fx->emitSpark(Point(0, 0), Point(0, 0), White, 10, SparkPoolPoints);
    fx->emitSpark(Point(7, 0), Point(0, 0), White, 10, SparkPoolPoints);
    fx->emitSpark(Point(10, 0), Point(1000, -500), White, 1500, SparkPoolPoints);
    // The first two sparks have 10 ms left and die. The third is copied into slot 0 and must still
    // be aged in this pass: x is 10 + 1000 * 0.1 = 110, y is -500 * 0.1 = -50 and the life is 1500
    // - 100 = 1400.
    fx->idle(100);
    ASSERT_EQ(fx->getSparkCount(SparkPoolPoints), 1u);
    const Spark &spark = fx->getSpark(SparkPoolPoints, 0);
    EXPECT_FLOAT_EQ(spark.x, 110);
    EXPECT_FLOAT_EQ(spark.y, -50);
    EXPECT_EQ(spark.life, 1400);
    EXPECT_EQ(spark.alpha, 1);
    fx->idle(500);
    // 900 ms are left, and a point's alpha is its life over 1000 ms, capped at 1.
    EXPECT_FLOAT_EQ(fx->getSpark(SparkPoolPoints, 0).alpha, 0.9f);
}

TEST(SparkAgeing, LineSparksFadeOverTheirLastQuarterSecondInPairs)
{
    auto fx = newManager();
    fx->emitSpark(Point(0, 0), Point(10, 0), White, 50, SparkPoolLines);
    fx->emitSpark(Point(0, 0), Point(10, 0), White, 300, SparkPoolLines);
    // The first line dies as a pair, so the second one's head and tail move down together to slots
    // 0 and 1. Its remaining 200 ms over 250 give an alpha of 0.8.
    fx->idle(100);
    ASSERT_EQ(fx->getSparkCount(SparkPoolLines), 2u);
    EXPECT_FLOAT_EQ(fx->getSpark(SparkPoolLines, 0).alpha, 0.8f);
    EXPECT_FLOAT_EQ(fx->getSpark(SparkPoolLines, 1).alpha, 0.8f);
    EXPECT_FLOAT_EQ(FxManager::getSparkAlpha(SparkPoolPoints, 250), 0.25f);
}

TEST(SparkAgeing, ClearingDropsBothPools)
{
    auto fx = newManager();
    // A blast puts sparks into both pools, so one call is enough to test clearing them.
    fx->emitBlast(Point(0, 0), 100);
    fx->clearSparks();
    EXPECT_EQ(fx->getSparkCount(SparkPoolPoints), 0u);
    EXPECT_EQ(fx->getSparkCount(SparkPoolLines), 0u);
}

// ---- Text, debris and teleport-in effects ----

TEST(TextEffect, GrowsToSize10InHalfASecondRisesAndFadesOverItsLast300Ms)
{
    // Two frame lengths, because growth and rise must depend on the time passed and not on the
    // number of frames.
    for (U32 frame : {100u, 16u})
    {
        auto fx = newManager();
        fx->emitTextEffect("+1", White, Point(0, 0));
        U32 elapsed = 0;
        while (elapsed + frame <= 400)
        {
            fx->idle(frame);
            elapsed += frame;
        }
        EXPECT_LT(fx->getTextEffects()[0].size, 10) << frame;
        // Frames of 16 ms do not hit 500 exactly: this loop ends at 512 for them and at 500 for
        // frames of 100.
        while (elapsed < 500)
        {
            fx->idle(frame);
            elapsed += frame;
        }
        EXPECT_EQ(fx->getTextEffects()[0].size, 10) << frame;
        while (elapsed + frame <= 1200)
        {
            fx->idle(frame);
            elapsed += frame;
        }
        const TextEffect &effect = fx->getTextEffects()[0];
        EXPECT_EQ(effect.size, 10) << frame;
        // At 1200 ms the text has risen 130 * 1.2 = 156 units. The tolerance covers the rounding
        // summed over up to 75 steps.
        EXPECT_NEAR(effect.pos.y, -130 * F32(elapsed) / 1000, 0.01f);
        EXPECT_EQ(FxManager::getTextEffectAlpha(effect.life), 1) << effect.life;
    }
    EXPECT_FLOAT_EQ(FxManager::getTextEffectAlpha(150), 0.5f);

    auto fx = newManager();
    fx->emitTextEffect("gone", White, Point(0, 0));
    // An effect is dropped when its life is less than the frame, tested before the subtraction.
    // 1500 is not less than 1500, so it stays with 0 left, and the next frame of 1 ms removes it.
    fx->idle(1500);
    EXPECT_EQ(fx->getTextEffects().size(), 1); // 0 left is not below the frame
    fx->idle(1);
    EXPECT_TRUE(fx->getTextEffects().empty());
}

TEST(DebrisChunk, MovesTurnsAndLeavesWhenItsLifeIsOut)
{
    auto fx = newManager();
    Vector<Point> outline;
    outline.push_back(Point(-5, 0));
    outline.push_back(Point(5, 0));
    outline.push_back(Point(0, 5));
    fx->emitDebrisChunk(outline, White, Point(0, 0), Point(100, 0), 400, 0, 2);
    fx->emitDebrisChunk(outline, White, Point(0, 0), Point(0, 0), 100, 0, 0);
    // After a quarter of a second the first chunk has moved 100 * 0.25 = 25 and turned 2 * 0.25 =
    // 0.5. It has 150 ms left, and 150 / 250 gives the alpha of 0.6. The second chunk lived only
    // 100 ms and is gone.
    fx->idle(250);
    ASSERT_EQ(fx->getDebrisChunks().size(), 1);
    const DebrisChunk &chunk = fx->getDebrisChunks()[0];
    EXPECT_FLOAT_EQ(chunk.pos.x, 25);
    EXPECT_FLOAT_EQ(chunk.angle, 0.5f);
    EXPECT_FLOAT_EQ(FxManager::getDebrisAlpha(chunk.life), 0.6f);
}

TEST(TeleportInEffect, OpaqueForItsFirstHalfAndFadedOutAt750Ms)
{
    EXPECT_EQ(FxManager::getTeleportInAlpha(0), 1);
    EXPECT_EQ(FxManager::getTeleportInAlpha(375), 1);
    // The fade takes the second 375 ms: (750 - 562) / 375 = 0.50133.
    EXPECT_NEAR(FxManager::getTeleportInAlpha(562), 0.50133f, 1e-4f);
    EXPECT_FLOAT_EQ(FxManager::getTeleportInAlpha(750), 0);

    auto fx = newManager();
    fx->emitTeleportInEffect(Point(1, 1), 0);
    fx->idle(300);
    fx->emitTeleportInEffect(Point(2, 2), 1);
    ASSERT_NE(fx->getTeleportInEffects(), nullptr);
    EXPECT_EQ(fx->getTeleportInEffects()->pos.x, 2); // newest first
    // The older effect reaches 300 + 450 = 750 ms, which still counts as alive; one more
    // millisecond unlinks it from the end of the list.
    fx->idle(450);
    ASSERT_NE(fx->getTeleportInEffects()->next, nullptr); // 750 ms: still drawn
    fx->idle(1);
    EXPECT_EQ(fx->getTeleportInEffects()->next, nullptr);
    EXPECT_EQ(fx->getTeleportInEffects()->elapsed, 451);
}

// ---- Explosions: the counts and lives the sizes give ----

TEST(Explosion, EmitsTheCeilingOfSizeTimes250SparksInTheListsColours)
{
    auto fx = newManager();
    const F32 size = 0.9f;
    fx->emitExplosion(Point(0, 0), size, ShipExplosionColors, ShipExplosionColorCount);
    // For 0.9 this is 225 sparks.
    const U32 expected = U32(std::ceil(size * 250));
    ASSERT_EQ(fx->getSparkCount(SparkPoolPoints), expected);
    for (U32 i = 0; i < expected; i++)
    {
        const Spark &spark = fx->getSpark(SparkPoolPoints, i);
        // The colour of each spark is drawn from the list, so it is compared with every entry.
        bool known = false;
        for (const Color &color : ShipExplosionColors)
            known |= spark.r == color.r && spark.g == color.g && spark.b == color.b;
        EXPECT_TRUE(known);
        EXPECT_TRUE(spark.life >= 1800 && spark.life <= 2700) << spark.life;
        EXPECT_LE(std::hypot(spark.vx, spark.vy), 360.001f);
    }
    // A size of zero, a negative size and an empty colour list must each add nothing, so the count
    // below is unchanged.
    fx->emitExplosion(Point(0, 0), 0, ShipExplosionColors, ShipExplosionColorCount);
    fx->emitExplosion(Point(0, 0), -3, ShipExplosionColors, ShipExplosionColorCount);
    fx->emitExplosion(Point(0, 0), 1, ShipExplosionColors, 0);
    EXPECT_EQ(fx->getSparkCount(SparkPoolPoints), expected);
}

// A size from a broken or hostile peer: one pool's worth of sparks at most,
// and no life beyond the longest a spark may have.
TEST(Explosion, HugeAndNanSizesAreBoundedInSparksAndLife)
{
    const F32 nan = std::numeric_limits<F32>::quiet_NaN();
    const F32 inf = std::numeric_limits<F32>::infinity();
    // 1e9 * 250 is more than a U32 holds, 3e38 * 250 overflows a float to infinity, and NaN fails
    // every comparison. The size must therefore be bounded before it becomes a count or a life.
    for (F32 size : {1e9f, 3e38f, inf, nan})
    {
        auto fx = newManager();
        fx->emitExplosion(Point(0, 0), size, ShipExplosionColors, ShipExplosionColorCount);
        fx->emitBlast(Point(0, 0), size);
        fx->emitBurst(Point(0, 0), Point(size, size), White, White);
        EXPECT_LE(fx->getSparkCount(SparkPoolPoints), SparkPoolSize - 1);
        for (U32 pool = 0; pool < SparkPoolCount; pool++)
            for (U32 i = 0; i < fx->getSparkCount(pool); i++)
                ASSERT_LE(fx->getSpark(pool, i).life, MaxSparkLifeMs) << size;
    }
}

TEST(Blast, RingsOf360PointAnd360LineSparksWithALineLifeFromTheSize)
{
    auto fx = newManager();
    fx->emitBlast(Point(10, 20), 250);
    EXPECT_EQ(fx->getSparkCount(SparkPoolPoints), 360u);
    // Each line spark takes two records, so 360 of them fill 720.
    EXPECT_EQ(fx->getSparkCount(SparkPoolLines), 720u);
    // The first spark lies at angle 0, 50 units right of the centre, and flies outwards at 800
    // units a second. Its life is the time it needs from radius 50 to the blast's radius of 250.
    const Spark &first = fx->getSpark(SparkPoolLines, 0);
    EXPECT_FLOAT_EQ(first.x, 60);
    EXPECT_FLOAT_EQ(first.y, 20);
    EXPECT_FLOAT_EQ(first.vx, 800);
    EXPECT_EQ(first.life, 250); // (250 - 50) * 1000 / 800
    EXPECT_FLOAT_EQ(first.g, 0.8f);
    for (U32 i = 0; i < 360; i++)
    {
        // A drawn life of 0 makes the spark pick one of its own, in 15 ms steps.
        const S32 life = fx->getSpark(SparkPoolPoints, i).life;
        EXPECT_TRUE(life <= 1250 || life % 15 == 0) << life;
    }
}

TEST(Burst, SparksLieOnTheScaledEllipseWithColoursBetweenTheTwo)
{
    auto fx = newManager();
    fx->emitBurst(Point(0, 0), Point(0.5f, 0.25f), Color(1, 1, 0.25f), Color(1, 0, 0));
    ASSERT_EQ(fx->getSparkCount(SparkPoolPoints), 250u);
    // The length of the scale, about 0.559, sets the lives: 559 to 2236 ms here, with 1 ms of
    // slack below for rounding.
    const F32 extent = Point(0.5f, 0.25f).len();
    for (U32 i = 0; i < 250; i++)
    {
        const Spark &spark = fx->getSpark(SparkPoolPoints, i);
        // The ellipse has half-axes 0.5 and 0.25, whose squares are the two divisors.
        EXPECT_NEAR(spark.x * spark.x / 0.25f + spark.y * spark.y / 0.0625f, 1, 1e-3f);
        EXPECT_FLOAT_EQ(spark.r, 1);
        // Any mix of the two colours has g = 1 - t and b = 0.25 * (1 - t), so blue is a quarter of
        // green whatever t was drawn.
        EXPECT_NEAR(spark.b, 0.25f * spark.g, 1e-5f);
        EXPECT_GE(spark.life, S32(extent * 1000) - 1);
        EXPECT_LE(spark.life, S32(extent * 4000) + 1);
    }
}

// ---- Trails ----

TEST(FxTrailTest, AFullTrailMovesOnlyItsNewestNodeUntilTheOldestExpires)
{
    FxTrail trail;
    // No tick runs in between, so no node ages and the trail fills to its limit of 15, with x from
    // 14 down to 0.
    for (S32 i = 0; i < TrailMaxNodes; i++)
        trail.update(Point(F32(i), 0), TrailNormal);
    ASSERT_EQ(trail.getNodes().size(), TrailMaxNodes);
    EXPECT_EQ(trail.getNodes()[0].pos.x, 14); // newest first

    for (S32 frame = 0; frame < 2; frame++)
    {
        // With no room left, update rewrites node 0 in place, position and type, and node 1 stays
        // at 13.
        trail.update(Point(100 + F32(frame), 5), TrailTurbo);
        trail.tick(10);
        EXPECT_EQ(trail.getNodes().size(), TrailMaxNodes);
        EXPECT_EQ(trail.getNodes()[0].pos.x, 100 + F32(frame));
        EXPECT_EQ(trail.getNodes()[0].type, TrailTurbo);
        EXPECT_EQ(trail.getNodes()[1].pos.x, 13);
    }
    trail.tick(10); // 32 - 30 = 2 left: below a frame
    EXPECT_EQ(trail.getNodes().size(), TrailMaxNodes - 1);
    // The expired node made room, so this update adds a node again and the former newest, at 101,
    // moves to index 1.
    trail.update(Point(200, 0), TrailNormal);
    EXPECT_EQ(trail.getNodes().size(), TrailMaxNodes);
    EXPECT_EQ(trail.getNodes()[1].pos.x, 101);
    trail.reset();
    EXPECT_TRUE(trail.getNodes().empty());
}

TEST(FxTrailTest, EveryLiveTrailIsOnTheListOnce)
{
    // Counted relative to the start, since the list is shared by all trails in the process.
    const S32 before = FxTrail::getTrailCount();
    {
        FxTrail a, b;
        // A copy is a trail of its own and has to enter the list itself.
        FxTrail copy(a);
        EXPECT_EQ(FxTrail::getTrailCount(), before + 3);
        {
            FxTrail inner;
            EXPECT_EQ(FxTrail::getTrailCount(), before + 4);
        }
        // Assignment makes no new trail, so b must be neither added again nor lost.
        b = a;
        EXPECT_EQ(FxTrail::getTrailCount(), before + 3);
    }
    EXPECT_EQ(FxTrail::getTrailCount(), before);
}

} // namespace
