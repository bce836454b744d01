/*
 * Runs a game in which ships gather flags in a mounted counter and cash them in at a zone that
 * opens and closes on a schedule. Touching a loose flag adds to the counter; returnFlagsToNexus
 * scores and empties it, either as the Nexus opens around a ship or when a ship inside picks up a
 * flag. Server and clients each advance the schedule in idle from the same absolute change time,
 * where 0 means no change is coming. Events carry the schedule to a new client and pass on changes
 * made outside the clock.
 */
#include "game/items/NexusGameType.h"

#include "core/Colors.h"
#include "core/StringUtils.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/ScriptEvents.h"
#include "game/items/FlagRules.h"
#include "game/items/NexusFlagItem.h"
#include "game/items/NexusZone.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "tnl/tnlRandom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(NexusGameType);

namespace
{
constexpr F32 TwoPi = 6.283185f;
constexpr F64 MsPerSecondF = 1000;
constexpr F64 MsPerMinuteF = 60 * 1000;
constexpr S32 OpenTimeDecimals = 3;
const Color NexusMessageColor(0.6f, 1.0f, 0.8f);
const Color TextEffectColor(0.8f, 0, 0);

S32 clampToS32(TNL::S64 value)
{
    return S32(std::clamp<TNL::S64>(value, std::numeric_limits<S32>::min(), std::numeric_limits<S32>::max()));
}

void fireNexusEvent(Game *game, ScriptEvent event)
{
    game->raiseScriptEvent([event](ScriptEventSink &sink) { sink.fireEvent(event, nullptr, nullptr); });
}
} // namespace

// Null without a game, and also when the game runs another game type.
NexusGameType *nexusGameTypeOf(const Game *game)
{
    return game ? dynamic_cast<NexusGameType *>(game->getGameType<GameType>()) : nullptr;
}

TNL::Vector<std::string> NexusGameType::getInstructionLines() const
{
    return instructionLines("Collect flags and deliver", "them to the Nexus!");
}

// Each ship carries a counter from its spawn, so an empty flag item does not count as cargo. Empty
// mount slots are skipped.
bool NexusGameType::isCarryingItems(Ship *ship) const
{
    for (S32 i = 0; i < ship->getMountedItemCount(); i++)
    {
        const MountableItem *item = ship->getMountedItem(i);
        if (!item) continue;
        if (item->getObjectTypeNumber() != TypeNumber::Flag || item->getFlagCount() > 0) return true;
    }
    return false;
}

S32 NexusGameType::getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const
{
    switch (event)
    {
    case KillEnemy:
    case KillSelf:
    case KillTeammate:
    case KillEnemyTurret:
    case KillOwnTurret:
    case KilledByAsteroid:
    case KilledByTurret:
        return 0;
    case ReturnFlagsToNexus:
    {
        // A huge delivery is worth the most points a score can hold.
        const TNL::S64 flags = data;
        // The worth grows with the square of the count: one flag gives 10 points and ten together
        // give 550, against 100 for ten single deliveries.
        return clampToS32(5 * flags * (flags + 1));
    }
    default:
        return NotApplicablePoints;
    }
}

// ---- Level line ----

S32 NexusGameType::toNexusTimeMs(F64 ms)
{
    // Level words may say anything: not a number or negative is 0, and
    // nothing is cast out of range.
    if (!(ms >= 1)) return 0;
    // A period below one millisecond has already become 0, which the schedule takes as "no
    // change", so such a word means never opening or never closing.
    return ms < F64(MaxNexusTimeMs) ? S32(ms) : MaxNexusTimeMs;
}

