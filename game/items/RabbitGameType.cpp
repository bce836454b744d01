/*
 * Scores and announces a game in which ships fight over flags. One timer in each flag drives it:
 * shipTouchFlag sets it to the point interval, itemDropped to the return time, and idle counts it
 * down and then pays the carrier or sends the flag home. Carrying a flag is the sole mark of a
 * rabbit, so one-team damage, kill scores and ship colours follow from what a ship carries at that
 * moment. Grabs, drops and kills travel as table indexes that each client turns into text, sound
 * and help items. Times are kept in milliseconds, while level lines and menus use seconds and
 * points per minute.
 */
#include "game/items/RabbitGameType.h"

#include "core/SharedConstants.h"
#include "core/StringUtils.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/items/FlagItem.h"
#include "game/items/FlagRules.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "game/ship/Weapons.h"

#include <algorithm>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(RabbitGameType);

namespace
{
struct RabbitMessageStyle
{
    // May hold one "%s" for the name; s2cRabbitMessage replaces the first and would show a second
    // one as it stands.
    const char *text;
    Color color;
    U32 sound; // 0: none
};

const Color Red(1, 0, 0);
const Color Green(0, 1, 0);
const Color Magenta(1, 0, 1);
const Color Yellow(1, 1, 0);
const Color Orange(1, 0.5f, 0);

// Indexed by RabbitMessage, so the rows must keep the enum's order: index 3, RabbitMsgDrop, finds
// the DROPPED row with sound 33.
const RabbitMessageStyle RabbitMessageStyles[RabbitGameType::RabbitMsgCount] = {
    {"%s GRABBED the Carrot!", Red, 32},
    {"%s is a rabid rabbit!", Red, 22},
    {"%s killed the rabbit!", Red, 21},
    {"%s DROPPED the Carrot!", Green, 33},
    {"The Carrot has been returned!", Magenta, 34},
    {"%s is the top rabbit!", Yellow, 0},
    {"No top rabbit - Carrot wins by default!", Yellow, 0},
};

// The entry is built on the first call and shared afterwards, so idle does not build one for each
// returning flag.
const StringTableEntry &returnedText()
{
    static const StringTableEntry text("The carrot has been returned!");
    return text;
}
} // namespace

RabbitGameType::RabbitGameType() : GameType(RabbitWinningScore) {}

TNL::Vector<std::string> RabbitGameType::getInstructionLines() const
{
    return instructionLines("Grab the flag and hold it", "for as long as you can!");
}

U32 RabbitGameType::getGameStartHelpItem() const
{
    return isTeamGame() ? TeamGameStartHelpItem : SoloGameStartHelpItem;
}

bool RabbitGameType::teamHasFlag(S32 team) const
{
    return gameTeamHasFlag(mGame, team);
}

void RabbitGameType::onFlagMounted(S32 team)
{
    if (!isGhost()) markTeamHasFlag(*this, mGame, team);
}

// Plain kills give 0, so a kill earns points only through the RabbitKills and RabbitKilled events
// that onShipKilled raises. Both groups get the same points except for KillSelf, which costs the
// player 5 and his team nothing.
S32 RabbitGameType::getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const
{
    const bool individual = group == IndividualScore;
    switch (event)
    {
    case KillEnemy:
    case KillTeammate:
    case KillEnemyTurret:
    case KillOwnTurret:
    case KilledByAsteroid:
    case KilledByTurret:
        return 0;
    case KillSelf:
        return individual ? -5 : 0;
    // Raised by idle once per full interval: at the default 5000 ms a minute of carrying gives 12
    // points.
    case RabbitHoldsFlag:
        return 1;
    case RabbitKilled:
    case RabbitKills:
        return 5;
    default:
        return NotApplicablePoints;
    }
}

// ---- Level line ----

