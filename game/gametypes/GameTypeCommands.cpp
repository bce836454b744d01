// The players' requests to the game type beyond chat and teams: the game
// time, kicking, banning by player or address, renaming, the script cache,
// free-form server commands (votes, the settings reload), and the requests
// about the sender's own ship and an item's state. Each handler finds its
// sender by the connection the event came on and checks the sender's role
// before it acts.
#include "game/gametypes/GameType.h"
#include "game/gametypes/GameTypeEvent.h"

#include "config/BanList.h"
#include "config/GameSettings.h"
#include "config/ListSections.h"
#include "config/MainIniFile.h"
#include "core/GridDatabase.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/objects/MountableItem.h"
#include "game/objects/MoveItem.h"
#include "game/ship/Ship.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <limits>
#include <strings.h>

namespace Vyn
{

namespace
{
constexpr U32 MessageColorWhite = 0;
constexpr U32 MessageColorCyan = 4;
constexpr U32 SoundMenuBeep = 46;
constexpr U32 NoSoundAtAll = 0;
// The cache holds ItemCacheSize entries; an id is looked for at its low
// byte in each of the ItemCacheSize / ItemCacheStride blocks.
constexpr S32 ItemCacheSize = 1024;
// Must stay a power of two, because the slot is found by masking with ItemCacheStride - 1. With
// these sizes there are 1024 / 256 = 4 blocks to look in.
constexpr S32 ItemCacheStride = 256;

void replyRed(GameConnection *connection, const char *text)
{
    connection->s2cDisplayMessage(GameType::MessageColorRed, GameType::NoSound, StringTableEntry(text));
}

// The ban list goes into its INI section and the file is written.
void saveBanList(GameSettings &settings)
{
    // The section is written from the list in memory. Both ways of banning call this right after
    // they add an entry, so the file keeps up with the list.
    writeServerBanList(settings.getMainIni(), settings.getBanList().getBanLines(), BanList::getDelimiter(),
                       BanList::getWildcard());
    settings.getMainIni().writeFile();
}

// Zero asks for the default duration. Larger requests are capped before the cast: 3000000000
// becomes 2147483647 and not a negative number of minutes.
S32 banMinutes(U32 requested)
{
    if (requested == 0) return BanList::getDefaultBanDuration();
    return S32(std::min<U32>(requested, U32(std::numeric_limits<S32>::max())));
}

// The sender of the event being received when it is an administrator.
ClientInfo *adminRecord(GameConnection *connection)
{
    // A missing connection, a missing record and a lack of rights all give null, so the handlers
    // that use this ignore such a request without a reply.
    ClientInfo *client = connection ? connection->getClientInfo() : nullptr;
    return client && client->isAdmin() ? client : nullptr;
}

// The sender's ship, or null when it controls none.
Ship *senderShip(GameConnection *connection)
{
    // The cast also gives null when the connection controls something other than a ship, so the
    // callers need just one test.
    return connection ? dynamic_cast<Ship *>(connection->getControlObject()) : nullptr;
}
} // namespace

// ---- Game time ----

void GameType::processTimeChange(ClientInfo *sender, U32 ms, bool unlimited, bool allowedWhenUnlimited, bool add)
{
    // The only role check on this path, since c2sSetTime and c2sAddTime pass on any sender who has
    // a record. After the game is over the time can no longer be changed.
    if (!sender->isLevelChanger() || mGameOver) return;
    // A vote is tried only for a sender who is not an administrator, on a server without a level
    // change password, with more than one player present. A lone player thus changes the time
    // directly.
    const bool vote = !sender->isAdmin() && mGame->getSettings()->getLevelChangePassword().empty() &&
                      mGame->getPlayerCount() > 1;
    // When voteStart returns true the request ends here, with nothing changed yet. When it returns
    // false the change is made at once.
    if (vote && mGame->voteStart(sender, add ? Game::VoteAddTime : Game::VoteSetTime, S32(ms))) return;

    if (unlimited)
        setTimeRemaining(MaxGameTimeMs, true);
    else if (isTimeUnlimited() && !allowedWhenUnlimited)
        return; // no time can be added to a game without a limit
    else
    {
        // In 64 bits: a huge request must not wrap round to a short game.
        const TNL::U64 total = TNL::U64(ms) + (add ? getRemainingGameTimeInMs() : 0);
        // Adding 300000 ms to 600000 ms left gives 900000. Adding 4294967295 would wrap to 599999
        // in 32 bits; in 64 bits the sum stays large and is cut to MaxGameTimeMs.
        setTimeRemaining(U32(std::min<TNL::U64>(total, MaxGameTimeMs)), false);
    }

    // Sent after the new time is set, because the clients need the end time that results from it.
    sendEndTime();
    static const StringTableEntry changed("%e0 has changed the game time");
    TNL::Vector<StringTableEntry> args;
    args.push_back(sender->getName());
    broadcastMessage(MessageColorLightGreen, NoSound, changed, args);
}

// A time of 0 asks for a game without a limit. Any other value is allowed even when the game has
// no limit now, so this is the way back to a timed one.
GAMETYPE_EVENT(c2sSetTime, (U32 time), (time), OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = senderRecord(senderConnection())) processTimeChange(sender, time, time == 0, true, false);
}