bool NexusGameType::processArguments(S32 argc, const char **argv, Game *game)
{
    if (argc > 0) setGameTime(Vyn::stof(argv[0]) * 60);
    // Minutes become milliseconds, with half a millisecond added so that the cast rounds to the
    // nearest: 1 gives 60000.5 and is stored as 60000.
    if (argc > 1) mNexusClosedTime = toNexusTimeMs(F64(Vyn::stof(argv[1])) * MsPerMinuteF + 0.5);
    if (argc > 2) mNexusOpenTime = toNexusTimeMs(F64(Vyn::stof(argv[2])) * MsPerSecondF);
    if (argc > 3)
    {
        // As in every game type, a winning score below 1 (which would end
        // the game at its first point) keeps the score before.
        const S32 winningScore = Vyn::stoi(argv[3]);
        if (winningScore >= 1) setWinningScore(winningScore);
    }
    // A level starts closed, so the first change comes one closed period after time 0. Words left
    // out keep the values from before.
    mNexusChangeTime = mNexusClosedTime;
    mScheduleKnown = true;
    return true;
}

std::string NexusGameType::toLevelCode() const
{
    // The words follow the order processArguments reads: game minutes, closed minutes, open
    // seconds, winning score.
    return std::string(getNetClassRep()->getClassName()) + " " + ftos(F32(getEndTime()) / F32(MsPerMinute)) + " " +
           ftos(F32(F64(mNexusClosedTime) / MsPerMinuteF)) + " " +
           ftos(F32(F64(mNexusOpenTime) / MsPerSecondF), OpenTimeDecimals) + " " + itos(getWinningScore());
}

// ---- The schedule ----

S32 NexusGameType::scheduleNexusChange(S32 period, S32 from)
{
    // A zero period must give 0 and not the start time, or the change would be due at once.
    // Otherwise the sum is made in 64 bits and capped: 30000 from 60000 gives 90000.
    if (period == 0) return 0;
    return S32(std::min<TNL::S64>(TNL::S64(from) + period, MaxNexusTimeMs));
}

S32 NexusGameType::getNexusTimeLeft() const
{
    // This 0 means that no change is planned, which looks the same as a change due right now;
    // isNexusChangeDue tells them apart by testing the change time itself.
    if (mNexusChangeTime == 0) return 0;
    return clampToS32(TNL::S64(mNexusChangeTime) - TNL::S64(getElapsedGameTimeInMs()));
}

bool NexusGameType::isNexusChangeDue() const
{
    return mNexusChangeTime != 0 && getNexusTimeLeft() < 1;
}

void NexusGameType::idle(IdlePath path, U32 timeDelta)
{
    GameType::idle(path, timeDelta);
    if (path == IdlePathClientRemote)
    {
        idleClient(timeDelta);
        return;
    }
    // At most one change is made per call. If one due at 60000 is noticed at 60016 and the open
    // time is 30000, the next is still set for 90000. No timer event is sent from here, as clients
    // reach the same change in idleClient.
    if (isGhost() || !isNexusChangeDue()) return;
    // The change that was due is the base of the next: no drift.
    if (mNexusIsOpen)
        closeNexus(mNexusChangeTime);
    else
        openNexus(mNexusChangeTime);
}

void NexusGameType::openNexus(S32 time)
{
    // State and next change time are set before the deliveries and the script event, so whatever
    // those call finds the Nexus already open.
    mNexusIsOpen = true;
    mNexusChangeTime = scheduleNexusChange(mNexusOpenTime, time);
    // Ships already waiting in the Nexus deliver as it opens.
    const TNL::Vector<RefPtr<ClientInfo>> clients = mGame->getClientInfos();
    // The loop runs over its own copy of the list, whose references keep each client alive even if
    // a delivery alters the game's list.
    for (const RefPtr<ClientInfo> &client : clients)
    {
        Ship *ship = client->getShip<Ship>();
        if (NexusZone *zone = ship ? nexusZoneOf(ship) : nullptr) returnFlagsToNexus(ship, zone);
    }
    fireNexusEvent(mGame, NexusOpenedEvent);
}

void NexusGameType::closeNexus(S32 time)
{
    mNexusIsOpen = false;
    mNexusChangeTime = scheduleNexusChange(mNexusClosedTime, time);
    fireNexusEvent(mGame, NexusClosedEvent);
}

