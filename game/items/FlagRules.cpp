#include "game/items/FlagRules.h"

#include "core/GridDatabase.h"
#include "game/Game.h"
#include "game/ClientInfo.h"
#include "game/GameConnection.h"
#include "game/gametypes/GameType.h"
#include "game/items/FlagItem.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"

namespace Vyn
{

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
    static const TNL::Vector<DatabaseObject *> none;
    if (!game) return none;
    const TNL::Vector<DatabaseObject *> *flags = game->getGameObjDatabase()->getObjectListForType(TypeNumber::Flag);
    return flags ? *flags : none;
}

FlagItem *asFlag(DatabaseObject *object)
{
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
        MoveObject *carrier = flag->isMounted() ? flag->getMount() : nullptr;
        if (carrier && carrier->getTeam() == controlObject->getTeam())
        {
            connection->markInScope(flag);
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

FlagItem *carriedFlag(const Ship *ship)
{
    const S32 index = ship->getFlagIndex();
    return index < 0 ? nullptr : dynamic_cast<FlagItem *>(ship->getMountedItem(index));
}

const TNL::StringTableEntry &flagArticle(S32 flagCount)
{
    static const TNL::StringTableEntry the("the");
    static const TNL::StringTableEntry a("a");
    return flagCount == 1 ? the : a;
}

S32 pointEarnIntervalOf(S32 pointsPerMinute)
{
    return pointsPerMinute < 1 ? 0 : S32(1.0 / F64(pointsPerMinute) * 60 * 1000);
}

S32 pointEarnRateOf(S32 intervalMs)
{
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
    game->setTeamHasFlag(team, true);
    type.updateWhichTeamsHaveFlags();
}

} // namespace Vyn
