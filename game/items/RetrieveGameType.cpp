/*
 * Runs a game of carrying flags into goal zones. A flag's zone pointer holds the state:
 * shipTouchZone sets it when a flag is placed, shipTouchFlag clears it when the flag is taken, and
 * hasRetrievedAll reads nothing else to decide whether a team is done. When it is, scoreTouchdown
 * clears the pointers and sends the flags home, and the round starts again. A flag matters to a
 * team only if it is the team's own or neutral, and the same test guards taking, counting and
 * sending home.
 */
#include "game/items/RetrieveGameType.h"

#include "core/SharedConstants.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/items/FlagItem.h"
#include "game/items/FlagRules.h"
#include "game/items/GoalZone.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(RetrieveGameType);

namespace
{
const StringTableEntry &pick(bool oneFlag, const StringTableEntry &one, const StringTableEntry &several)
{
    return oneFlag ? one : several;
}

bool isTeamOrNeutral(const FlagItem *flag, S32 team)
{
    return flag->getTeam() == team || flag->getTeam() == NeutralTeamIndex;
}
} // namespace

TNL::Vector<std::string> RetrieveGameType::getInstructionLines() const
{
    return instructionLines("Find all the flags, and bring", "them to your capture zones!");
}

// Stealing a flag gives the thief 1 point and costs the robbed team 1; placing one gives the
// player 2 and his team 1. Events not listed fall back to the kill points shared by the flag
// games.
S32 RetrieveGameType::getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const
{
    const bool individual = group == IndividualScore;
    switch (event)
    {
    case RemoveFlagFromEnemyZone:
        return individual ? 1 : 0;
    case ReturnFlagToZone:
        return individual ? 2 : 1;
    case LostFlag:
        return individual ? NotApplicablePoints : -1;
    default:
        return flagGameKillPoints(group, event);
    }
}

void RetrieveGameType::shipTouchFlag(Ship *ship, VtObject *flagObject)
{
    static const StringTableEntry tookThe("%e0 of team %e1 took the flag!");
    static const StringTableEntry tookA("%e0 of team %e1 took a flag!");
    static const StringTableEntry stole("%e0 stole a flag from team %e1!");

    FlagItem *flag = dynamic_cast<FlagItem *>(flagObject);
    if (!flag || ship->isCarryingItem(TypeNumber::Flag) || !isTeamOrNeutral(flag, ship->getTeam())) return;
    GoalZone *zone = flag->getZone();
    // A flag already placed in the team's own zone stays there; its own ships cannot pick it up
    // again.
    if (zone && zone->getTeam() == ship->getTeam()) return;
    ClientInfo *player = ship->getClientInfo();
    if (!player) return;

    // The team named in the message: the ship's own for a loose flag, the robbed one for a theft.
    S32 namedTeam = ship->getTeam();
    if (zone)
    {
        namedTeam = zone->getTeam();
        scoreTeamEvent(namedTeam, LostFlag, 0);
        player->getStatistics().addFlagReturn();
    }
    player->getStatistics().addFlagPickup();
    TNL::Vector<StringTableEntry> args;
    args.push_back(player->getName());
    args.push_back(mGame->getTeamName(namedTeam));
    broadcastMessage(MessageColorLightGreen, SoundFlagSnatch, zone ? stole : pick(getFlagCount() == 1, tookThe, tookA),
                     args);

    flag->mountToShip(ship);
    updateScore(ship, RemoveFlagFromEnemyZone, 0);
    // A carried flag must belong to no zone, or hasRetrievedAll would still count it for the team
    // it was taken from.
    flag->setZone(nullptr);
}

void RetrieveGameType::shipTouchZone(Ship *ship, VtObject *zoneObject)
{
    static const StringTableEntry retrievedThe("%e0 retrieved the flag!");
    static const StringTableEntry retrievedA("%e0 retrieved a flag!");

    GoalZone *zone = dynamic_cast<GoalZone *>(zoneObject);
    ClientInfo *player = ship->getClientInfo();
    // A zone that holds a flag takes no second one, so a team needs as many free zones as it has
    // flags to bring.
    if (!zone || !player || zone->getTeam() != ship->getTeam() || zone->hasFlag()) return;
    FlagItem *flag = carriedFlag(ship);
    if (!flag) return;

    TNL::Vector<StringTableEntry> args;
    args.push_back(player->getName());
    broadcastMessage(MessageColorLightGreen, SoundFlagCapture, pick(getFlagCount() == 1, retrievedThe, retrievedA),
                     args);
    // Silent, because the placing has just been announced and is not a drop.
    flag->dismount(DismountSilent);
    flag->setZone(zone);
    flag->setActualPos(zone->getExtent().getCenter());
    updateScore(ship, ReturnFlagToZone, 0);
    player->getStatistics().addFlagScore();

    // Asked only after setZone, since the flag just placed has to count.
    if (hasRetrievedAll(ship->getTeam())) scoreTouchdown(ship);
}

// Other teams' flags are passed over: with two neutral flags and one of team 1, team 0 is done
// when both neutral ones are in its zones. With no matching flag the answer would be true, but the
// caller has just placed one.
bool RetrieveGameType::hasRetrievedAll(S32 team) const
{
    for (DatabaseObject *object : flagsOf(mGame))
    {
        const FlagItem *flag = asFlag(object);
        if (!flag || !isTeamOrNeutral(flag, team)) continue;
        if (!flag->getZone() || flag->getZone()->getTeam() != team) return false;
    }
    return true;
}

void RetrieveGameType::scoreTouchdown(Ship *ship)
{
    static const StringTableEntry retrievedAll("Team %e0 retrieved all the flags!");
    const S32 team = ship->getTeam();
    // A single flag goes home at once, without a touchdown.
    if (getFlagCount() != 1) sendTouchdown(SoundFlagCapture, team, retrievedAll, ship->getActualPos());
    for (DatabaseObject *object : flagsOf(mGame))
    {
        FlagItem *flag = asFlag(object);
        if (!flag || !isTeamOrNeutral(flag, team)) continue;
        // Cleared even for a flag that needs no trip home, or it would still count as retrieved in
        // the next round.
        flag->setZone(nullptr);
        if (!flag->isInInitLoc()) flag->sendHome();
    }
}

void RetrieveGameType::itemDropped(MoveObject *shipObject, MountableItem *item, DismountReason reason)
{
    static const StringTableEntry dropped("%e0 dropped a flag!");
    GameType::itemDropped(shipObject, item, reason);
    ClientInfo *player = announcedDropper(shipObject, item, reason);
    if (!player) return;
    TNL::Vector<StringTableEntry> args;
    args.push_back(player->getName());
    broadcastMessage(MessageColorLightGreen, SoundFlagDrop, dropped, args);
}


void RetrieveGameType::renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight)
{
    GameType::renderInterfaceOverlay(canvasWidth, canvasHeight);
    renderFlagToGoalArrows(*this, mGame, canvasWidth, canvasHeight, LooseFlagArrows::OwnOrNeutralInTeamColor);
}

} // namespace Vyn
