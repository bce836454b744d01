// The score events: every point of a game comes from one of these, with a
// data value set by whoever raises it (0 for kills). Their numbers are
// stable: scripts see them as the ScoringEvent table.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{
using TNL::S32;

enum ScoringEvent : S32
{
    KillEnemy = 0,
    KillSelf,
    KillTeammate,
    KillEnemyTurret,
    KillOwnTurret,
    KilledByAsteroid,
    KilledByTurret,
    CaptureFlag,
    CaptureZone,
    UncaptureZone,
    HoldFlagInZone,
    RemoveFlagFromEnemyZone,
    RabbitHoldsFlag,
    RabbitKilled,
    RabbitKills,
    ReturnFlagsToNexus,
    ReturnFlagToZone,
    LostFlag,
    ReturnTeamFlag,
    ScoreGoalEnemyTeam,
    ScoreGoalHostileTeam,
    ScoreGoalOwnTeam,
    EnemyCoreDestroyed,
    OwnCoreDestroyed,
    ScoringEventCount
};

// Who the points of an event go to.
enum ScoringGroup : S32
{
    IndividualScore = 0,
    TeamScore = 1,
};

// The points of an event that does not apply to a group.
constexpr S32 NotApplicablePoints = -99999;

// The event's name as the rules print it; "Unknown event!" out of range.
const char *getScoringEventName(S32 event);

} // namespace Vyn