bool RabbitGameType::processArguments(S32 argc, const char **argv, Game *game)
{
    if (argc != LevelArgCount || !GameType::processArguments(argc, argv, game)) return false;
    // A rate below 1 has no interval (and would divide by zero).
    const S32 rate = Vyn::stoi(argv[3]);
    // Checked before either member is written, so a refused line changes neither the return time
    // nor the interval.
    if (rate < 1) return false;
    // A word that is no number would read as 0 s, and the flag would never
    // come home by itself.
    mFlagReturnTime = startsWithDigit(argv[2])
                          ? std::min(Vyn::stoi(argv[2]), MaxFlagReturnTimeSeconds) * 1000
                          : DefaultFlagReturnTimeMs;
    setPointEarnRate(rate);
    return true;
}

// Writes the last two words in the order processArguments reads them; with the default values they
// are "30 12".
std::string RabbitGameType::toLevelCode() const
{
    return GameType::toLevelCode() + " " + itos(U32(mFlagReturnTime / 1000)) + " " + itos(getPointEarnRate());
}

void RabbitGameType::setPointEarnRate(S32 pointsPerMinute)
{
    // A new interval reaches a running flag timer only at its next reset, in idle or
    // shipTouchFlag.
    if (pointsPerMinute >= 1) mPointEarnInterval = pointEarnIntervalOf(pointsPerMinute);
}

S32 RabbitGameType::getPointEarnRate() const
{
    return pointEarnRateOf(mPointEarnInterval);
}

// ---- The flags' clocks (server) ----

void RabbitGameType::idle(IdlePath path, U32 timeDelta)
{
    GameType::idle(path, timeDelta);
    if (path != IdlePathServer || isGhost()) return;
    for (DatabaseObject *object : flagsOf(mGame))
    {
        FlagItem *flag = asFlag(object);
        if (!flag) continue;
        // A flag lying at home takes neither branch, so its timer stands still until somebody
        // grabs it.
        if (flag->isMounted())
        {
            if (!flag->getFlagTimer().update(timeDelta)) continue;
            // A mount that is no Ship earns nothing, but the timer below restarts all the same.
            if (Ship *carrier = dynamic_cast<Ship *>(flag->getMount()))
                updateScore(carrier, RabbitHoldsFlag, 0);
            flag->getFlagTimer().reset(U32(mPointEarnInterval), U32(mPointEarnInterval));
        }
        else if (!flag->isInInitLoc() && flag->getFlagTimer().update(timeDelta))
        {
            flag->sendHome();
            broadcastMessage(MessageColorLightGreen, SoundFlagReturn, returnedText(), {});
        }
    }
}

// ---- Damage and kills ----

bool RabbitGameType::isRabbit(const Ship *ship)
{
    // Any flag counts, so a level with several flags can have several rabbits at once. A null ship
    // is no rabbit.
    return ship && ship->isCarryingItem(TypeNumber::Flag);
}

// With one team, damage is refused only between two different players who both have a ship,
// neither of them a rabbit. The ships are looked up at the moment of the hit, so a shot counts as
// the rabbit's if its owner grabbed a flag after firing.
bool RabbitGameType::objectCanDamageObject(VtObject *damager, VtObject *victim) const
{
    if (mGame && mGame->getTeamCount() > 1) return GameType::objectCanDamageObject(damager, victim);
    if (!damager) return true;
    ClientInfo *damagerOwner = damager->getOwner();
    ClientInfo *victimOwner = victim->getOwner();
    if (!damagerOwner || !victimOwner || damagerOwner == victimOwner) return true;
    Ship *attacker = damagerOwner->getShip<Ship>();
    Ship *target = victimOwner->getShip<Ship>();
    if (!attacker || !target) return true;
    if (isRabbit(attacker) || isRabbit(target)) return true;
    // Between two hunters the weapon decides; a damager without a valid weapon number does no
    // harm.
    const S32 weapon = getWeaponOfProjectile(damager);
    return isValidWeaponType(weapon) && getWeaponInfo(weapon).canDamageTeammate;
}

