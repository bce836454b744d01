// Object type numbers and the type predicates that select objects in
// spatial-database queries, collision filters, scoping and radius damage.
//
// Every object of a game's database carries one number (one byte, read with
// DatabaseObject::getObjectTypeNumber). The numbers the spatial database
// itself relies on live in core/DatabaseObject.h; this header completes the
// list in the same namespace, so each number is named exactly once.
//
// A predicate takes a type number (only its low byte counts, so 256 + 1 is a
// ship) and answers whether it belongs to the set; they are plain functions
// so they can be passed to GridDatabase::findObjects and the object queries.
// Deleted objects (number 36) fail every predicate except isAnyType.
#pragma once

#include "core/DatabaseObject.h"

namespace Vyn
{

namespace TypeNumber
{
inline constexpr U8 Ship = 1;
inline constexpr U8 Line = 2;
inline constexpr U8 ResourceItem = 3;
inline constexpr U8 TextItem = 4;
inline constexpr U8 LoadoutZone = 5;
inline constexpr U8 TestItem = 6;
inline constexpr U8 Bullet = 8;
inline constexpr U8 Burst = 9;
inline constexpr U8 Mine = 10;
inline constexpr U8 Nexus = 11;
inline constexpr U8 BotNavMeshZone = 12;
inline constexpr U8 Robot = 13;
inline constexpr U8 Teleporter = 14;
inline constexpr U8 Asteroid = 16;
inline constexpr U8 RepairItem = 17;
inline constexpr U8 EnergyItem = 18;
inline constexpr U8 SoccerBallItem = 19;
inline constexpr U8 Turret = 20;
inline constexpr U8 ForceField = 21;
inline constexpr U8 ForceFieldProjector = 22;
inline constexpr U8 SpeedZone = 23;
inline constexpr U8 ShipSpawn = 25;
inline constexpr U8 FlagSpawn = 26;
inline constexpr U8 AsteroidSpawn = 27;
inline constexpr U8 SlipZone = 31;
inline constexpr U8 Core = 33;
inline constexpr U8 Zone = 34;
inline constexpr U8 Seeker = 35;

// Numbers 0 .. Count - 1 are in use.
inline constexpr U32 Count = 38;
} // namespace TypeNumber

// One row of the type list: its name (the key scripts see) and whether the
// scripting layer exports it in its read-only "ObjType" table.
struct ObjTypeInfo
{
    const char *name;
    U8 number;
    bool inLua;
};

// Every type number in order: ObjTypeTable[n].number == n.
extern const ObjTypeInfo ObjTypeTable[TypeNumber::Count];

// The row of a number, or null for a number of no type.
const ObjTypeInfo *findObjTypeInfo(U8 typeNumber);

// isWallType (core/DatabaseObject.h) is the wall predicate: 0, 24, 28, 29, 30.
bool isShipType(U8 typeNumber);
bool isEngineeredType(U8 typeNumber);
bool isProjectileType(U8 typeNumber);
bool isGrenadeType(U8 typeNumber);
bool isBurstTriggerType(U8 typeNumber);
bool isForceFieldBlockerType(U8 typeNumber);
bool isExplosionDamageType(U8 typeNumber);
bool isMineTriggerType(U8 typeNumber);
bool isTurretTargetType(U8 typeNumber);
bool isMountableType(U8 typeNumber);
bool isObstacleType(U8 typeNumber);
bool isDeployObstacleType(U8 typeNumber);
bool isWallItemType(U8 typeNumber);
bool isLineLikeType(U8 typeNumber);
bool isSeekerCollideType(U8 typeNumber);
// Answers as isShipType; seekers keep a target test of their own.
bool isSeekerTargetType(U8 typeNumber);
bool isAsteroidCollideType(U8 typeNumber);
bool isFlagObstacleType(U8 typeNumber);
bool isFlagCollideType(U8 typeNumber);
bool isTeammateScopeType(U8 typeNumber);
bool isTeammateSensorScopeType(U8 typeNumber);
bool isZoneType(U8 typeNumber);
bool isAnyType(U8 typeNumber);

} // namespace Vyn
