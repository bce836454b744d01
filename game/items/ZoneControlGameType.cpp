/*
 * Runs a game in which carried flags turn goal zones over to the carrier's team, and points
 * players to flags and zones. On the server a flag pickup or a zone touch leads to captureZone,
 * and once every zone has the ship's team, to scoreTouchdown, which resets the zones and the
 * flags. Each capture leaves its player on the zone; touchdowns compare these capturers, and the
 * badge decision at game over uses the outcome. On the client the overlay chooses its arrows by
 * who holds a flag.
 */
#include "game/items/ZoneControlGameType.h"

#include "core/GridDatabase.h"
#include "core/SharedConstants.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/items/FlagItem.h"
#include "game/items/FlagRules.h"
#include "game/items/GoalZone.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(ZoneControlGameType);

TNL::Vector<std::string> ZoneControlGameType::getInstructionLines() const
{
    return instructionLines("Capture all the zones by", "carrying the flag into them!");
}

// A capture is worth 1 to both the player and his team. Losing a zone costs the losing team 1 and
// no single player anything. Other events score as kills in a flag game.
S32 ZoneControlGameType::getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const
{
    const bool individual = group == IndividualScore;
    switch (event)
    {
    case CaptureZone:
        return 1;
    case UncaptureZone:
        return individual ? 0 : -1;
    default:
        return flagGameKillPoints(group, event);
    }
}

// ---- Flag and zone events (server) ----

void ZoneControlGameType::shipTouchFlag(Ship *ship, VtObject *flagObject)
{
    static const StringTableEntry hasFlag("%e0 of team %e1 has the flag!");
    FlagItem *flag = dynamic_cast<FlagItem *>(flagObject);
    ClientInfo *player = ship->getClientInfo();
    // A ship carries one flag at a time by this route: a second one is left where it is.
    if (!flag || !player || ship->isCarryingItem(TypeNumber::Flag)) return;
    if (flag->getTeam() != NeutralTeamIndex && flag->getTeam() != ship->getTeam()) return;

    TNL::Vector<StringTableEntry> args;
    args.push_back(player->getName());
    args.push_back(mGame->getTeamName(ship->getTeam()));
    broadcastMessage(MessageColorLightGreen, SoundFlagSnatch, hasFlag, args);
    flag->mountToShip(ship);
    player->getStatistics().addFlagPickup();
    // The ship may already be inside a zone when it takes the flag. This has to follow
    // mountToShip, because shipTouchZone turns away a ship without a flag.
    if (VtObject *zone = ship->findZoneAt(TypeNumber::GoalZone)) shipTouchZone(ship, zone);
}

void ZoneControlGameType::shipTouchZone(Ship *ship, VtObject *zoneObject)
{
    GoalZone *zone = dynamic_cast<GoalZone *>(zoneObject);
    ClientInfo *player = ship->getClientInfo();
    if (!zone || !player || zone->getTeam() == ship->getTeam() || !ship->isCarryingItem(TypeNumber::Flag)) return;

    const TNL::Vector<GoalZone *> zones = goalZonesOf(mGame);
    captureZone(zone, ship, player, zones.size());
    // The list holds pointers, so the zone just captured already shows its new team here. One zone
    // of another team, or of none, ends the matter without a touchdown.
    for (const GoalZone *each : zones)
        if (each->getTeam() != ship->getTeam()) return;
    scoreTouchdown(ship);
}

