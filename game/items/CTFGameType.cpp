/*
 * Turns each touch of a flag by a ship into a capture, a return or a pickup, and keeps what the
 * last-second badge needs. shipTouchFlag chooses by the flag's team and whether it is at home, and
 * the chosen step announces the event, moves the flag and updates the player's statistics.
 * getEventPoints holds the values for captures and returns and leaves the rest to the rules shared
 * by flag games. A capture near the end of the clock stores its player, whom getLastSecondWinner
 * judges when the winner is announced.
 */
#include "game/items/CTFGameType.h"

#include "core/GridDatabase.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/Team.h"
#include "game/items/FlagItem.h"
#include "game/items/FlagRules.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"

namespace Vyn
{

// Registers the class with TNL so that the network layer can create it on a client; it pairs with
// TNL_DECLARE_CLASS in the class.
TNL_IMPLEMENT_NETOBJECT(CTFGameType);

namespace
{
// Built on the first call instead of during static initialisation, so it does not depend on the
// order in which source files are initialised. The same holds for the three formats below.
const StringTableEntry &capturedFormat()
{
    static const StringTableEntry text("%e0 captured the %e1 flag!");
    return text;
}
const StringTableEntry &returnedFormat()
{
    static const StringTableEntry text("%e0 returned the %e1 flag.");
    return text;
}
const StringTableEntry &tookFormat()
{
    static const StringTableEntry text("%e0 took the %e1 flag!");
    return text;
}
const StringTableEntry &droppedFormat()
{
    static const StringTableEntry text("%e0 dropped the %e1 flag!");
    return text;
}

} // namespace

TNL::Vector<std::string> CTFGameType::getInstructionLines() const
{
    return instructionLines("Take the enemy flag", "and touch it to yours!");
}

bool CTFGameType::teamHasFlag(S32 team) const
{
    return gameTeamHasFlag(mGame, team);
}

// A capture is worth 5 to the player and 1 to his team, a return 1 to the player and nothing to
// the team. The data value plays no part here.
S32 CTFGameType::getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const
{
    const bool individual = group == IndividualScore;
    switch (event)
    {
    case CaptureFlag:
        return individual ? 5 : 1;
    case ReturnTeamFlag:
        return individual ? 1 : 0;
    default:
        return flagGameKillPoints(group, event);
    }
}

// ---- Flag events (server) ----

void CTFGameType::onFlagMounted(S32 team)
{
    markTeamHasFlag(*this, mGame, team);
}

void CTFGameType::announceFlagEvent(const StringTableEntry &format, U32 sound, const ClientInfo *player,
                                    S32 flagTeam)
{
    // The order is fixed by the formats: %e0 is the player and %e1 the flag's team.
    TNL::Vector<StringTableEntry> args;
    args.push_back(player->getName());
    args.push_back(mGame->getTeamName(flagTeam));
    broadcastMessage(MessageColorLightGreen, sound, format, args);
}

void CTFGameType::shipTouchFlag(Ship *ship, VtObject *flagObject)
{
    FlagItem *flag = dynamic_cast<FlagItem *>(flagObject);
    ClientInfo *player = ship->getClientInfo();
    if (!flag || !player) return;

    // The flag's team is compared first, so where the flag lies matters only for a ship's own
    // flag. Touching that at home always leads to captureFlags, which does nothing if the ship
    // carries no flag.
    if (flag->getTeam() != ship->getTeam())
        takeFlag(flag, ship, player);
    else if (flag->isInInitLoc())
        captureFlags(ship, player);
    else
        returnFlag(flag, ship, player);
}

void CTFGameType::captureFlags(Ship *ship, ClientInfo *player)
{
    // A capture dismounts the flag, which shrinks the list.
    for (S32 i = 0; i < ship->getMountedItemCount(); i++)
    {
        FlagItem *carried = dynamic_cast<FlagItem *>(ship->getMountedItem(i));
        if (!carried) continue;
        announceFlagEvent(capturedFormat(), SoundFlagCapture, player, carried->getTeam());
        // Silent, so that itemDropped does not announce a drop on top of the capture.
        carried->dismount(DismountSilent);
        carried->sendHome();
        updateScore(ship, CaptureFlag, 0);
        player->getStatistics().addFlagScore();
        if (getRemainingGameTimeInMs() < FinalSecondMs)
        {
            // Nothing here clears this again, and a later capture inside the window replaces the
            // player stored by an earlier one.
            mCapturedInFinalSecond = true;
            mFinalSecondCapturer = player;
        }
        // Steps back because the next item has moved into this slot. With a flag at 0 and another
        // item at 1, the other item is now at 0; i becomes -1 and the loop's increment brings it
        // back to 0.
        i--;
    }
}

void CTFGameType::returnFlag(FlagItem *flag, Ship *ship, ClientInfo *player)
{
    announceFlagEvent(returnedFormat(), SoundFlagReturn, player, flag->getTeam());
    flag->sendHome();
    updateScore(ship, ReturnTeamFlag, 0);
    player->getStatistics().addFlagReturn();
}

void CTFGameType::takeFlag(FlagItem *flag, Ship *ship, ClientInfo *player)
{
    // A ship holds one flag at a time, and a refused pickup is neither announced nor counted.
    if (ship->isCarryingItem(TypeNumber::Flag)) return;
    announceFlagEvent(tookFormat(), SoundFlagSnatch, player, flag->getTeam());
    flag->mountToShip(ship);
    player->getStatistics().addFlagPickup();
}

void CTFGameType::itemDropped(MoveObject *shipObject, MountableItem *item, DismountReason reason)
{
    // The base handles the drop first; the announcement follows only if announcedDropper names a
    // player.
    GameType::itemDropped(shipObject, item, reason);
    ClientInfo *player = announcedDropper(shipObject, item, reason);
    if (player) announceFlagEvent(droppedFormat(), SoundFlagDrop, player, item->getTeam());
}

// ---- Game over ----

ClientInfo *CTFGameType::getFinalSecondCapturer() const
{
    return mFinalSecondCapturer.getPointer();
}

// Rejects on the capturer and the player counts first, then compares the scores. With his team on
// 3, another team on 2 earns the badge, even if a third has 1. Another team on 3 is a tie and
// gives null, and so does a best rival on 1.
ClientInfo *CTFGameType::getLastSecondWinner() const
{
    // The pointer is weak, so it reads null if the capturer's record has since been deleted, even
    // though the flag for the capture is still set.
    ClientInfo *player = getFinalSecondCapturer();
    if (!mCapturedInFinalSecond || !player || !mGame) return nullptr;
    if (!player->isAuthenticated() || getLeadingTeam() != player->getTeamIndex()) return nullptr;
    if (mGame->getPlayerCount() < LastSecondMinPlayers ||
        mGame->getAuthenticatedPlayerCount() < LastSecondMinAuthenticated)
        return nullptr;
    if (player->hasBadge(S32(LastSecondWinBadge)) || mGame->getTeamCount() < 2) return nullptr;

    const S32 leadingScore = getLeadingTeamScore();
    bool oneBehind = false;
    for (S32 team = 0; team < mGame->getTeamCount(); team++)
    {
        if (team == player->getTeamIndex()) continue;
        const S32 score = static_cast<Team *>(mGame->getTeam(team))->getScore();
        // A tie rules the badge out at once, even if an earlier team in the loop was one point
        // behind.
        if (score == leadingScore) return nullptr;
        if (score == leadingScore - 1) oneBehind = true;
    }
    return oneBehind ? player : nullptr;
}

void CTFGameType::announceWinner()
{
    GameType::announceWinner();
    if (ClientInfo *winner = getLastSecondWinner()) awardBadge(LastSecondWinBadge, winner->getName());
}


void CTFGameType::renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight)
{
    GameType::renderInterfaceOverlay(canvasWidth, canvasHeight);
    // Without a local ship there is no player to guide, so no arrows are drawn.
    if (!mGame || !mGame->getLocalPlayerShip()) return;
    for (DatabaseObject *object : flagsOf(mGame))
        if (const FlagItem *flag = asFlag(object))
        {
            // A carried flag is shown through the object it is mounted on, while the colour still
            // comes from the flag, so the arrow tells which team's flag is being carried.
            const VtObject *target = flag->isMounted() ? flag->getMount() : flag;
            renderObjectiveArrow(target, getObjectColor(flag), canvasWidth, canvasHeight, 1);
        }
}

} // namespace Vyn
