// The play screen's move arithmetic: relative control, and the sticks with
// their aim and fire thresholds.
#include "client/GameUserInterface.h"
#include "core/SharedConstants.h"
#include "game/objects/ObjType.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vyn;

namespace
{

constexpr F32 Pi = 3.14159265f;

TEST(PlayScreenMoves, RelativeControlTurnsScreenDirectionsByTheAim)
{
    struct Case
    {
        F32 x, y, angle;
        F32 wantX, wantY;
    } cases[] = {
        {0, -1, 0, 1, 0},      // ShipUp while aiming right: forwards, to the right
        {1, 0, 0, 0, 1},       // ShipRight while aiming right: down the screen
        {0, -1, Pi / 2, 0, 1}, // ShipUp while aiming down: down
        {0, 1, Pi, 1, 0},      // ShipDown while aiming left: backwards, to the right
        {1, -1, Pi / 4, 0, 1}, // diagonals clamp to the unit square
    };
    for (const Case &c : cases)
    {
        const Move move = relativeMove(Move(c.x, c.y, c.angle));
        EXPECT_NEAR(move.x, c.wantX, 1e-5) << c.x << "," << c.y << " at " << c.angle;
        EXPECT_NEAR(move.y, c.wantY, 1e-5) << c.x << "," << c.y << " at " << c.angle;
        EXPECT_FLOAT_EQ(move.angle, c.angle);
    }
}

TEST(PlayScreenMoves, TheAimingStickAimsPastAQuarterAndFiresPastTwoThirds)
{
    struct Case
    {
        F32 right; // aiming stick deflection to the right
        bool aims, fires;
    } cases[] = {{0.25f, false, false}, {0.26f, true, false}, {0.66f, true, false}, {0.67f, true, true}};
    for (const Case &c : cases)
    {
        StickValues sticks{};
        sticks[Stick1Left] = 0.5f;
        sticks[Stick1Down] = 1.5f; // beyond the range: clamped
        sticks[Stick2Right] = c.right;
        Move move(0, 0, 2.0f);
        move.fire = true;
        applyStickValues(move, sticks);
        EXPECT_FLOAT_EQ(move.x, -0.5f);
        EXPECT_FLOAT_EQ(move.y, 1.0f);
        EXPECT_FLOAT_EQ(move.angle, c.aims ? 0.0f : 2.0f) << c.right;
        EXPECT_EQ(move.fire, c.fires) << c.right;
    }
}

} // namespace

namespace
{

TEST(PlayScreenRespawn, TheBoxCountsWholeSecondsRoundedUp)
{
    struct Case
    {
        U32 waitMs;
        const char *line;
    } cases[] = {{1, "IN 1 SECONDS"}, {2000, "IN 2 SECONDS"}, {2001, "IN 3 SECONDS"}, {3000, "IN 3 SECONDS"},
                 {3001, "IN 4 SECONDS"}};
    for (const Case &c : cases)
    {
        const auto lines = respawnLines(c.waitMs);
        EXPECT_EQ(lines[1], "WILL RESPAWN");
        EXPECT_EQ(lines[2], c.line) << c.waitMs;
    }
    const auto ready = respawnLines(0);
    EXPECT_EQ(ready[1] + " " + ready[2] + " " + ready[3], "PRESS ANY KEY TO RESPAWN");
}

} // namespace

namespace
{

TEST(PlayScreenViewExtents, GrowthShowsAtOnceAShrinkWaitsHalfASecondThenClosesAtTwoUnitsPerMs)
{
    Timer delay(ViewShrinkDelayMs);
    delay.clear();
    Rect view(0, 0, 100, 100);

    // The level grew to the right: that side jumps, the delay starts.
    approachViewExtents(view, Rect(0, 0, 1000, 100), delay, 10, false);
    EXPECT_FLOAT_EQ(view.max.x, 1000);
    EXPECT_EQ(delay.getCurrent(), ViewShrinkDelayMs);

    // It shrank back: nothing moves for 500 ms, then 2 units a ms.
    struct Step
    {
        U32 ms;
        F32 wantMaxX;
    } steps[] = {{250, 1000}, {240, 1000}, {10, 1000}, {100, 800}, {300, 200}, {200, 100}};
    for (const Step &step : steps)
    {
        approachViewExtents(view, Rect(0, 0, 100, 100), delay, step.ms, false);
        EXPECT_FLOAT_EQ(view.max.x, step.wantMaxX) << step.ms;
    }

    // A level still loading snaps every side to its target.
    approachViewExtents(view, Rect(-50, -60, 40, 30), delay, 1, true);
    EXPECT_FLOAT_EQ(view.min.x, -50);
    EXPECT_FLOAT_EQ(view.max.y, 30);
}

} // namespace

namespace
{

TEST(PlayScreenHighlights, TeamRulesPickTheirTeamsByTheShipsTeam)
{
    constexpr S32 Own = 1, Other = 2, Neutral = NeutralTeamIndex, Hostile = HostileTeamIndex;
    struct Case
    {
        S32 rule, objectTeam, shipTeam;
        bool marked;
    } cases[] = {
        {HighlightAnyTeam, Hostile, Own, true},       {HighlightOwnTeam, Own, Own, true},
        {HighlightOwnTeam, Neutral, Own, false},      {HighlightOwnOrNeutral, Neutral, Own, true},
        {HighlightOwnOrNeutral, Other, Own, false},   {HighlightNeutral, Neutral, Own, true},
        {HighlightNeutral, Own, Own, false},          {HighlightEnemy, Other, Own, true},
        {HighlightEnemy, Hostile, Own, true},         {HighlightEnemy, Neutral, Own, false},
        {HighlightEnemy, Own, Own, false},            {HighlightHostile, Hostile, Own, true},
        {HighlightHostile, Other, Own, false},        {5, Own, Own, false}, // no such rule
        {HighlightOwnTeam, Own, NoShipTeam, false},   {HighlightEnemy, Own, NoShipTeam, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(highlightTeamMatches(c.rule, c.objectTeam, c.shipTeam), c.marked)
            << "rule " << c.rule << ", team " << c.objectTeam << ", ship's " << c.shipTeam;
}

TEST(PlayScreenCommanderMap, ProjectilesShowOnlyWithTheSensorModule)
{
    struct Case
    {
        U8 type;
        bool withoutSensor, withSensor;
    } cases[] = {
        {0, true, true},                           // walls
        {TypeNumber::Ship, true, true},            {TypeNumber::Robot, true, true},
        {TypeNumber::Turret, true, true},          {TypeNumber::Core, true, true},
        {TypeNumber::Bullet, false, true},         {TypeNumber::Burst, false, true},
        {TypeNumber::Mine, false, true},           {TypeNumber::Seeker, false, true},
        {TypeNumber::ShipSpawn, false, false},     {TypeNumber::BotNavMeshZone, false, false},
        {32, false, false}, // spy bugs: their ranges, not the bugs
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(commanderMapTypes(false)(c.type), c.withoutSensor) << int(c.type);
        EXPECT_EQ(commanderMapTypes(true)(c.type), c.withSensor) << int(c.type);
    }
}

} // namespace
