/*
 * Runs a game in which teams score for as long as flags lie in their goal zones. A ship takes a
 * flag in shipTouchFlag, which stops the flag's timer, and brings it to a zone of its team in
 * shipTouchZone, where placeFlag sets it down and starts the timer. The server's idle then
 * advances the timer of each flag in a zone and pays the zone's team a point whenever it runs out.
 * The interval between points comes from the level line or the editor's menu, given as points per
 * minute.
 */
#include "game/items/HTFGameType.h"

#include "core/SharedConstants.h"
#include "core/StringUtils.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/items/FlagItem.h"
#include "game/items/FlagRules.h"
#include "game/items/GoalZone.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"

#include <algorithm>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(HTFGameType);

namespace
{
// Here %e0 is the player, %e1 the team robbed and %e2 the article. tookFormat uses the same order,
// so shipTouchFlag can fill one argument list for both.
const StringTableEntry &stoleFormat()
{
    static const StringTableEntry text("%e0 stole %e2 flag from team %e1!");
    return text;
}
const StringTableEntry &tookFormat()
{
    static const StringTableEntry text("%e0 of team %e1 took %e2 flag!");
    return text;
}
// The order differs from the two above: %e1 is the article, used twice, and %e2 the team.
const StringTableEntry &retrievedFormat()
{
    static const StringTableEntry text("%e0 retrieved %e1 flag.  Team %e2 holds %e1 flag!");
    return text;
}
const StringTableEntry &droppedFormat()
{
    static const StringTableEntry text("%e0 dropped %e1 flag!");
    return text;
}
} // namespace

TNL::Vector<std::string> HTFGameType::getInstructionLines() const
{
    return instructionLines("Hold the flags at", "your capture zones!");
}

S32 HTFGameType::getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const
{
    const bool individual = group == IndividualScore;
    switch (event)
    {
    case HoldFlagInZone:
        // Holding pays the team alone; taking and placing a flag pay the player alone, 1 and 2
        // points.
        return individual ? NotApplicablePoints : 1;
    case RemoveFlagFromEnemyZone:
        return individual ? 1 : 0;
    case ReturnFlagToZone:
        return individual ? 2 : 0;
    default:
        return flagGameKillPoints(group, event);
    }
}

// ---- Level line ----

bool HTFGameType::processArguments(S32 argc, const char **argv, Game *game)
{
    // The word count is tested first, so the base class never sees a line that is too short.
    if (argc < MinLevelArgs || !GameType::processArguments(argc, argv, game)) return false;
    // The rate is the third word and may be left out.
    const S32 rate = argc >= 3 ? Vyn::stoi(argv[2]) : DefaultPointEarnRate;
    // A rate below 1 has no interval (and would divide by zero).
    if (rate < 1) return false;
    setPointEarnRate(rate);
    return true;
}

std::string HTFGameType::toLevelCode() const
{
    return GameType::toLevelCode() + " " + itos(getPointEarnRate());
}

void HTFGameType::setPointEarnRate(S32 pointsPerMinute)
{
    // A rate below 1 is ignored and the former interval stays, so the interval is never set from a
    // rate that has none.
    if (pointsPerMinute >= 1) mPointEarnInterval = pointEarnIntervalOf(pointsPerMinute);
}

S32 HTFGameType::getPointEarnRate() const
{
    // Worked back from the interval, the only form in which the rate is stored: 10000 ms reads as
    // 6 points per minute.
    return pointEarnRateOf(mPointEarnInterval);
}

// ---- The zones' clocks (server) ----

void HTFGameType::idle(IdlePath path, U32 timeDelta)
{
    GameType::idle(path, timeDelta);
    if (path != IdlePathServer || isGhost()) return;
    for (DatabaseObject *object : flagsOf(mGame))
    {
        FlagItem *flag = asFlag(object);
        GoalZone *zone = flag ? flag->getZone() : nullptr;
        // The zone test comes first, so the timer of a flag outside any zone does not advance. At
        // 6 points per minute the timer runs out every 10000 ms.
        if (!zone || !flag->getFlagTimer().update(timeDelta)) continue;
        scoreTeamEvent(zone->getTeam(), HoldFlagInZone, 0);
        // Starts the wait for the next point; without it the flag would not go on earning at the
        // set interval.
        flag->getFlagTimer().reset();
    }
}

// ---- Flag and zone events (server) ----