void NexusGameType::idleClient(U32 timeDelta)
{
    // The client flips the state by its own clock, without waiting for the server. After the game
    // is over the state still changes, but without message or sound.
    if (isNexusChangeDue())
    {
        const bool opening = !mNexusIsOpen;
        if (!isGameOver())
        {
            if (ClientGameHooks *hooks = clientHooks())
                hooks->displayMessage(NexusMessageColor, "%s",
                                      opening ? "The Nexus is now OPEN!" : "The Nexus is now CLOSED!");
            playClientSound(opening ? SoundFlagSnatch : SoundFlagDrop);
        }
        mNexusIsOpen = opening;
        mNexusChangeTime =
            scheduleNexusChange(opening ? mNexusOpenTime : mNexusClosedTime, mNexusChangeTime);
    }

    // Erasing puts another waypoint at index i, so the index moves on only when the current one
    // stays.
    for (S32 i = 0; i < mYardSaleWaypoints.size();)
    {
        if (mYardSaleWaypoints[i].timer.update(timeDelta))
            mYardSaleWaypoints.erase(i);
        else
            i++;
    }
}

// Opens or closes out of turn, counting the new period from now. Clients cannot foresee this, so
// they are sent the new change time. Calling it with the current state restarts that period, and
// for an open Nexus also delivers for the ships inside.
void NexusGameType::setNexusState(bool open)
{
    const S32 now = clampToS32(getElapsedGameTimeInMs());
    if (open)
        openNexus(now);
    else
        closeNexus(now);
    s2cSetNexusTimer(mNexusChangeTime, open);
}

void NexusGameType::setNexusOpenTime(S32 ms)
{
    mNexusOpenTime = ms;
    s2cSendNexusTimes(mNexusClosedTime, ms);
    // A new open time matters at once only while the Nexus is open: the running period then
    // restarts at full length. While closed it is just stored for the next opening.
    // setNexusClosedTime mirrors this.
    if (mNexusIsOpen) setNexusState(true);
}

void NexusGameType::setNexusClosedTime(S32 ms)
{
    mNexusClosedTime = ms;
    s2cSendNexusTimes(ms, mNexusOpenTime);
    if (!mNexusIsOpen) setNexusState(false);
}

void NexusGameType::onGhostDelivered(TNL::GhostConnection *connection)
{
    GameType::onGhostDelivered(connection);
    // Both events go only to the client that has just received the object. The target must be
    // cleared afterwards, or later events meant for everyone would go to that client alone.
    TNL::NetObject::setRpcTargetConnection(connection);
    s2cSendNexusTimes(mNexusClosedTime, mNexusOpenTime);
    s2cSetNexusTimer(mNexusChangeTime, mNexusIsOpen);
    TNL::NetObject::setRpcTargetConnection(nullptr);
}

// ---- Zones and deliveries ----

void NexusGameType::addNexusZone(NexusZone *zone)
{
    // The list serves the overlay's arrows; deliveries find their zone by the ship's position
    // instead.
    mNexusZones.push_back(zone);
}

NexusZone *NexusGameType::nexusZoneOf(const Ship *ship)
{
    return dynamic_cast<NexusZone *>(ship->findZoneAt(TypeNumber::Nexus));
}

// Cashes in all flags on the ship's counter, which stays mounted for the next round. A ship
// without a counter is ignored, and an empty counter scores 0 points with no message. The count is
// read once at the start, so the message, score and badge all use the same number.
void NexusGameType::returnFlagsToNexus(Ship *ship, NexusZone *zone)
{
    FlagItem *item = carriedFlag(ship);
    if (!item) return;
    const S32 flags = item->getFlagCount();
    ClientInfo *player = ship->getClientInfo();
    // Announced before the score counts, so that a delivery that wins the
    // game comes before the winner.
    if (flags > 0 && player && !isGameOver())
        s2cNexusMessage(FlagsReturnedMessage, player->getName(), U32(flags),
                        U32(getEventPoints(TeamScore, ReturnFlagsToNexus, flags)));
    updateScore(ship, ReturnFlagsToNexus, flags);

    if (flags > 0 && player)
    {
        if (zone) zone->s2cFlagsReturned();
        if (earnsTwentyFiveFlagsBadge(player, flags)) awardBadge(TwentyFiveFlagsBadge, player->getName());
    }
    // Emptied last; without this the same flags would score again at the next delivery.
    item->setFlagCount(0);
}

