// The sound-effect profiles: one row per effect id, naming the file in the
// sound-effects folder and how the effect is played. Two fixed tables, the
// modern set and the classic set; the ids are the same in both and every
// caller starts an effect by its id. Read-only data, safe from any thread.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

using TNL::F32;
using TNL::U32;

struct SFXProfile
{
    const char *fileName;   // in the sound-effects folder
    bool isRelative;        // played at the listener, priority 1
    F32 gainScale;          // times the caller's gain and the effects volume
    bool isLooping;         // a looping effect stays listed while it waits
    F32 fullGainDistance;   // OpenAL reference distance, level units
    F32 zeroGainDistance;   // OpenAL maximum distance, level units
};

// Effect ids: rows of the profile tables.
enum SFXProfileId : U32
{
    SFXVoice = 0, // voice chat: plays the samples it holds, at the voice volume
    // Server messages carry this id for "no sound" and never ask for it;
    // asked for directly it is a quiet phaser.
    SFXMessageNoSound = 1,
    SFXPlayerJoined = 2,
    SFXPlayerLeft = 3,
    SFXPhaser = 4,
    SFXPhaserImpact = 5,
    SFXBounce = 6,
    SFXBounceImpact = 7,
    SFXTriple = 8,
    SFXTripleImpact = 9,
    SFXTurret = 10,
    SFXTurretImpact = 11,
    SFXGrenade = 12,
    SFXMineDeploy = 13,
    SFXMineArm = 14,
    SFXMineExplode = 15,
    SFXSpyBugDeploy = 16,
    SFXSpyBugExplode = 17,
    SFXAsteroidSmallExplode = 18,
    SFXAsteroidMediumExplode = 19,
    SFXAsteroidLargeExplode = 20,
    SFXShipExplode = 21,
    SFXShipHeal = 22,
    SFXShipTurbo = 23,
    SFXShipHit = 24,
    SFXBounceWall = 25,
    SFXBounceObject = 26,
    SFXBounceShield = 27,
    SFXShieldActive = 28,
    SFXSensorActive = 29,
    SFXRepairActive = 30,
    SFXCloakActive = 31,
    SFXFlagCapture = 32,
    SFXFlagDrop = 33,
    SFXFlagReturn = 34,
    SFXFlagSnatch = 35,
    SFXTeleportIn = 36,
    SFXTeleportOut = 37,
    SFXTeleportExplode = 38,
    SFXGoFastOutside = 39,
    SFXGoFastInside = 40,
    SFXForceFieldUp = 41,
    SFXForceFieldDown = 42,
    SFXUIBoop = 43,
    SFXUICommUp = 44,
    SFXUICommDown = 45,
    SFXIncomingMessage = 46,
    SFXCoreHeartbeat = 47,
    SFXCoreExplode = 48,
    SFXCorePanelExplode = 49,
    SFXSeekerFire = 50,
    SFXAchievementEarned = 51,
    SFXProfileCount = 52,
};

// The SFXProfileCount rows of the modern or the classic set.
const SFXProfile *getSFXProfiles(bool modernSet);

// The row of an id, or null for an id outside the table (ids arrive from
// the network, where the message sound field reaches SFXProfileCount).
const SFXProfile *findSFXProfile(const SFXProfile *profiles, U32 id);

} // namespace Vyn