void HTFGameType::shipTouchFlag(Ship *ship, VtObject *flagObject)
{
    FlagItem *flag = dynamic_cast<FlagItem *>(flagObject);
    ClientInfo *player = ship->getClientInfo();
    // A ship carries one flag at most, and a ship without a player takes none.
    if (!flag || !player || ship->isCarryingItem(TypeNumber::Flag)) return;
    // Neutral flags are open to all; a team's flag can be taken only by that team's ships, even
    // out of another team's zone.
    if (flag->getTeam() != NeutralTeamIndex && flag->getTeam() != ship->getTeam()) return;
    GoalZone *zone = flag->getZone();
    // A flag already in a zone of the ship's team stays there. Otherwise defenders would pick up
    // their own scoring flags by flying over them.
    if (zone && zone->getTeam() == ship->getTeam()) return;

    TNL::Vector<StringTableEntry> args;
    args.push_back(player->getName());
    // A neutral flag in team 1's zone touched by a ship of team 0 is stolen, and the message names
    // team 1. Taken from anywhere else, the message names the ship's own team 0.
    if (zone)
    {
        args.push_back(mGame->getTeamName(zone->getTeam()));
        player->getStatistics().addFlagReturn();
    }
    else
        args.push_back(mGame->getTeamName(ship->getTeam()));
    args.push_back(flagArticle(getFlagCount()));
    player->getStatistics().addFlagPickup();
    broadcastMessage(MessageColorLightGreen, SoundFlagSnatch, zone ? stoleFormat() : tookFormat(), args);

    flag->mountToShip(ship);
    flag->setZone(nullptr);
    // Ends the earning of the old zone. placeFlag starts a full interval again, so time built up
    // in one zone does not carry over to the next.
    flag->getFlagTimer().clear();
    updateScore(ship, RemoveFlagFromEnemyZone, 0);
}

void HTFGameType::shipTouchZone(Ship *ship, VtObject *zoneObject)
{
    GoalZone *zone = dynamic_cast<GoalZone *>(zoneObject);
    ClientInfo *player = ship->getClientInfo();
    // A zone takes one flag at a time: a ship arriving at an occupied zone keeps its flag aboard.
    if (!zone || zone->getTeam() != ship->getTeam() || zone->hasFlag()) return;
    FlagItem *flag = carriedFlag(ship);
    if (flag && player) placeFlag(flag, zone, ship, player);
}

// The caller has checked that the flag is aboard the ship, that the zone is free and of the ship's
// team, and that the player is not null.
void HTFGameType::placeFlag(FlagItem *flag, GoalZone *zone, Ship *ship, ClientInfo *player)
{
    TNL::Vector<StringTableEntry> args;
    args.push_back(player->getName());
    args.push_back(flagArticle(getFlagCount()));
    args.push_back(mGame->getTeamName(ship->getTeam()));
    broadcastMessage(MessageColorLightGreen, SoundFlagCapture, retrievedFormat(), args);

    // Silent, so that announcedDropper returns null and no drop message follows the one just sent.
    // The flag must be off the ship before it is given a zone and a position.
    flag->dismount(DismountSilent);
    flag->setZone(zone);
    // The first point is due after one whole interval, not at once.
    flag->getFlagTimer().reset(U32(mPointEarnInterval), U32(mPointEarnInterval));
    // The middle of the zone's bounding extent, which for an uneven polygon can differ from the
    // centroid used for its label.
    flag->setActualPos(zone->getExtent().getCenter());
    updateScore(ship, ReturnFlagToZone, 0);
    player->getStatistics().addFlagScore();
}

void HTFGameType::itemDropped(MoveObject *shipObject, MountableItem *item, DismountReason reason)
{
    // The base class hears of every dropped item; the message below is only for flags that leave a
    // player's ship, and not silently.
    GameType::itemDropped(shipObject, item, reason);
    ClientInfo *player = announcedDropper(shipObject, item, reason);
    if (!player) return;
    TNL::Vector<StringTableEntry> args;
    args.push_back(player->getName());
    args.push_back(flagArticle(getFlagCount()));
    broadcastMessage(MessageColorLightGreen, SoundFlagDrop, droppedFormat(), args);
}

// ---- Level parameters ----

TNL::Vector<std::string> HTFGameType::getParameterMenuKeys() const
{
    TNL::Vector<std::string> keys = GameType::getParameterMenuKeys();
    const S32 winScore = findParameterKey(keys, "Win Score");
    // Goes two places after the win score, leaving the entry that follows it in place. The limit
    // covers a short list: with the win score at index 1 of 2 keys, min(3, 2) appends at the end.
    // Without a win score the key is not added.
    if (winScore >= 0) keys.insert(std::min(winScore + 2, keys.size()), "Point Earn Rate");
    return keys;
}

std::optional<MenuItemDesc> HTFGameType::getParameterMenuItem(const std::string &key) const
{
    // The lower limit of 1 matches setPointEarnRate, which ignores anything smaller.
    if (key == "Point Earn Rate")
        return counterDesc("Point Earn Rate:", getPointEarnRate(), 1, 1, MaxEditorPointEarnRate, "points per minute",
                           "", "Rate zone holding the flag accrues points");
    return GameType::getParameterMenuItem(key);
}

bool HTFGameType::saveParameterMenuItem(const MenuItemValue &item, const std::string &key)
{
    // The key must be the same text as in getParameterMenuKeys and getParameterMenuItem, or the
    // value goes to the base class instead.
    if (key != "Point Earn Rate") return GameType::saveParameterMenuItem(item, key);
    setPointEarnRate(item.intValue);
    return true;
}


void HTFGameType::renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight)
{
    // The base overlay is drawn first, so the arrows lie on top of it.
    GameType::renderInterfaceOverlay(canvasWidth, canvasHeight);
    renderFlagToGoalArrows(*this, mGame, canvasWidth, canvasHeight, LooseFlagArrows::AllInNeutralColor);
}

} // namespace Vyn