bool NexusGameType::earnsTwentyFiveFlagsBadge(const ClientInfo *player, S32 flags) const
{
    // All conditions must hold at the moment of delivery. A level with flags or flag spawns of its
    // own does not qualify, nor does a player who already has the badge.
    return flags >= BadgeFlagCount && player->isAuthenticated() &&
           mGame->getPlayerCount() >= BadgeMinPlayers &&
           mGame->getAuthenticatedPlayerCount() >= BadgeMinAuthenticated && !levelHasFlagSpawn() &&
           !levelHasFlag() && !player->hasBadge(S32(TwentyFiveFlagsBadge));
}

// ---- Ships and flags (server) ----

bool NexusGameType::spawnShipForClient(ClientInfo *client)
{
    if (!GameType::spawnShipForClient(client)) return false;
    Ship *ship = client->getShip<Ship>();
    if (!ship) return false;
    // The ship needs this empty counter before it can collect: shipTouchFlag and
    // returnFlagsToNexus both give up when the ship carries no flag item. It is added to the game
    // first, then mounted.
    NexusFlagItem *counter = new NexusFlagItem(ship->getActualPos(), Point(0, 0), 0, false);
    counter->addToGame(mGame, mGame->getGameObjDatabase());
    counter->mountToShip(ship);
    counter->setFlagCount(0);
    return true;
}

void NexusGameType::onShipKilled(ClientInfo *victim, Ship *ship, VtObject *damager)
{
    if (isGameOver()) return;
    GameType::onShipKilled(victim, ship, damager);
    // The flags leave the ship as it explodes (its counter scatters them).
    if (!ship || ship->getFlagCount() < YardSaleFlagCount) return;
    const Point pos = ship->getActualPos();
    s2cAddYardSaleWaypoint(pos.x, pos.y);
    // The two zeros fill the flag and score fields, which the yard sale message does not use.
    s2cNexusMessage(YardSaleMessage, victim ? victim->getName() : StringTableEntry(), 0, 0);
}

void NexusGameType::itemDropped(MoveObject *ship, MountableItem *item, DismountReason reason)
{
    GameType::itemDropped(ship, item, reason);
    ClientInfo *player = announcedDropper(ship, item, reason);
    // The item must still hold its count here, which is why NexusFlagItem::dismount reports the
    // drop before scattering. An empty counter is dropped silently.
    const S32 flags = item->getFlagCount();
    if (!player || flags == 0) return;

    static const StringTableEntry one("%e0 dropped a flag!");
    static const StringTableEntry many("%e0 dropped %e1 flags!");
    TNL::Vector<StringTableEntry> args;
    args.push_back(player->getName());
    // Only the plural text has a place for the number, so a single flag passes the name alone.
    if (flags != 1) args.push_back(StringTableEntry(itos(U32(flags)).c_str()));
    broadcastMessage(MessageColorLightGreen, SoundFlagDrop, flags == 1 ? one : many, args);
}

void NexusGameType::shipTouchFlag(Ship *ship, VtObject *flagObject)
{
    FlagItem *counter = carriedFlag(ship);
    FlagItem *flag = dynamic_cast<FlagItem *>(flagObject);
    if (!counter || !flag) return;
    // The touched flag is merged into the counter and not mounted: a counter of 3 touching an item
    // of 2 becomes 5.
    counter->setFlagCount(counter->getFlagCount() + flag->getFlagCount());
    // Collision is switched off along with the deletion, so another touch cannot count the same
    // flags twice.
    flag->setCollideable(false);
    flag->deleteObject();
    if (!mNexusIsOpen) return;
    if (NexusZone *zone = nexusZoneOf(ship)) returnFlagsToNexus(ship, zone);
}

void NexusGameType::releaseFlags(const Point &pos, const Point &vel, S32 count)
{
    if (isGhost() || !mGame) return;
    const F32 angle = TNL::Random::readF() * TwoPi;
    // The speed runs from minus to plus ReleaseSpeed: a random 0.75 gives half of it, 0.25 the
    // same speed the opposite way. This is added to the given velocity, so flags released together
    // spread out while moving along with it.
    const F32 speed = (2 * TNL::Random::readF() - 1) * ReleaseSpeed;
    NexusFlagItem *flag = new NexusFlagItem(
        pos, vel + Point(speed * std::cos(angle), speed * std::sin(angle)), U32(std::max(count, 0)), true);
    flag->addToGame(mGame, mGame->getGameObjDatabase());
}

