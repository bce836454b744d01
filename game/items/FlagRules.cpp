/*
 * Holds the rules the flag game types have in common: points for kills, which flags a client gets
 * to see, and where the objective arrows point. The scope and arrow code both start from flagsOf,
 * pass each entry through asFlag, and then sort flags by state: at home or in a zone, carried, or
 * loose. The arrow code reads the local ship and so draws nothing where there is none. The
 * functions keep no state of their own between calls beyond constant tables; possession is written
 * to the Game.
 */
#include "game/items/FlagRules.h"

#include "core/GridDatabase.h"
#include "core/SharedConstants.h"
#include "game/Game.h"
#include "game/ClientInfo.h"
#include "game/GameConnection.h"
#include "game/gametypes/GameType.h"
#include "game/items/FlagItem.h"
#include "game/items/GoalZone.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"

namespace Vyn
{

// Every kill event listed yields 0 for the team, which differs from NotApplicablePoints: 0 is a
// score that changes nothing, the other says the event has no place here. Game types call this
// from the default branch of their own switch, so events they score themselves must be handled
// before it.
S32 flagGameKillPoints(ScoringGroup group, ScoringEvent event)
{
    const bool individual = group == IndividualScore;
    switch (event)
    {
    case KillEnemy:
    case KillEnemyTurret:
        return individual ? 1 : 0;
    case KillSelf:
    case KillOwnTurret:
    case KilledByAsteroid:
    case KilledByTurret:
        return individual ? -1 : 0;
    case KillTeammate:
        return 0;
    default:
        return NotApplicablePoints;
    }
}

const TNL::Vector<DatabaseObject *> &flagsOf(const Game *game)
{
    // Static, because the function returns a reference that must outlive the call.
    static const TNL::Vector<DatabaseObject *> none;
    if (!game) return none;
    const TNL::Vector<DatabaseObject *> *flags = game->getGameObjDatabase()->getObjectListForType(TypeNumber::Flag);
    return flags ? *flags : none;
}

FlagItem *asFlag(DatabaseObject *object)
{
    // The static_cast is unchecked and only reaches a polymorphic type; the dynamic_cast is the
    // real test and gives null for an object that is no FlagItem, so callers check the result.
    return dynamic_cast<FlagItem *>(static_cast<VtObject *>(object)); // the database holds game objects
}

void markFlagsInScope(const Game *game, GameConnection *connection, const VtObject *controlObject)
{
    for (DatabaseObject *object : flagsOf(game))
    {
        FlagItem *flag = asFlag(object);
        if (!flag) continue;
        if (flag->isInInitLoc() || flag->getZone())
        {
            connection->markInScope(flag);
            continue;
        }
        // Reached only by flags away from home and outside zones. One that nobody carries has a
        // null carrier and gets no mark here. controlObject is read only for a carried flag, but
        // must not be null then.
        MoveObject *carrier = flag->isMounted() ? flag->getMount() : nullptr;
        if (carrier && carrier->getTeam() == controlObject->getTeam())
        {
            connection->markInScope(flag);
            // The carrier is marked along with its flag, so that a client told of the flag also
            // has the ship it is mounted to.
            connection->markInScope(carrier);
        }
    }
}

TNL::Vector<std::string> instructionLines(const char *first, const char *second)
{
    TNL::Vector<std::string> lines;
    lines.push_back(first);
    lines.push_back(second);
    return lines;
}

TNL::Vector<GoalZone *> goalZonesOf(const Game *game)
{
    TNL::Vector<GoalZone *> zones;
    const TNL::Vector<DatabaseObject *> *list =
        game ? game->getGameObjDatabase()->getObjectListForType(TypeNumber::GoalZone) : nullptr;
    if (!list) return zones;
    for (DatabaseObject *object : *list)
        if (GoalZone *zone = dynamic_cast<GoalZone *>(static_cast<VtObject *>(object))) zones.push_back(zone);
    return zones;
}

FlagItem *carriedFlag(const Ship *ship)
{
    // A negative index means no flag aboard, and must not reach getMountedItem.
    const S32 index = ship->getFlagIndex();
    return index < 0 ? nullptr : dynamic_cast<FlagItem *>(ship->getMountedItem(index));
}

namespace
{
// On a client a zone's flag shows only through the flags' zone links.
bool holdsFlag(const TNL::Vector<DatabaseObject *> &flags, const GoalZone *zone)
{
    for (DatabaseObject *object : flags)
        if (FlagItem *flag = asFlag(object); flag && flag->getZone() == zone) return true;
    return false;
}

// Scans all flags for each zone of the team, since holdsFlag asks the flags and not
// GoalZone::hasFlag, which GoalZone's update does not carry.
void renderFreeGoalArrows(const GameType &type, const Game *game, S32 team, S32 width, S32 height)
{
    const TNL::Vector<DatabaseObject *> &flags = flagsOf(game);
    for (GoalZone *zone : goalZonesOf(game))
        if (zone->getTeam() == team && !holdsFlag(flags, zone))
            type.renderObjectiveArrow(zone, type.getObjectColor(zone), width, height, 1);
}

// Under OwnOrNeutralInTeamColor a player of team 0 gets arrows to loose flags of team 0 and
// neutral ones, and none to a loose flag of team 1.
void renderLooseFlagArrow(const GameType &type, const FlagItem &flag, S32 team, S32 width, S32 height,
                          LooseFlagArrows loose)
{
    if (loose == LooseFlagArrows::AllInNeutralColor)
        type.renderObjectiveArrow(&flag, type.getTeamColor(NeutralTeamIndex), width, height, 1);
    else if (flag.getTeam() == NeutralTeamIndex || flag.getTeam() == team)
        type.renderObjectiveArrow(&flag, type.getTeamColor(flag.getTeam()), width, height, 1);
}
} // namespace

void renderFlagToGoalArrows(const GameType &type, const Game *game, S32 width, S32 height, LooseFlagArrows loose)
{
    const Ship *ship = game ? game->getLocalPlayerShip() : nullptr;
    if (!ship) return;
    const S32 team = ship->getTeam();
    const bool carrying = carriedFlag(ship) != nullptr;
    if (carrying) renderFreeGoalArrows(type, game, team, width, height);
    for (DatabaseObject *object : flagsOf(game))
    {
        const FlagItem *flag = asFlag(object);
        if (!flag) continue;
        // While the local ship carries a flag, unmounted flags enter this branch too, find no
        // carrier and get no arrow. That leaves only the free goals and the other carriers on
        // screen.
        if (flag->isMounted() || carrying)
        {
            const VtObject *carrier = flag->isMounted() ? flag->getMount() : nullptr;
            if (carrier && carrier != ship)
                type.renderObjectiveArrow(carrier, type.getObjectColor(flag), width, height, 1);
        }
        else if (const GoalZone *zone = flag->getZone())
        {
            // A flag in the local team's own zone needs no arrow, as it is already where it should
            // be.
            if (zone->getTeam() != team) type.renderObjectiveArrow(flag, type.getObjectColor(zone), width, height, 1);
        }
        else
            renderLooseFlagArrow(type, *flag, team, width, height, loose);
    }
}

const TNL::StringTableEntry &flagArticle(S32 flagCount)
{
    static const TNL::StringTableEntry the("the");
    static const TNL::StringTableEntry a("a");
    return flagCount == 1 ? the : a;
}

S32 pointEarnIntervalOf(S32 pointsPerMinute)
{
    // The fraction of a millisecond is cut off: 7 points per minute give 8571 ms, from 8571.4. The
    // test for rates below 1 keeps zero out of the division.
    return pointsPerMinute < 1 ? 0 : S32(1.0 / F64(pointsPerMinute) * 60 * 1000);
}

S32 pointEarnRateOf(S32 intervalMs)
{
    // Taken as unsigned, so a negative interval becomes a huge one and reads as rate 0. For 8571
    // ms the division gives slightly more than 7, which is cut back to 7.
    const U32 interval = U32(intervalMs);
    return interval == 0 ? 0 : S32(1.0 / (F64(interval) / 60000.0));
}

ClientInfo *announcedDropper(MoveObject *shipObject, MountableItem *item, DismountReason reason)
{
    if (item->getObjectTypeNumber() != TypeNumber::Flag || reason == DismountSilent) return nullptr;
    Ship *ship = dynamic_cast<Ship *>(shipObject);
    return ship ? ship->getClientInfo() : nullptr;
}

bool gameTeamHasFlag(const Game *game, S32 team)
{
    return game && game->getTeamHasFlag(team);
}

void markTeamHasFlag(GameType &type, Game *game, S32 team)
{
    if (!game) return;
    // The possession is stored before the update call, so that the call works from the new state.
    game->setTeamHasFlag(team, true);
    type.updateWhichTeamsHaveFlags();
}

} // namespace Vyn
