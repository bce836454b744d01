/*
 * Classifies object type numbers through a name table and through 64-bit sets built at compile
 * time. ObjTypeTable is indexed by the number itself, while the set predicates each test one bit
 * of a set through inSet. None of this data changes at run time, so calls need no particular
 * order. A set either lists its members with typeSet or its exceptions with liveTypesExcept, and
 * that choice decides where a newly added type ends up.
 */
#include "game/objects/ObjType.h"

#include <initializer_list>

namespace Vyn
{

// Rows must stand in number order, because findObjTypeInfo indexes by position and does not
// compare the number field. If the row for 12 were left out, number 13 would yield the row of 14,
// and the last slot would be zero-filled with a null name.
const ObjTypeInfo ObjTypeTable[TypeNumber::Count] = {
    {"Barrier", TypeNumber::Barrier, true},
    {"Ship", TypeNumber::Ship, true},
    {"Line", TypeNumber::Line, true},
    {"ResourceItem", TypeNumber::ResourceItem, true},
    {"TextItem", TypeNumber::TextItem, true},
    {"LoadoutZone", TypeNumber::LoadoutZone, true},
    {"TestItem", TypeNumber::TestItem, true},
    {"Flag", TypeNumber::Flag, true},
    {"Bullet", TypeNumber::Bullet, true},
    {"Burst", TypeNumber::Burst, true},
    {"Mine", TypeNumber::Mine, true},
    {"Nexus", TypeNumber::Nexus, true},
    {"BotNavMeshZone", TypeNumber::BotNavMeshZone, false},
    {"Robot", TypeNumber::Robot, true},
    {"Teleporter", TypeNumber::Teleporter, true},
    {"GoalZone", TypeNumber::GoalZone, true},
    {"Asteroid", TypeNumber::Asteroid, true},
    {"RepairItem", TypeNumber::RepairItem, true},
    {"EnergyItem", TypeNumber::EnergyItem, true},
    {"SoccerBallItem", TypeNumber::SoccerBallItem, true},
    {"Turret", TypeNumber::Turret, true},
    {"ForceField", TypeNumber::ForceField, true},
    {"ForceFieldProjector", TypeNumber::ForceFieldProjector, true},
    {"SpeedZone", TypeNumber::SpeedZone, true},
    {"PolyWall", TypeNumber::PolyWall, true},
    {"ShipSpawn", TypeNumber::ShipSpawn, true},
    {"FlagSpawn", TypeNumber::FlagSpawn, true},
    {"AsteroidSpawn", TypeNumber::AsteroidSpawn, true},
    {"WallItem", TypeNumber::WallItem, true},
    {"WallEdge", TypeNumber::WallEdge, false},
    {"WallSegment", TypeNumber::WallSegment, false},
    {"SlipZone", TypeNumber::SlipZone, true},
    {"SpyBug", TypeNumber::SpyBug, true},
    {"Core", TypeNumber::Core, true},
    {"Zone", TypeNumber::Zone, true},
    {"Seeker", TypeNumber::Seeker, true},
    {"Deleted", TypeNumber::Deleted, false},
    {"Unknown", TypeNumber::Unknown, false},
};

const ObjTypeInfo *findObjTypeInfo(U8 typeNumber)
{
    // Deleted and Unknown have rows too, so 36 and 37 give a pointer and 38 is the first number to
    // give null. The row is static and must not be freed.
    return typeNumber < TypeNumber::Count ? &ObjTypeTable[typeNumber] : nullptr;
}

namespace
{
using namespace TypeNumber;

// A set of type numbers as one bit per number; every number in use fits.
using TypeSet = U64;
// With 38 numbers in use, 26 more fit before TypeSet has to become wider.
static_assert(TypeNumber::Count <= 64, "type sets hold one bit per type number");

// Bits are ORed together, so order and repeats in the list do not matter. {Ship, Robot} sets bits
// 1 and 13, which is 0x2002.
constexpr TypeSet typeSet(std::initializer_list<U8> numbers)
{
    TypeSet set = 0;
    // The 1 is widened to 64 bits before the shift, since a 32-bit one could not reach Seeker at
    // 35. In a constexpr set a number of 64 or more fails to compile, because such a shift is no
    // constant expression.
    for (U8 number : numbers)
        set |= TypeSet(1) << number;
    return set;
}

// Every type of a live object: the numbers below Deleted.
constexpr TypeSet LiveTypes = (TypeSet(1) << Deleted) - 1;

// A type added below Deleted joins these sets unless it is listed here, whereas a typeSet leaves
// it out until it is named.
constexpr TypeSet liveTypesExcept(std::initializer_list<U8> numbers)
{
    // The complement also sets the bits from 36 up; masking with LiveTypes, bits 0 to 35, keeps
    // Deleted and Unknown out.
    return LiveTypes & ~typeSet(numbers);
}

constexpr bool inSet(TypeSet set, U8 typeNumber)
{
    // Shifting a 64-bit value by 64 or more is undefined, so the range test must come first; 200
    // is simply in no set. For Robot, 0x2002 >> 13 leaves 1, so it is a member of ShipTypes.
    return typeNumber < 64 && ((set >> typeNumber) & 1) != 0;
}

// Serves both isShipType and isSeekerTargetType, so a change here alters both answers.
constexpr TypeSet ShipTypes = typeSet({Ship, Robot});
constexpr TypeSet EngineeredTypes = typeSet({Turret, ForceFieldProjector});
constexpr TypeSet ProjectileTypes = typeSet({Bullet, Burst, Mine, SpyBug, Seeker});
// The projectiles without Bullet and Seeker; a type added here normally belongs in ProjectileTypes
// too.
constexpr TypeSet GrenadeTypes = typeSet({Burst, Mine, SpyBug});
constexpr TypeSet BurstTriggerTypes = typeSet({Ship, Robot, Teleporter, Turret, ForceFieldProjector, Core});
// Of the projectiles only Mine and SpyBug are members; Bullet, Burst and Seeker are not.
constexpr TypeSet ForceFieldBlockerTypes = typeSet({Ship, ResourceItem, TestItem, Flag, Mine, Robot, Asteroid,
                                                    RepairItem, EnergyItem, SoccerBallItem, SpyBug});
// Pickups differ here: Flag and ResourceItem are members, RepairItem and EnergyItem are not.
// ForceField is also out, although its projector is in.
constexpr TypeSet ExplosionDamageTypes =
    typeSet({Ship, ResourceItem, TestItem, Flag, Bullet, Burst, Mine, Robot, Teleporter, Asteroid,
             SoccerBallItem, Turret, ForceFieldProjector, SpyBug, Core, Seeker});
// Mine is a member of its own trigger set, so one mine passes the test for another.
constexpr TypeSet MineTriggerTypes =
    typeSet({Ship, ResourceItem, TestItem, Mine, Robot, Asteroid, SoccerBallItem});
// The mine triggers without Mine and Asteroid.
constexpr TypeSet TurretTargetTypes = typeSet({Ship, ResourceItem, TestItem, Robot, SoccerBallItem});
constexpr TypeSet MountableTypes = typeSet({ResourceItem, Flag});
constexpr TypeSet ObstacleTypes = typeSet({Barrier, Turret, ForceField, ForceFieldProjector, PolyWall, Core});
// ObstacleTypes without ForceField and Core, so those two do not count when this narrower test is
// used.
constexpr TypeSet DeployObstacleTypes = typeSet({Barrier, Turret, ForceFieldProjector, PolyWall});
constexpr TypeSet LineLikeTypes = typeSet({Barrier, Line, WallItem});
// Things a seeker or bullet flies through: lines, text, zones, spawns, walls
// outlines and the pickups that are not solid.
constexpr TypeSet SeekerCollideTypes = liveTypesExcept(
    {Line, TextItem, LoadoutZone, Nexus, BotNavMeshZone, GoalZone, RepairItem, EnergyItem, SpeedZone,
     ShipSpawn, FlagSpawn, AsteroidSpawn, WallItem, WallEdge, WallSegment, SlipZone, Zone});
// Asteroid itself is absent, so asteroids do not pass the test for each other.
constexpr TypeSet AsteroidCollideTypes = typeSet(
    {Barrier, Ship, ResourceItem, TestItem, Robot, Turret, ForceField, ForceFieldProjector, PolyWall, Core});
// This set and FlagCollideTypes share Barrier, ForceField and PolyWall, but only this one has
// ForceFieldProjector and only the other has Ship and Robot. They are not interchangeable.
constexpr TypeSet FlagObstacleTypes = typeSet({Barrier, ForceField, ForceFieldProjector, PolyWall});
constexpr TypeSet FlagCollideTypes = typeSet({Barrier, Ship, Robot, ForceField, PolyWall});
constexpr TypeSet TeammateScopeTypes = typeSet({Barrier,
                                                Ship,
                                                Line,
                                                ResourceItem,
                                                TextItem,
                                                LoadoutZone,
                                                TestItem,
                                                Flag,
                                                Nexus,
                                                Robot,
                                                Teleporter,
                                                GoalZone,
                                                Asteroid,
                                                RepairItem,
                                                EnergyItem,
                                                SoccerBallItem,
                                                Turret,
                                                ForceField,
                                                ForceFieldProjector,
                                                SpeedZone,
                                                PolyWall,
                                                SlipZone,
                                                Core});
// Works out to TeammateScopeTypes plus Bullet, Burst, Mine and Seeker. SpyBug is in neither set.
constexpr TypeSet TeammateSensorScopeTypes = liveTypesExcept(
    {BotNavMeshZone, ShipSpawn, FlagSpawn, AsteroidSpawn, WallItem, WallEdge, WallSegment, SpyBug, Zone});
// SpeedZone and BotNavMeshZone are not members despite their names.
constexpr TypeSet ZoneTypes = typeSet({LoadoutZone, Nexus, GoalZone, SlipZone, Zone});
} // namespace

bool isShipType(U8 typeNumber)
{
    return inSet(ShipTypes, typeNumber);
}
bool isEngineeredType(U8 typeNumber)
{
    return inSet(EngineeredTypes, typeNumber);
}
bool isProjectileType(U8 typeNumber)
{
    return inSet(ProjectileTypes, typeNumber);
}
bool isGrenadeType(U8 typeNumber)
{
    return inSet(GrenadeTypes, typeNumber);
}
bool isBurstTriggerType(U8 typeNumber)
{
    return inSet(BurstTriggerTypes, typeNumber);
}
bool isForceFieldBlockerType(U8 typeNumber)
{
    return inSet(ForceFieldBlockerTypes, typeNumber);
}
bool isExplosionDamageType(U8 typeNumber)
{
    return inSet(ExplosionDamageTypes, typeNumber);
}
bool isMineTriggerType(U8 typeNumber)
{
    return inSet(MineTriggerTypes, typeNumber);
}
bool isTurretTargetType(U8 typeNumber)
{
    return inSet(TurretTargetTypes, typeNumber);
}
bool isMountableType(U8 typeNumber)
{
    return inSet(MountableTypes, typeNumber);
}
bool isObstacleType(U8 typeNumber)
{
    return inSet(ObstacleTypes, typeNumber);
}
bool isDeployObstacleType(U8 typeNumber)
{
    return inSet(DeployObstacleTypes, typeNumber);
}
bool isWallItemType(U8 typeNumber)
{
    // A single number needs no set. PolyWall, Barrier, WallEdge and WallSegment all answer false
    // here.
    return typeNumber == WallItem;
}
bool isLineLikeType(U8 typeNumber)
{
    return inSet(LineLikeTypes, typeNumber);
}
bool isSeekerCollideType(U8 typeNumber)
{
    return inSet(SeekerCollideTypes, typeNumber);
}
bool isSeekerTargetType(U8 typeNumber)
{
    return inSet(ShipTypes, typeNumber);
}
bool isAsteroidCollideType(U8 typeNumber)
{
    return inSet(AsteroidCollideTypes, typeNumber);
}
bool isFlagObstacleType(U8 typeNumber)
{
    return inSet(FlagObstacleTypes, typeNumber);
}
bool isFlagCollideType(U8 typeNumber)
{
    return inSet(FlagCollideTypes, typeNumber);
}
bool isTeammateScopeType(U8 typeNumber)
{
    return inSet(TeammateScopeTypes, typeNumber);
}
bool isTeammateSensorScopeType(U8 typeNumber)
{
    return inSet(TeammateSensorScopeTypes, typeNumber);
}
bool isZoneType(U8 typeNumber)
{
    return inSet(ZoneTypes, typeNumber);
}
bool isAnyType(U8 typeNumber)
{
    // Accepts even Deleted, Unknown and numbers beyond the table, so callers that want live
    // objects need another test.
    return true;
}

} // namespace Vyn