// Added time is refused for a game without a limit, because there is no end to move. Here 0 has no
// special meaning and just adds nothing.
GAMETYPE_EVENT(c2sAddTime, (U32 time), (time), OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = senderRecord(senderConnection())) processTimeChange(sender, time, false, false, true);
}

// ---- Kicking and banning ----

void GameType::kickPlayer(ClientInfo *sender, const StringTableEntry &name)
{
    // An unknown name ends the request without a reply.
    ClientInfo *target = mGame->findClientInfo(name);
    if (!target) return;
    GameConnection *connection = target->getConnection();
    if (!target->isRobot() && connection)
    {
        // An owner cannot be kicked by anybody, and an administrator only by an owner. It follows
        // that administrators cannot kick themselves either, so sender is still there for the
        // broadcast at the end.
        if ((!sender->isOwner() && target->isAdmin()) || target->isOwner())
        {
            sender->getConnection()->s2cDisplayErrorMessage("Can't kick an administrator!");
            return;
        }
        if (connection->getConnectionState() == TNL::NetConnection::Connected)
        {
            BanList &banList = mGame->getSettings()->getBanList();
            // Goes on the kick list before the disconnect, while the connection can still be asked
            // for its address.
            banList.addToKickList(connection->getRemoteAddress());
            const TNL::ConnectionParameters &params = connection->getConnectionParameters();
            // An arranged connection may know the player by another address as well. Its first
            // possible address is listed too, so that coming back by that one is covered.
            if (params.isArranged && params.possibleAddresses.size() > 0)
                banList.addToKickList(params.possibleAddresses[0]);
        }
        // The record may go with the connection, so target must not be used below this point; the
        // rest works with name alone.
        connection->disconnect(ReasonKicked, "");
    }
    mGame->deleteBotByName(name);

    static const StringTableEntry kicked("%e0 was kicked from the game by %e1.");
    TNL::Vector<StringTableEntry> args;
    // The order matters: the format names the kicked player as %e0 and the one who kicked as %e1.
    args.push_back(name);
    args.push_back(sender->getName());
    broadcastMessage(MessageColorCyan, SoundMenuBeep, kicked, args);
}

GAMETYPE_EVENT(c2sKickPlayer, (StringTableEntry playerName), (playerName), OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = adminRecord(senderConnection())) kickPlayer(sender, playerName);
}

void GameType::banPlayer(ClientInfo *sender, const StringTableEntry &name, U32 minutes)
{
    ClientInfo *target = mGame->findClientInfo(name);
    // Unknown names, robots and administrators are passed over without a reply, except that an
    // owner may ban an administrator.
    if (!target || target->isRobot() || (target->isAdmin() && !sender->isOwner())) return;
    GameConnection *connection = target->getConnection();
    if (!connection) return;

    const S32 duration = banMinutes(minutes);
    GameSettings &settings = *mGame->getSettings();
    const TNL::Address address = connection->getRemoteAddress();
    settings.getBanList().addToBanList(address, duration, !target->isAuthenticated());
    TNL::logTyped(TNL::ServerFilter, "%s was banned for %d minutes", address.toString(), duration);
    // Written before the player is disconnected, so the ban is on file by the time they could try
    // to return.
    saveBanList(settings);

    // The reply first: an owner may ban themselves, and then the sender's
    // record goes with the connection.
    replyRed(sender->getConnection(), "Player was banned");
    connection->disconnect(ReasonBanned, "");
}

GAMETYPE_EVENT(c2sBanPlayer, (StringTableEntry playerName, U32 durationMinutes),
               (playerName, durationMinutes), OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = adminRecord(senderConnection())) banPlayer(sender, playerName, durationMinutes);
}