// ---- Events (clients) ----

TNL_IMPLEMENT_NETOBJECT_RPC(NexusGameType, s2cAddYardSaleWaypoint, (F32 x, F32 y), (x, y),
                            TNL::NetClassGroupGameMask, OrderedGuaranteed, ObjectCallToGhosts, 0)
{
    YardSaleWaypoint waypoint;
    waypoint.timer.reset(YardSaleWaypointMs, YardSaleWaypointMs);
    waypoint.pos = Point(x, y);
    mYardSaleWaypoints.push_back(waypoint);
}

TNL_IMPLEMENT_NETOBJECT_RPC(NexusGameType, s2cSetNexusTimer, (S32 nextChangeTime, bool isOpen),
                            (nextChangeTime, isOpen), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                            ObjectCallToGhosts, 0)
{
    mNexusChangeTime = nextChangeTime;
    mNexusIsOpen = isOpen;
    // Until this arrives a client has no valid change time, and getTimerLine shows nothing.
    mScheduleKnown = true;
}

TNL_IMPLEMENT_NETOBJECT_RPC(NexusGameType, s2cSendNexusTimes, (S32 nexusClosedTime, S32 nexusOpenTime),
                            (nexusClosedTime, nexusOpenTime), TNL::NetClassGroupGameMask, UnorderedGuaranteed,
                            ObjectCallToGhosts, 0)
{
    // Only the lengths of later periods change here. The current change time comes with
    // s2cSetNexusTimer as an absolute time, so it does not matter which of the two arrives first.
    mNexusClosedTime = nexusClosedTime;
    mNexusOpenTime = nexusOpenTime;
}

TNL_IMPLEMENT_NETOBJECT_RPC(NexusGameType, s2cNexusMessage,
                            (U32 msgIndex, StringTableEntry clientName, U32 flagCount, U32 score),
                            (msgIndex, clientName, flagCount, score), TNL::NetClassGroupGameMask,
                            OrderedGuaranteed, ObjectCallToGhosts, 0)
{
    showNexusMessage(msgIndex, clientName, flagCount, score);
}

void NexusGameType::showNexusMessage(U32 kind, const StringTableEntry &name, U32 flags, U32 score)
{
    ClientGameHooks *hooks = clientHooks();
    if (!hooks || (kind != FlagsReturnedMessage && kind != YardSaleMessage)) return;
    // May be null when this client knows no ship of that name; the message and sound still come,
    // and only the floating text is left out.
    const Ship *ship = mGame->findShip(name);
    if (kind == FlagsReturnedMessage)
    {
        hooks->displayMessage(NexusMessageColor, "%s returned %u flag%s to the Nexus for %u points!",
                              name.getString(), flags, flags > 1 ? "s" : "", score);
        playClientSound(SoundFlagCapture);
        if (ship && score >= PointsEffectMinScore)
            hooks->emitTextEffect(itos(score) + " POINTS!", TextEffectColor, ship->getRenderPos());
        return;
    }
    hooks->displayMessage(NexusMessageColor, "%s is having a YARD SALE!", name.getString());
    playClientSound(SoundFlagSnatch);
    if (ship) hooks->emitTextEffect("YARD SALE!", TextEffectColor, ship->getRenderPos());
}

// ---- Level parameters ----

TNL::Vector<std::string> NexusGameType::getParameterMenuKeys() const
{
    TNL::Vector<std::string> keys = GameType::getParameterMenuKeys();
    const S32 winScore = findParameterKey(keys, "Win Score");
    if (winScore < 0) return keys;
    keys.erase(winScore);
    // Each insert at the same index pushes the earlier ones down, so the menu reads time to open,
    // time remaining open, win score. Without a "Win Score" key the base list is returned
    // unchanged.
    keys.insert(winScore, "Nexus Win Score");
    keys.insert(winScore, "Nexus Time Remain Open");
    keys.insert(winScore, "Nexus Time to Open");
    return keys;
}