void ZoneControlGameType::captureZone(GoalZone *zone, Ship *ship, ClientInfo *player, S32 zoneCount)
{
    static const StringTableEntry fromTeam("%e0 captured a zone from team %e1!");
    static const StringTableEntry unclaimed("%e0 captured an unclaimed zone!");
    // Kept before setTeam overwrites it, since both the message and the loser's score need the old
    // team.
    const S32 oldTeam = zone->getTeam();
    // So many zones would flood the players with messages.
    const bool announce = zoneCount <= MaxAnnouncedZones;
    TNL::Vector<StringTableEntry> args;
    args.push_back(player->getName());
    // Negative teams own nothing that could be lost: such a zone counts as unclaimed and no team
    // pays for it.
    if (oldTeam >= 0)
    {
        args.push_back(mGame->getTeamName(oldTeam));
        if (announce) broadcastMessage(MessageColorLightGreen, SoundFlagSnatch, fromTeam, args);
        // Stands outside the announce test, so with 51 zones the captures go unannounced but still
        // score.
        scoreTeamEvent(oldTeam, UncaptureZone, 0);
    }
    else if (announce)
        broadcastMessage(MessageColorLightGreen, SoundFlagSnatch, unclaimed, args);

    updateScore(ship, CaptureZone, 0);
    // Must be set before the touchdown check that follows the capture, as scoreTouchdown compares
    // the capturers of all zones.
    zone->setCapturer(player);
    zone->setTeam(ship->getTeam());
    player->getStatistics().addFlagScore();
}

void ZoneControlGameType::scoreTouchdown(Ship *ship)
{
    static const StringTableEntry touchdown("Team %e0 scored a touchdown!");
    sendTouchdown(SoundFlagSnatch, ship->getTeam(), touchdown, ship->getActualPos());

    const TNL::Vector<GoalZone *> zones = goalZonesOf(mGame);
    // Once false, this stays false, and later touchdowns skip the comparison. It has to run before
    // the loop below clears the capturers.
    if (mOneCapturerOnly)
    {
        // mCapturerChosen tells the first touchdown from a later one whose capturer has left; the
        // null link alone would look the same and let a new player be chosen.
        if (!mCapturerChosen && !zones.empty())
        {
            // The first zone only proposes a player, and the loop checks him against every zone.
            // If A took two zones and B the third, A is proposed and the third zone ends the run.
            mOnlyCapturer = zones[0]->getCapturer();
            mCapturerChosen = true;
        }
        // A controller who left (the weak link is null) is no controller.
        for (const GoalZone *zone : zones)
            if (!mOnlyCapturer || zone->getCapturer() != mOnlyCapturer.getPointer()) mOneCapturerOnly = false;
    }
    for (GoalZone *zone : zones)
    {
        zone->setTeam(NeutralTeamIndex);
        zone->setCapturer(nullptr);
    }
    // Each dismount shrinks the list.
    for (S32 i = 0; i < ship->getMountedItemCount(); i++)
    {
        FlagItem *flag = dynamic_cast<FlagItem *>(ship->getMountedItem(i));
        if (!flag) continue;
        flag->dismount(DismountSilent);
        flag->sendHome();
        // Cancels the loop's i++, so the same slot is looked at again: two flags in slots 0 and 1
        // are both removed at i = 0. Items that are not flags stay mounted and are stepped over.
        i--;
    }
}

void ZoneControlGameType::itemDropped(MoveObject *shipObject, MountableItem *item, DismountReason reason)
{
    static const StringTableEntry dropped("%e0 dropped the flag!");
    GameType::itemDropped(shipObject, item, reason);
    ClientInfo *player = announcedDropper(shipObject, item, reason);
    if (!player) return;
    TNL::Vector<StringTableEntry> args;
    args.push_back(player->getName());
    broadcastMessage(MessageColorLightGreen, SoundFlagDrop, dropped, args);
}

// ---- Game over and the client ----

ClientInfo *ZoneControlGameType::getOnlyCapturer() const
{
    return mOnlyCapturer.getPointer();
}