// Works on an address alone, so it can also ban somebody who has already left. It runs in three
// steps: check the text and the sender, disconnect those who match, then record the ban.
void GameType::banAddress(ClientInfo *sender, const char *addressText, U32 minutes)
{
    GameConnection *own = sender->getConnection();
    TNL::Address address;
    // Text that gives no address stops here, before anybody is disconnected or the list is
    // touched.
    if (!address.setWithoutLookup(addressText))
    {
        own->s2cDisplayErrorMessage(InvalidBanAddressMessage);
        return;
    }

    // The sender's own address is looked for first: a refused ban must
    // leave everybody connected.
    TNL::Vector<GameConnection *> matches;
    // Matches are only collected in this loop. Disconnecting can take a client out of the very
    // list being walked, so that waits until the walk is done.
    for (const RefPtr<ClientInfo> &client : mGame->getClientInfos())
    {
        GameConnection *connection = client->getConnection();
        // Several players can share one host, and each of them is taken. This includes the
        // sender's own connection, which the next test turns into a refusal of the whole ban.
        if (!connection || !connection->getRemoteAddress().sameHostAs(address)) continue;
        if (connection == own)
        {
            replyRed(own, "Can't ban yourself");
            return;
        }
        matches.push_back(connection);
    }
    for (GameConnection *connection : matches)
        connection->disconnect(ReasonBanned, "");

    const S32 duration = banMinutes(minutes);
    GameSettings &settings = *mGame->getSettings();
    settings.getBanList().addToBanList(address, duration, true);
    TNL::logTyped(TNL::ServerFilter, "%s - banned for %d minutes", address.toString(), duration);
    saveBanList(settings);
    // The ban is recorded whether or not anybody matched; only the reply tells the two cases
    // apart.
    replyRed(own, matches.empty() ? "Client has been banned but is no longer connected"
                                  : "Client was banned and kicked");
}

GAMETYPE_EVENT(c2sBanIp, (StringTableEntry ipAddress, U32 durationMinutes), (ipAddress, durationMinutes),
               OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = adminRecord(senderConnection())) banAddress(sender, ipAddress.getString(), durationMinutes);
}

// ---- Renaming and the script cache ----

void GameType::renamePlayer(ClientInfo *sender, const StringTableEntry &name, const StringTableEntry &newName)
{
    ClientInfo *target = mGame->findClientInfo(name);
    // Players with an authenticated name keep it; the request is dropped without a reply.
    if (!target || target->isAuthenticated()) return;

    // Blanked while the unique form is made, so it cannot clash with itself.
    const StringTableEntry oldName = target->getName();
    // Without this, giving a player called Bob the name Bob would find the name taken, by that
    // same player, and come out altered.
    target->setName(StringTableEntry(""));
    const StringTableEntry unique(mGame->makeUniqueName(newName.getString()).c_str());
    // Put back before updateClientChangedName, which sends the current name as the old one. With
    // the blank still in place the clients could not find the record to rename.
    target->setName(oldName);

    target->setAuthenticated(false, 0, 0);
    updateClientChangedName(target, unique);
    replyRed(sender->getConnection(), "Player has been renamed");
}

GAMETYPE_EVENT(c2sRenamePlayer, (StringTableEntry playerName, StringTableEntry newName),
               (playerName, newName), OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = adminRecord(senderConnection())) renamePlayer(sender, playerName, newName);
}

GAMETYPE_EVENT(c2sClearScriptCache, (), (), OrderedGuaranteed, C2S, 0)
{
    ClientInfo *sender = adminRecord(senderConnection());
    if (!sender) return;
    mGame->clearScriptCache();
    replyRed(sender->getConnection(), "Script cache cleared; scripts will be reloaded on next use");
}

// ---- Server commands ----

void GameType::reloadSettings(ClientInfo *sender)
{
    // Checks the role itself, because processServerCommand lets every player's commands through.
    GameConnection *connection = sender->getConnection();
    if (!sender->isAdmin())
    {
        connection->s2cDisplayErrorMessage("!!! Need admin");
        return;
    }
    GameSettings &settings = *mGame->getSettings();
    // Taken before the load, which fills this same settings object. Read afterwards, the old and
    // the new value would be equal and the change would go unnoticed.
    const bool voiceWas = settings.getIniSettings().enableServerVoiceChat;
    loadSettingsFromIni(settings.getMainIni(), settings);
    const bool voice = settings.getIniSettings().enableServerVoiceChat;
    // Clients are told only if the switch really moved. When voice comes on, a player whose
    // connection has voice switched off is still sent false.
    if (voice != voiceWas)
        for (const RefPtr<ClientInfo> &client : mGame->getClientInfos())
            if (GameConnection *human = client->getConnection(); human && !client->isRobot())
                human->s2rVoiceChatEnable(voice && human->isVoiceToPeerEnabled());
    connection->s2cDisplayMessage(MessageColorWhite, NoSoundAtAll, StringTableEntry("Configuration settings loaded"));
}