std::optional<MenuItemDesc> NexusGameType::getParameterMenuItem(const std::string &key) const
{
    if (key == "Nexus Time to Open")
        return timeCounterDesc("Time for Nexus to Open:", (mNexusClosedTime + 500) / 1000, 5, MaxEditorNexusSeconds,
                               "Never", "Time it takes for the Nexus to open");
    if (key == "Nexus Time Remain Open")
        return timeCounterDesc("Time Nexus Remains Open:", (mNexusOpenTime + 500) / 1000, 1, MaxEditorNexusSeconds,
                               "Always", "Time that the Nexus will remain open", MenuItemKind::TimeCounterSeconds);
    if (key == "Nexus Win Score")
        return counterDesc("Score to Win:", getWinningScore(), 100, 100, MaxEditorNexusScore, "points", "",
                           "Game ends when one player or team gets this score");
    return GameType::getParameterMenuItem(key);
}

// The times take effect through the level line: the schedule running now
// is left alone.
bool NexusGameType::saveParameterMenuItem(const MenuItemValue &item, const std::string &key)
{
    // Menu seconds go back to milliseconds, so 30 is stored as 30000. Keys not handled here go to
    // the base, whose answer is returned.
    if (key == "Nexus Time to Open")
        mNexusClosedTime = item.intValue * 1000;
    else if (key == "Nexus Time Remain Open")
        mNexusOpenTime = item.intValue * 1000;
    else if (key == "Nexus Win Score")
        setWinningScore(item.intValue);
    else
        return GameType::saveParameterMenuItem(item, key);
    return true;
}

// ---- Client ----

void NexusGameType::renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight)
{
    GameType::renderInterfaceOverlay(canvasWidth, canvasHeight);
    ClientGameHooks *hooks = clientHooks();
    if (!hooks) return;
    for (const YardSaleWaypoint &waypoint : mYardSaleWaypoints)
        renderObjectiveArrow(hooks->worldToScreenPoint(waypoint.pos, canvasWidth, canvasHeight), Colors::white,
                             canvasWidth, canvasHeight, 1);
    // One colour serves all the Nexus arrows, since the zones share a single open state;
    // renderTimeLeftSpecial uses the same pair for the timer text.
    const Color &color = mNexusIsOpen ? Colors::green70 : Colors::burntOrange;
    for (const TNL::SafePtr<NexusZone> &zone : mNexusZones)
        renderObjectiveArrow(zone.getPointer(), color, canvasWidth, canvasHeight, 1);
}

std::string NexusGameType::getTimerLine() const
{
    if (!mScheduleKnown) return "";
    if (mNexusIsOpen && mNexusOpenTime == 0) return "Nexus never closes";
    if (!mNexusIsOpen && mNexusClosedTime == 0) return "Nexus never opens";
    // The time left can be negative between a change falling due and idle making it. Raising it to
    // 0 also keeps the unsigned comparison below right.
    const S32 left = std::max(getNexusTimeLeft(), 0);
    // With 30 seconds of play left and 40 until the opening, a countdown would promise an opening
    // that never comes. An unlimited game has no end to compare with.
    if (!mNexusIsOpen && !isTimeUnlimited() && getRemainingGameTimeInMs() <= U32(left))
        return "Nexus closed until end of game";
    if (isGameOver()) return "";
    return timeText(left, mNexusIsOpen ? "Nexus closes: " : "Nexus opens: ");
}

S32 NexusGameType::renderTimeLeftSpecial(S32 x, S32 y, bool draw) const
{
    // The height is the same whether or not there is a line to draw, so a caller can measure first
    // and draw later with the same layout.
    if (!draw) return TimerLineHeight;
    const std::string line = getTimerLine();
    if (line.empty()) return TimerLineHeight;
    glColor(mNexusIsOpen ? Colors::green70 : Colors::burntOrange);
    drawStringr(x, y - TimerLineSize, TimerLineSize, line.c_str());
    return TimerLineHeight;
}

} // namespace Vyn
