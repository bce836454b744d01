// The game connection's remote procedure calls, in wire-table order, with
// the handlers that this layer runs itself. Calls whose effect lies with the
// game type, the ship, the level list or the file transfer leave their
// handlers to those layers.
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "core/Md5Wrapper.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameConnectionOwners.h"
#include "game/MessageFormat.h"
#include "game/PasswordDelays.h"
#include "game/objects/LoadoutTracker.h"
#include "game/objects/ShipFace.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlPlatform.h"

namespace Vyn
{

using TNL::ByteBuffer;
using TNL::Int;
using TNL::RangedU32;
using TNL::S8;
using TNL::SignedInt;
using TNL::StringPtr;
using TNL::U8;
using TNL::Vector;

namespace
{
// The position in the table is the colour number that the display calls carry over the wire (0 to
// 7), so both sides must agree on the order: 1 is red here, and swapping two entries would
// recolour every message sent with those numbers.
constexpr Color MessageColors[MessageColorCount] = {
    Colors::white, Colors::red,    Colors::green,        Colors::blue,
    Colors::cyan,  Colors::yellow, Color(0.6f, 1, 0.8f), Color(0.8f, 0, 0),
};

// What each role lets the player do, as the grant line names it.
const char *const GrantedPermissions[] = {"", "level change", "admin", "owner"};

// What a client shows when it lost a role, by the former role.
const char *const DemotionMessages[] = {
    "", "An admin has changed the level change password; you must enter the new password to change levels.",
    "An owner has changed the admin password; you must enter the new password to become an admin.", ""};
// A position in MessageColors rather than a Color, because forgetSavedPassword shows its line
// through showMessage, which takes the wire number.
constexpr U32 DemotionMessageColor = 1; // red
} // namespace

// A number past the end of the table gives white instead of a read outside it. The parameter is
// unsigned, so a negative value passed in becomes a huge one and ends up white too.
Color getMessageColor(U32 index)
{
    return index < MessageColorCount ? MessageColors[index] : Colors::white;
}

// Common end of the message calls: the colour number is turned into a colour, the text goes to the
// client game, then the sound is played at gain 1. On a connection without a client game nothing
// happens, so callers need no check of their own.
void GameConnection::showMessage(U32 color, U32 sound, const char *text)
{
    if (!mClientGame) return;
    mClientGame->displayMessage(getMessageColor(color), text);
    // The silent id suppresses only the sound; the text above has been shown by then.
    if (sound != SilentSoundId) mClientGame->playSoundEffect(sound, 1);
}

// ---- passwords ----

void GameConnection::submitPassword(const char *password)
{
    // Only the salted hash goes to the server. The plain text stays in mTypedPassword until a role
    // reply arrives, because which saved-password slot it belongs to is known only from the role
    // that the server grants.
    c2sSubmitPassword(md5.hashWithSalt(password).c_str());
    mTypedPassword = password;
    mRoleReplyReceived = false;
    // Marks the coming replies as answers to something the player typed. applyRoleReply and
    // s2cWrongPassword stay quiet on screen without it; submitSavedPasswords clears it for that
    // reason.
    mAwaitingRoleReply = true;
}

// Finds the role a password hash earns, trying owner, then admin, then level changer, so a
// password shared by two roles gives the higher one. A role the player holds already is passed
// over, and RoleNone means that nothing new was earned. An unset owner or admin password matches
// nothing; the level change password is compared whether or not it is set.
S32 GameConnection::findGrantedRole(const char *passwordHash) const
{
    const std::string &owner = mSettings->getOwnerPassword();
    if (!mClientInfo->isOwner() && !owner.empty() && md5.hashWithSalt(owner) == passwordHash)
        return RoleOwner;
    const std::string &admin = mSettings->getAdminPassword();
    if (!mClientInfo->isAdmin() && !admin.empty() && md5.hashWithSalt(admin) == passwordHash)
        return RoleAdmin;
    if (!mClientInfo->isLevelChanger() &&
        md5.hashWithSalt(mSettings->getLevelChangePassword()) == passwordHash)
        return RoleLevelChanger;
    return RoleNone;
}

// Server side of a successful password: logs it, raises the role, tells the client and then the
// game type. The role must be 1 to 3, since it indexes GrantedPermissions; c2sSubmitPassword calls
// this only after ruling out RoleNone.
void GameConnection::grantRole(S32 role)
{
    TNL::logTyped(TNL::ServerFilter, "User [%s] granted %s permissions",
                  TNL::escapeControlBytes(mClientInfo->getName().getString()).c_str(),
                  GrantedPermissions[role]);
    // A correct password wipes out earlier wrong tries on this connection, so only tries since the
    // last grant count towards the disconnect.
    mBadPasswordCount = 0;
    // Must be read before setRole changes the record. It keeps the level list from being sent
    // again: going from 0 to 2 sends it, going from 1 to 2 does not.
    const bool hadLevelList = mClientInfo->isLevelChanger();
    if (role >= RoleAdmin && !hadLevelList) sendLevelList();
    mClientInfo->setRole(role);
    s2cSetRole(U32(role), true);
    // s2rSendableFlags replaces the whole set of flags at the receiver, so this call leaves the
    // client with the level upload flag alone.
    if (role >= RoleAdmin && mSettings->getIniSettings().allowAdminMapUpload)
        s2rSendableFlags(SendableLevelUploads);
    // No look at hadLevelList is needed here: findGrantedRole returns this role only to a player
    // who was not yet a level changer.
    if (role == RoleLevelChanger) sendLevelList();
    // Comes after setRole, so the game type sees the new role in the record it is handed. Without
    // a running game type there is nobody to announce to, and the grant stands all the same.
    if (GameTypeFace *gameType = mServerGame ? mServerGame->getGame().getGameType() : nullptr)
        gameType->announceRoleChange(mClientInfo);
}

std::string GameConnection::remoteAddressText() const
{
    return getRemoteAddress().toString();
}

// Stores the hash of the typed password, not its text, in the slot of the granted role. Remote
// address and server name together form the key, the same pair that submitSavedPasswords and
// forgetSavedPassword use, so all three must build it alike.
void GameConnection::saveTypedPassword(S32 role)
{
    const std::string hash = md5.hashWithSalt(mTypedPassword);
    const std::string address = remoteAddressText();
    if (role == RoleOwner)
        mSettings->setSavedOwnerPassword(address, getServerName(), hash);
    else if (role == RoleAdmin)
        mSettings->setSavedAdminPassword(address, getServerName(), hash);
    else if (role == RoleLevelChanger)
        mSettings->setSavedLevelChangePassword(address, getServerName(), hash);
    // Once stored, the text has to go: applyRoleReply saves whatever is left here, so a later role
    // change that came from another source would file this old password under the wrong role.
    mTypedPassword.clear();
}

// Runs on the client when its role drops. The saved password for the former role is removed so
// that it is not submitted again on the next join, where it would count as a wrong try.
void GameConnection::forgetSavedPassword(S32 formerRole)
{
    const std::string address = remoteAddressText();
    if (formerRole == RoleOwner)
        mSettings->forgetOwnerPassword(address, getServerName());
    else if (formerRole == RoleAdmin)
        mSettings->forgetAdminPassword(address, getServerName());
    else if (formerRole == RoleLevelChanger)
        mSettings->forgetLevelChangePassword(address, getServerName());
    // Only level changers and admins get a line, as the table's texts for no role and for owner
    // are empty. The bounds also keep the index inside the table.
    if (formerRole >= RoleLevelChanger && formerRole <= RoleAdmin)
        showMessage(DemotionMessageColor, SilentSoundId, DemotionMessages[formerRole]);
}

// Applies a role that the server has set, which may be a grant or a demotion. Example: an admin
// (2) set to 0 saves nothing, loses the saved admin password, sees the red line and returns with
// role 0; a player at 0 set to 1 after typing a password has it saved for level changing and is
// shown the grant.
void GameConnection::applyRoleReply(S32 role, bool notify)
{
    // Taken before setRole overwrites it; the test for a demotion below needs the old value.
    const S32 former = mClientInfo->getRole();
    if (role != RoleNone && !mTypedPassword.empty()) saveTypedPassword(role);
    if (role < former) forgetSavedPassword(former);
    mClientInfo->setRole(role);
    if (role == RoleNone) return;

    mRoleReplyReceived = true;
    // The grant is shown only when the player typed a password and the server asked for notice, so
    // passwords submitted from the settings raise the role without a word.
    if (mAwaitingRoleReply && notify && mClientGame) mClientGame->showRoleGranted(role);
}

// Sends the saved passwords of this server for roles not yet held, so that a returning player
// regains them without typing. It needs the server's name for the lookup, which is why
// s2cSetServerName starts it.
void GameConnection::submitSavedPasswords()
{
    struct SavedRole
    {
        // Whether the player had the role before any of these submissions was sent.
        bool held;
        std::string saved;
    };
    // The roles held now decide all three: the replies come later.
    const std::string address = remoteAddressText();
    // Listed from the lowest role to the highest. c2sSubmitPassword is an ordered call, so the
    // server judges them in this order and each grant is a step up.
    const SavedRole roles[] = {
        {mClientInfo->isLevelChanger(), mSettings->getSavedLevelChangePassword(address, getServerName())},
        {mClientInfo->isAdmin(), mSettings->getSavedAdminPassword(address, getServerName())},
        {mClientInfo->isOwner(), mSettings->getSavedOwnerPassword(address, getServerName())},
    };
    for (const SavedRole &role : roles)
    {
        // On the server a submission that earns nothing is answered as a wrong password and
        // counted, so roles already held and slots with nothing saved must not be sent.
        if (role.held || role.saved.empty()) continue;
        c2sSubmitPassword(toPasswordHash(role.saved).c_str());
        // The player typed nothing, so neither a grant nor a refusal of these should appear on
        // screen.
        mAwaitingRoleReply = false;
    }
}

// ---- the calls ----

TNL_IMPLEMENT_RPC(GameConnection, s2rSetSuspendGame, (bool suspend), (suspend), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirAny, 0)
{
    // The call runs both ways with two meanings: from the server it states whether the game is
    // suspended, and from a client it is a request that the server may judge.
    if (isConnectionToServer())
    {
        if (mClientGame) mClientGame->setSuspended(suspend);
    }
    else if (isServerSide())
        handleSuspendRequest(suspend);
}

// The wait travels as a count of steps to fit one byte, so the longest that can be sent is 255 *
// SpawnDelayStepMs milliseconds; finer times are lost to the step size.
TNL_IMPLEMENT_RPC(GameConnection, s2cPlayerSpawnDelayed, (U8 waitSteps), (waitSteps),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirServerToClient, 0)
{
    if (!mClientInfo) return;
    mClientInfo->resetReturnToGameTimer(U32(waitSteps) * SpawnDelayStepMs);
    mClientInfo->setSpawnDelayed(true);
}

TNL_IMPLEMENT_RPC(GameConnection, s2cPlayerSpawnUndelayed, (), (), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirServerToClient, 0)
{
    if (!mClientInfo) return;
    // The flag and the delay value are reset together, before the client game is told, so that its
    // play screen finds the record already up to date.
    mClientInfo->setSpawnDelayed(false);
    mClientInfo->setSpawnDelayValue(NoSpawnDelayValue);
    if (mClientGame) mClientGame->spawnDelayEnded();
}

TNL_IMPLEMENT_RPC(GameConnection, c2sPlayerSpawnUndelayed, (), (), TNL::NetClassGroupGameMask,
                  UnorderedGuaranteed, DirClientToServer, 0)
{
    tryEndSpawnDelay();
}

TNL_IMPLEMENT_RPC(GameConnection, c2sPlayerRequestSpawnDelayed, (bool incursPenalty), (incursPenalty),
                  TNL::NetClassGroupGameMask, UnorderedGuaranteed, DirClientToServer, 0)
{
    if (isServerSide()) handleSpawnDelayRequest(incursPenalty);
}

TNL_IMPLEMENT_RPC(GameConnection, c2sEngineerDeployObject, (RangedU32<0, 4> type), (type),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirClientToServer, 0)
{
    // The result is not needed here, because engineerDeployObject itself sends the player the
    // answer and messages, also when nothing was built.
    if (isServerSide()) mServerGame->engineerDeployObject(mClientInfo, S32(type.value));
}

TNL_IMPLEMENT_RPC(GameConnection, c2sEngineerInterrupted, (RangedU32<0, 4> type), (type),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirClientToServer, 0)
{
    if (isServerSide()) mClientInfo->engineerInterrupted(S32(type.value));
}

TNL_IMPLEMENT_RPC(GameConnection, s2cEngineerResponseEvent, (RangedU32<0, 4> type), (type),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirServerToClient, 0)
{
    if (mClientGame) mClientGame->engineerResponse(type);
}

TNL_IMPLEMENT_RPC(GameConnection, s2cDisableWeaponsAndModules, (bool disabled), (disabled),
                  TNL::NetClassGroupGameMask, UnorderedGuaranteed, DirServerToClient, 0)
{
    if (!mClientGame) return;
    ClientInfo *own = mClientGame->getLocalClientInfo();
    // The game's player list can hold its own record under the local player's name. That one is
    // preferred, and the client's own record serves only while the list has no such name.
    ClientInfo *record = mClientGame->getGame().findClientInfo(own->getName());
    (record ? record : own)->setShipSystemsDisabled(disabled);
}

// Server side of a password try, typed or saved. The host's waiting time is checked first, then
// the hash is matched to a role; a match ends in grantRole, and anything else is answered with
// s2cWrongPassword and counted. The ordered delivery keeps several submissions in a row in their
// sending order.
TNL_IMPLEMENT_RPC(GameConnection, c2sSubmitPassword, (StringPtr passwordHash), (passwordHash),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirClientToServer, 0)
{
    if (!mClientInfo || !mSettings) return;

    // A host that guessed wrong too often waits, whatever connection it comes by.
    PasswordDelays *delays = passwordDelays(true);
    // Read once, so that the check and the record of a wrong try refer to the same moment.
    const U32 now = TNL::getRealMilliseconds();
    // Without a delays object every try is checked. While a host has to wait, the hash is not
    // compared at all, so even the right password is answered as wrong.
    const bool checked = !delays || delays->mayTry(getRemoteAddress(), now);
    const S32 role = checked ? findGrantedRole(passwordHash.getString()) : S32(RoleNone);
    if (role != RoleNone)
    {
        grantRole(role);
        return;
    }

    s2cWrongPassword();
    // A wrong try is logged when there are no delays to keep it, and is otherwise handed to them.
    // A try refused for coming too early is not passed on as another wrong one, since its hash was
    // never looked at.
    if (!delays)
        PasswordDelays::logWrongPassword(getRemoteAddress(), mClientInfo->getName().getString());
    else if (checked)
        delays->wrong(getRemoteAddress(), mClientInfo->getName().getString(), now);
    // Counts per connection and includes the tries refused unchecked. The comparison follows the
    // increment, so with a limit of n the connection survives n failures in a row and is closed on
    // failure n + 1.
    if (++mBadPasswordCount > TooManyWrongPasswords)
        disconnect(ReasonTooManyWrongPasswords, "Too many wrong password");
}

TNL_IMPLEMENT_RPC(GameConnection, c2sSetAuthenticated, (), (), TNL::NetClassGroupGameMask,
                  UnorderedGuaranteed, DirClientToServer, 0)
{
    if (!mClientInfo) return;
    // The client's call is only a claim. It marks the record as needing a check and asks for the
    // verification, and sets no authenticated state by itself.
    mClientInfo->setNeedToCheckAuthenticationWithMaster(true);
    requestAuthenticationVerification();
}

TNL_IMPLEMENT_RPC(GameConnection, s2cSetAuthenticated,
                  (StringTableEntry name, bool verified, Int<32> badges, U16 gamesPlayed),
                  (name, verified, badges, gamesPlayed), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                  DirServerToClient, 0)
{
    if (!mClientGame) return;
    // Players are identified by name across the wire; a name without a record here is skipped.
    if (ClientInfo *clientInfo = mClientGame->getGame().findClientInfo(name))
        clientInfo->setAuthenticated(verified, badges, gamesPlayed);
}

TNL_IMPLEMENT_RPC(GameConnection, c2sSetParam, (StringPtr value, RangedU32<0, 9> kind), (value, kind),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirClientToServer, 0)
{
    if (isServerSide()) handleSetParam(value.getString(), kind);
}

TNL_IMPLEMENT_RPC(GameConnection, s2cSetRole, (RangedU32<0, 4> role, bool notify), (role, notify),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirServerToClient, 0)
{
    // A reply that repeats the current role is dropped whole: nothing is saved or forgotten and no
    // grant is shown. Past this point applyRoleReply can rely on a real change and on having both
    // a record and settings.
    if (!mClientInfo || !mSettings || S32(role.value) == mClientInfo->getRole()) return;
    applyRoleReply(S32(role.value), notify);
}

TNL_IMPLEMENT_RPC(GameConnection, s2cWrongPassword, (), (), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                  DirServerToClient, 0)
{
    // Refusals of passwords taken from the settings are not shown, since submitSavedPasswords has
    // cleared the flag.
    if (mAwaitingRoleReply && mClientGame) mClientGame->showWrongPassword();
}

TNL_IMPLEMENT_RPC(GameConnection, s2cSetServerName, (StringTableEntry name), (name),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirServerToClient, 0)
{
    // Stored before the submission below, because the saved passwords are looked up by address
    // together with the server's name.
    mServerNameEntry = name;
    if (mClientInfo && mSettings) submitSavedPasswords();
}

TNL_IMPLEMENT_RPC(GameConnection, c2sRequestCommanderMap, (), (), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirClientToServer, 0)
{
    mCommanderMapActive = true;
}

TNL_IMPLEMENT_RPC(GameConnection, c2sReleaseCommanderMap, (), (), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirClientToServer, 0)
{
    mCommanderMapActive = false;
}

TNL_IMPLEMENT_RPC(GameConnection, c2sDeploySpybug, (), (), TNL::NetClassGroupGameMask, UnorderedGuaranteed,
                  DirClientToServer, 0)
{
    if (!mClientInfo) return;
    // The ship comes from the server's own record of the player, not from the call, so a client
    // can act only for itself; with no ship to act on, the request is dropped.
    if (ShipFace *ship = getShipFace(mClientInfo->getShip<VtObject>())) ship->deploySpybug();
}

TNL_IMPLEMENT_RPC(GameConnection, s2cCreditEnergy, (SignedInt<18> amount), (amount),
                  TNL::NetClassGroupGameMask, UnorderedGuaranteed, DirServerToClient, 0)
{
    // Applies to whatever ship the client controls when the call arrives, and is lost if it
    // controls none. The amount is a signed 18-bit number, so its size must stay within 131071.
    if (ShipFace *ship = getShipFace(getControlObject())) ship->creditEnergy(amount);
}

TNL_IMPLEMENT_RPC(GameConnection, s2cSetFastRechargeTime, (U32 ms), (ms), TNL::NetClassGroupGameMask,
                  UnorderedGuaranteed, DirServerToClient, 0)
{
    if (ShipFace *ship = getShipFace(getControlObject())) ship->setFastRechargeTime(ms);
}

TNL_IMPLEMENT_RPC(GameConnection, c2sRequestLoadout, (Vector<U8> bytes), (bytes), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirClientToServer, 0)
{
    // Bytes of any length or value give at worst the reset loadout, which
    // is not valid and is not taken.
    if (!mClientInfo) return;
    mClientInfo->requestLoadout(LoadoutTracker(bytes));
}

TNL_IMPLEMENT_RPC(GameConnection, s2cDisplayMessageESI,
                  (RangedU32<0, 7> color, RangedU32<0, 52> sound, StringTableEntry formatString,
                   Vector<StringTableEntry> e, Vector<StringPtr> s, Vector<S32> i),
                  (color, sound, formatString, e, s, i), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                  DirServerToClient, 0)
{
    // The format is a string table entry, which TNL sends in full only once per connection, so the
    // changing parts travel separately and are filled in here. The expanded text is a temporary
    // that lives until showMessage returns; a display that keeps it must copy it.
    showMessage(color, sound, expandMessageESI(formatString.getString(), e, s, i).c_str());
}

TNL_IMPLEMENT_RPC(GameConnection, s2cDisplayMessageE,
                  (RangedU32<0, 7> color, RangedU32<0, 52> sound, StringTableEntry formatString,
                   Vector<StringTableEntry> e),
                  (color, sound, formatString, e), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                  DirServerToClient, 0)
{
    showMessage(color, sound, expandMessageE(formatString.getString(), e).c_str());
}

TNL_IMPLEMENT_RPC(GameConnection, s2cTouchdownScored,
                  (RangedU32<0, 52> sound, S32 team, StringTableEntry formatString,
                   Vector<StringTableEntry> e, Point scorePos),
                  (sound, team, formatString, e, scorePos), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                  DirServerToClient, 0)
{
    if (!mClientGame) return;
    // An empty format leaves out the sound as well as the text, since both go through showMessage;
    // the score and the effect below still follow.
    if (formatString.getString()[0])
        showMessage(SuccessMessageColor, sound, expandMessageE(formatString.getString(), e).c_str());

    Game &game = mClientGame->getGame();
    GameTypeFace *gameType = game.getGameType();
    // Without a game type there is no score to change and no team colour to ask for, but the
    // message has been shown by now.
    if (!gameType) return;
    gameType->onTouchdown(team);
    // The floating text is decoration: where no client hooks are set, the touchdown has still been
    // counted above.
    if (ClientGameHooks *hooks = game.getClientHooks())
        hooks->emitTextEffect(TouchdownText, game.getTeamColor(team), scorePos);
}

TNL_IMPLEMENT_RPC(GameConnection, s2cDisplayMessage,
                  (RangedU32<0, 7> color, RangedU32<0, 52> sound, StringTableEntry formatString),
                  (color, sound, formatString), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                  DirServerToClient, 0)
{
    showMessage(color, sound, formatString.getString());
}

// Success and error lines are plain text: a "%" in them is shown as it is.
TNL_IMPLEMENT_RPC(GameConnection, s2cDisplaySuccessMessage, (StringTableEntry formatString), (formatString),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirServerToClient, 0)
{
    if (mClientGame) mClientGame->showSuccessLine(formatString.getString());
}

TNL_IMPLEMENT_RPC(GameConnection, s2cDisplayErrorMessage, (StringTableEntry formatString), (formatString),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirServerToClient, 0)
{
    if (mClientGame) mClientGame->showErrorLine(formatString.getString());
}

TNL_IMPLEMENT_RPC(GameConnection, s2cDisplayMessageBox,
                  (StringTableEntry title, StringTableEntry instruction, Vector<StringTableEntry> lines),
                  (title, instruction, lines), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                  DirServerToClient, 0)
{
    if (mClientGame) mClientGame->showMessageBox(title.getString(), instruction.getString(), lines);
}

TNL_IMPLEMENT_RPC(GameConnection, s2cAddLevel, (StringTableEntry name, RangedU32<0, 10> type), (name, type),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirServerToClient, 0)
{
    // One value of type is reserved as a command to empty the list, and the name sent with it is
    // ignored. A server can thus resend its whole list as a clear followed by the entries, which
    // ordered delivery keeps in sequence.
    if (type.value == ClearLevelListType)
        mLevelList.clear();
    else if (mLevelList.size() < MaxServerLevelListEntries)
        mLevelList.push_back(ServerLevelEntry{name, S32(type.value)});
}

// Removes by position, so the client's list must run parallel to the server's; ordered delivery
// together with s2cAddLevel keeps it so. With five entries, 4 removes the last, 5 is ignored and
// any negative index empties the list.
TNL_IMPLEMENT_RPC(GameConnection, s2cRemoveLevel, (S32 index), (index), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirServerToClient, 0)
{
    if (index < 0)
        mLevelList.clear();
    else if (index < mLevelList.size())
        mLevelList.erase(index);
}

TNL_IMPLEMENT_RPC(GameConnection, c2sRequestLevelChange, (S32 index, bool isRelative), (index, isRelative),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirClientToServer, 0)
{
    if (isServerSide()) handleLevelChangeRequest(index, isRelative);
}

TNL_IMPLEMENT_RPC(GameConnection, c2sShowNextLevel, (), (), TNL::NetClassGroupGameMask, UnorderedGuaranteed,
                  DirClientToServer, 0)
{
    if (isServerSide()) handleShowNextLevel();
}

TNL_IMPLEMENT_RPC(GameConnection, c2sRequestShutdown, (U16 seconds, StringPtr reason), (seconds, reason),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirClientToServer, 0)
{
    if (isServerSide()) handleShutdownRequest(seconds, reason.getString());
}

TNL_IMPLEMENT_RPC(GameConnection, c2sRequestCancelShutdown, (), (), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirClientToServer, 0)
{
    if (isServerSide()) handleCancelShutdown();
}

TNL_IMPLEMENT_RPC(GameConnection, s2cInitiateShutdown,
                  (U16 seconds, StringTableEntry name, StringPtr reason, bool originator),
                  (seconds, name, reason, originator), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                  DirServerToClient, 0)
{
    if (mClientGame) mClientGame->shutdownAnnounced(seconds, name.getString(), reason.getString(), originator);
}

TNL_IMPLEMENT_RPC(GameConnection, s2cCancelShutdown, (), (), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                  DirServerToClient, 0)
{
    if (mClientGame) mClientGame->shutdownCancelled();
}

TNL_IMPLEMENT_RPC(GameConnection, s2cSetIsBusy, (StringTableEntry name, bool busy), (name, busy),
                  TNL::NetClassGroupGameMask, UnorderedGuaranteed, DirServerToClient, 0)
{
    if (!mClientGame) return;
    if (ClientInfo *clientInfo = mClientGame->getGame().findClientInfo(name)) clientInfo->setIsBusy(busy);
}

TNL_IMPLEMENT_RPC(GameConnection, c2sSetIsBusy, (bool busy), (busy), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirClientToServer, 0)
{
    if (isServerSide()) handleSetBusy(busy);
}

// Accepted and ignored.
TNL_IMPLEMENT_RPC(GameConnection, c2sSetServerAlertVolume, (S8 volume), (volume), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirClientToServer, 0)
{
}

TNL_IMPLEMENT_RPC(GameConnection, c2sRenameClient, (StringTableEntry newName), (newName),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirClientToServer, 0)
{
    if (isServerSide()) handleRename(newName);
}

TNL_IMPLEMENT_RPC(GameConnection, c2sRequestCurrentLevel, (), (), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirClientToServer, 0)
{
    if (isServerSide()) sendCurrentLevel();
}

TNL_IMPLEMENT_RPC(GameConnection, s2rSendableFlags, (U8 flags), (flags), TNL::NetClassGroupGameMask,
                  UnorderedGuaranteed, DirAny, 0)
{
    // Overwrites instead of adding, so each call must carry the full set of flags; a flag left out
    // is withdrawn.
    mPeerSendableFlags = flags;
}

TNL_IMPLEMENT_RPC(GameConnection, s2rSendDataParts, (U8 partKind, RefPtr<ByteBuffer> data), (partKind, data),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirAny, 0)
{
    receiveDataPart(partKind, data);
}

TNL_IMPLEMENT_RPC(GameConnection, s2rTransferFileSize, (U32 size), (size), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirAny, 0)
{
    // Only noted here. This call and s2rSendDataParts are both ordered, so a size sent ahead of
    // the data is known before the first part arrives.
    mExpectedTransferSize = size;
}

TNL_IMPLEMENT_RPC(GameConnection, s2rVoiceChatEnable, (bool enabled), (enabled), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirAny, 0)
{
    // The peer's own choice about what it wants to receive, so each side sets the flag that the
    // other one keeps.
    mVoiceToPeerEnabled = enabled;
}

} // namespace Vyn
