#include "game/items/FlagRules.h"

#include "core/GridDatabase.h"
#include "game/Game.h"
#include "game/GameConnection.h"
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

} // namespace Vyn