bool RabbitGameType::earnsRabidRabbitBadge(const ClientInfo *killer) const
{
    // The limits are exclusive: the badge takes a streak of at least 7, with 4 players of whom 2
    // are authenticated.
    return killer->isAuthenticated() && killer->getKillStreak() > BadgeMinKillStreakExclusive &&
           !killer->hasBadge(RagingRabidRabbitBadge) && mGame->getPlayerCount() > BadgeMinPlayersExclusive &&
           mGame->getAuthenticatedPlayerCount() > BadgeMinAuthenticatedExclusive;
}

void RabbitGameType::onShipKilled(ClientInfo *victim, Ship *ship, VtObject *damager)
{
    // Once the game is over even the base handling is skipped.
    if (isGameOver()) return;
    GameType::onShipKilled(victim, ship, damager);
    if (!victim || !damager) return;
    ClientInfo *killerInfo = damager->getOwner();
    Ship *killer = killerInfo ? killerInfo->getShip<Ship>() : nullptr;
    // A killer who has no ship at this moment scores nothing here, and neither does a ship that
    // killed itself.
    if (!killer || killer == ship) return;

    // The killer is tested first, so when both ships carry flags only RabbitKills scores. The
    // other branch needs the victim's flag to be still aboard when this method is called.
    if (isRabbit(killer))
    {
        sendRabbitMessage(RabbitMsgRabid, killerInfo->getName());
        if (earnsRabidRabbitBadge(killerInfo)) awardBadge(RagingRabidRabbitBadge, killerInfo->getName());
        updateScore(killer, RabbitKills, 0);
    }
    else if (isRabbit(ship))
    {
        sendRabbitMessage(RabbitMsgKilled, killerInfo->getName());
        updateScore(killer, RabbitKilled, 0);
    }
}

// ---- Colours ----

Color RabbitGameType::getObjectColor(const VtObject *object) const
{
    if (object->getObjectTypeNumber() == TypeNumber::Flag && object->getTeam() == NeutralTeamIndex)
        return Orange;
    if (!isShipType(object->getObjectTypeNumber()) || isTeamGame()) return GameType::getObjectColor(object);

    ClientGameHooks *hooks = clientHooks();
    ClientInfo *local = hooks ? hooks->getLocalRemoteClientInfo() : nullptr;
    const Ship *localShip = local ? local->getShip<Ship>() : nullptr;
    const Ship *ship = static_cast<const Ship *>(object);
    // Without a local ship there is nobody to compare with, so ships are drawn green. Otherwise a
    // hunter sees only rabbits in red, while a rabbit sees everybody but himself in red.
    if (!localShip || ship == localShip) return Green;
    return isRabbit(ship) || isRabbit(localShip) ? Red : Green;
}

// ---- Flags (server) ----

void RabbitGameType::addFlag(VtObject *flag)
{
    GameType::addFlag(flag);
    if (!isGhost()) flag->setScopeAlways();
}

void RabbitGameType::itemDropped(MoveObject *shipObject, MountableItem *item, DismountReason reason)
{
    GameType::itemDropped(shipObject, item, reason);
    ClientInfo *player = announcedDropper(shipObject, item, reason);
    if (!player) return;
    FlagItem *flag = static_cast<FlagItem *>(item); // announcedDropper answers for flags only
    // Replaces what was left of the point interval; otherwise idle would send the flag home when
    // that ran out.
    flag->getFlagTimer().reset(U32(mFlagReturnTime), U32(mFlagReturnTime));
    sendRabbitMessage(RabbitMsgDrop, player->getName());
    flag->setActualVel(shipObject->getActualVel());
}

void RabbitGameType::shipTouchFlag(Ship *ship, VtObject *flagObject)
{
    FlagItem *flag = dynamic_cast<FlagItem *>(flagObject);
    ClientInfo *player = ship->getClientInfo();
    if (!flag || !player || ship->isCarryingItem(TypeNumber::Flag)) return;
    // In a team game another team's flag cannot be grabbed; neutral flags are open to everyone.
    if (flag->getTeam() != NeutralTeamIndex && flag->getTeam() != ship->getTeam()) return;

    sendRabbitMessage(RabbitMsgGrab, player->getName());
    // A full interval starts with each grab, so time carried before a drop does not count toward
    // the next point.
    flag->getFlagTimer().reset(U32(mPointEarnInterval), U32(mPointEarnInterval));
    flag->mountToShip(ship);
    player->getStatistics().addFlagPickup();
}