ClientInfo *ZoneControlGameType::getZoneControllerWinner() const
{
    ClientInfo *player = getOnlyCapturer();
    if (!mOneCapturerOnly || !player || !player->isAuthenticated() || !mGame) return nullptr;
    // Both limits are exclusive: at least 4 players must be present, 2 of them authenticated.
    if (mGame->getPlayerCount() <= BadgeMinPlayersExclusive ||
        mGame->getAuthenticatedPlayerCount() <= BadgeMinAuthenticatedExclusive)
        return nullptr;
    const S32 zoneCount = goalZonesOf(mGame).size();
    // The leading score must equal the winning score exactly, so a game that ends short of it
    // earns nothing. With 3 zones, the fewest allowed, the winning score must be at least 9.
    if (getLeadingTeamScore() != getWinningScore() || zoneCount <= BadgeMinZonesExclusive ||
        getWinningScore() < BadgeScorePerZone * zoneCount)
        return nullptr;
    return player->hasBadge(S32(ZoneControllerBadge)) ? nullptr : player;
}

void ZoneControlGameType::announceWinner()
{
    GameType::announceWinner();
    if (ClientInfo *winner = getZoneControllerWinner()) awardBadge(ZoneControllerBadge, winner->getName());
}

void ZoneControlGameType::onTouchdown(S32 team)
{
    for (GoalZone *zone : goalZonesOf(mGame))
        zone->setFlashCount(0);
    // The glowing team stays the one set before.
    getTouchdownTimer().reset();
}


// ---- Client ----

namespace
{
// Below every team index, neutral and hostile.
constexpr S32 NoFlagHolder = -100;
// No zone can have this team, so while several teams hold flags renderZoneArrows draws a faint
// arrow to every zone.
constexpr S32 SeveralFlagHolders = -101;
} // namespace

S32 ZoneControlGameType::findFlagHolder() const
{
    S32 holder = NoFlagHolder;
    for (S32 team = mGame->getTeamCount() - 1; team >= 0; team--)
        if (teamHasFlag(team)) holder = holder == NoFlagHolder ? team : SeveralFlagHolders;
    return holder;
}

void ZoneControlGameType::renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight)
{
    GameType::renderInterfaceOverlay(canvasWidth, canvasHeight);
    const Ship *ship = mGame ? mGame->getLocalPlayerShip() : nullptr;
    if (!ship) return;
    // A carrier needs only the zones still to be taken, so the arrows to flags and their carriers
    // are left out.
    if (ship->getFlagCount() > 0)
    {
        for (const GoalZone *zone : goalZonesOf(mGame))
            if (zone->getTeam() != ship->getTeam())
                renderObjectiveArrow(zone, getObjectColor(zone), canvasWidth, canvasHeight, 1);
        return;
    }
    for (DatabaseObject *object : flagsOf(mGame))
    {
        const FlagItem *flag = asFlag(object);
        if (!flag) continue;
        // A mounted flag is shown at its carrier whatever its team. A loose one is shown only if
        // this ship could pick it up, the same team test as in shipTouchFlag.
        if (flag->isMounted())
            renderObjectiveArrow(flag->getMount(), getObjectColor(flag), canvasWidth, canvasHeight, 1);
        else if (flag->getTeam() == NeutralTeamIndex || flag->getTeam() == ship->getTeam())
            renderObjectiveArrow(flag, canvasWidth, canvasHeight);
    }
    renderZoneArrows(*ship, canvasWidth, canvasHeight);
}

void ZoneControlGameType::renderZoneArrows(const Ship &ship, S32 canvasWidth, S32 canvasHeight) const
{
    const S32 holder = findFlagHolder();
    if (holder == NoFlagHolder) return;
    for (const GoalZone *zone : goalZonesOf(mGame))
    {
        const Color color = getObjectColor(zone);
        // Zones outside the holder's team get faint arrows. Of the holder's own zones only
        // flashing ones are shown, at full strength and only to other teams; the shade alternates
        // with the flash phase.
        if (zone->getTeam() != holder)
            renderObjectiveArrow(zone, color, canvasWidth, canvasHeight, OtherZoneArrowAlpha);
        else if (zone->isFlashing() && zone->getTeam() != NeutralTeamIndex && zone->getTeam() != ship.getTeam())
            renderObjectiveArrow(zone, zone->getFlashPhase() ? color * FlashArrowShade : color, canvasWidth,
                                 canvasHeight, 1);
    }
}

} // namespace Vyn