// Upper and lower case are the same here, so YES votes like yes. Votes are open to any sender with
// a record, and an unknown command is answered with an error to that sender alone.
void GameType::processServerCommand(ClientInfo *sender, const char *command, const TNL::Vector<StringPtr> &args)
{
    if (strcasecmp(command, "yes") == 0)
        mGame->castVote(sender, true);
    else if (strcasecmp(command, "no") == 0)
        mGame->castVote(sender, false);
    else if (strcasecmp(command, "loadini") == 0 || strcasecmp(command, "loadsetting") == 0)
        reloadSettings(sender);
    else
        sender->getConnection()->s2cDisplayErrorMessage("!!! Invalid Command");
}

GAMETYPE_EVENT(c2sSendCommand, (StringTableEntry command, TNL::Vector<StringPtr> args), (command, args),
               OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = senderRecord(senderConnection())) processServerCommand(sender, command.getString(), args);
}

// ---- The sender's ship ----

GAMETYPE_EVENT(c2sChooseNextWeapon, (), (), OrderedGuaranteed, C2S, 0)
{
    // Without a ship under the sender's control the request is dropped, as in the other handlers
    // of this group.
    if (Ship *ship = senderShip(senderConnection())) ship->selectNextWeapon();
}

GAMETYPE_EVENT(c2sChoosePrevWeapon, (), (), OrderedGuaranteed, C2S, 0)
{
    if (Ship *ship = senderShip(senderConnection())) ship->selectPrevWeapon();
}

GAMETYPE_EVENT(c2sSelectWeapon, (RangedU32<0, MaxWeaponIndex> index), (index), OrderedGuaranteed, C2S, 0)
{
    if (Ship *ship = senderShip(senderConnection())) ship->selectWeapon(S32(index.value));
}

GAMETYPE_EVENT(c2sDropItem, (), (), OrderedGuaranteed, C2S, 0)
{
    Ship *ship = senderShip(senderConnection());
    if (!ship) return;
    // Goes backwards because a dismount shortens the list. The second test covers a dismount that
    // removes more than one item: if three items drop to one after i = 2, then i = 1 is past the
    // end and skipped, and i = 0 is still handled.
    for (S32 i = ship->getMountedItemCount() - 1; i >= 0; i--)
        if (i < ship->getMountedItemCount())
            if (MountableItem *item = ship->getMountedItem(i)) item->dismount(DismountNormal);
}

// ---- Item status ----

bool GameType::resendItemStatus(U16 itemId)
{
    // The cache gets its size at the first request, so a game in which nobody asks never allocates
    // it.
    if (mItemCache.size() == 0) mItemCache.resize(ItemCacheSize);
    // Id 4660 has the low byte 52, so entries 52, 308, 564 and 820 are looked at. Different ids
    // share these entries, which is why the id itself is compared as well.
    const S32 slot = itemId & (ItemCacheStride - 1);
    for (S32 entry = slot; entry < ItemCacheSize; entry += ItemCacheStride)
        if (MoveItem *item = mItemCache[entry]; item && item->getItemId() == itemId)
        {
            item->markPositionDirty();
            return true;
        }

    for (DatabaseObject *object : *mGame->getGameObjDatabase()->getObjectList())
    {
        auto *item = dynamic_cast<MoveItem *>(object);
        if (!item || item->getItemId() != itemId) continue;
        item->markPositionDirty();
        // An item already in the slot is not replaced. Ids 52 and 308 both lead to slot 52, and
        // whichever was found first stays there.
        if (!mItemCache[slot]) mItemCache[slot] = item;
        return true;
    }
    return false;
}

// Each request stands alone, so the order of arrival does not matter and none has to wait for an
// earlier one.
GAMETYPE_EVENT(c2sResendItemStatus, (U16 itemId), (itemId), UnorderedGuaranteed, C2S, 0)
{
    GameConnection *connection = senderConnection();
    // The connection is asked first, so a request it refuses never costs a walk over the level's
    // objects.
    if (connection && connection->takeItemStatusRequest()) resendItemStatus(itemId);
}

} // namespace Vyn