// ---- s2cRabbitMessage ----

void RabbitGameType::sendRabbitMessage(RabbitMessage index, const StringTableEntry &name)
{
    if (!isGameOver()) s2cRabbitMessage(U32(index), name);
}

const char *RabbitGameType::getRabbitMessageText(U32 index)
{
    return index < RabbitMsgCount ? RabbitMessageStyles[index].text : nullptr;
}

TNL_IMPLEMENT_NETOBJECT_RPC(RabbitGameType, s2cRabbitMessage, (U32 msgIndex, StringTableEntry clientName),
                            (msgIndex, clientName), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                            ObjectCallToGhosts, 0)
{
    ClientGameHooks *hooks = clientHooks();
    // The index arrives over the network, so it is checked before it selects a row.
    if (!hooks || !mGame || msgIndex >= RabbitMsgCount) return;
    const RabbitMessageStyle &style = RabbitMessageStyles[msgIndex];
    std::string line = style.text;
    if (const size_t at = line.find("%s"); at != std::string::npos)
        line.replace(at, 2, clientName.getString());
    // The finished line is passed as an argument, not as the format, so a percent sign in a
    // player's name is shown as it is.
    hooks->displayMessage(style.color, "%s", line.c_str());
    if (style.sound) playClientSound(style.sound);

    if (msgIndex == RabbitMsgGrab)
    {
        const ClientInfo *local = hooks->getLocalRemoteClientInfo();
        // The message carries no player id, so the local player is recognised by his name.
        const bool mine = local && local->getName() == clientName;
        mGame->addInlineHelpItem(mine ? HelpItemYouAreRabbit : HelpItemOtherIsRabbit);
    }
    else if (msgIndex == RabbitMsgDrop)
    {
        // Either item may be showing, depending on who made the grab, so both are removed.
        mGame->removeInlineHelpItem(HelpItemYouAreRabbit, false);
        mGame->removeInlineHelpItem(HelpItemOtherIsRabbit, false);
    }
}

// ---- Level parameters ----

TNL::Vector<std::string> RabbitGameType::getParameterMenuKeys() const
{
    TNL::Vector<std::string> keys = GameType::getParameterMenuKeys();
    const S32 winScore = findParameterKey(keys, "Win Score");
    if (winScore < 0) return keys;
    // The later position is filled first, so that winScore still holds for the second insert. With
    // "Game Time" at 2 and "Win Score" at 3, the rate goes in at 4 and the return time at 2, which
    // moves "Game Time" to 3.
    keys.insert(winScore + 1, "Point Earn Rate");
    keys.insert(std::max(winScore - 1, 0), "Flag Return Time");
    return keys;
}

std::optional<MenuItemDesc> RabbitGameType::getParameterMenuItem(const std::string &key) const
{
    if (key == "Flag Return Time")
        return counterDesc("Flag Return Timer:", mFlagReturnTime / 1000, 1, 1, MaxEditorParameter, "secs", "",
                           "Time it takes for an uncaptured flag to return home");
    if (key == "Point Earn Rate")
        return counterDesc("Point Earn Rate:", getPointEarnRate(), 1, 1, MaxEditorParameter, "points per minute", "",
                           "Rate player holding the flag accrues points");
    return GameType::getParameterMenuItem(key);
}

// Takes the units the menu shows: 30 seconds are stored as 30000 ms, and the rate goes through
// setPointEarnRate to become an interval.
bool RabbitGameType::saveParameterMenuItem(const MenuItemValue &item, const std::string &key)
{
    if (key == "Flag Return Time")
        mFlagReturnTime = item.intValue * 1000;
    else if (key == "Point Earn Rate")
        setPointEarnRate(item.intValue);
    else
        return GameType::saveParameterMenuItem(item, key);
    return true;
}

} // namespace Vyn
