// What players say to each other: chat to everybody, to a team or to one
// player through the sender's flood check, the administrators' announcements
// and mute, the voice relay to team mates, and the messages the rules send
// every player. The server routes, without the control bytes of the text;
// each client's ghost hands what arrives to its client game. Voice travels as
// it came: the server never decodes it.
#include "game/gametypes/GameType.h"
#include "game/ScriptEvents.h"
#include "game/gametypes/GameTypeEvent.h"

#include "config/GameSettings.h"
#include "core/StringUtils.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"

namespace Vyn
{

using TNL::ByteBuffer;
using TNL::NetEvent;

namespace
{
inline constexpr const char *PlayerNotFoundText = "!!! Player not found";
inline constexpr const char *PlayerMutedText = "Player is muted";
inline constexpr const char *PlayerUnmutedText = "Player is unmuted";
constexpr U32 MuteReplyColor = 1; // red

// What players get of a player's or a script's line.
StringPtr relayedText(const StringPtr &message)
{
    // The caller's message is left as it was and a stripped copy is returned. sendChat relies on
    // this: players get the copy, while the scripts get the text as the sender typed it.
    return StringPtr(dropControlBytes(message.getString()).c_str());
}

// Calls reach(connection) for every human player's connection, in list order.
template <class Reach> void forEachHumanConnection(const Game &game, const Reach &reach)
{
    // Two tests decide who is reached: the record must have a connection, and it must not belong
    // to a robot. reach therefore never gets a null pointer and needs no check of its own.
    for (const RefPtr<ClientInfo> &client : game.getClientInfos())
        if (GameConnection *connection = client->getConnection(); connection && !client->isRobot())
            reach(connection);
}
} // namespace

// ---- Server: routing ----

void GameType::sendChat(const StringTableEntry &senderName, ClientInfo *sender, const StringPtr &message,
                        bool global, S32 team)
{
    // The event is built once and the same object is posted to each listener. The RefPtr keeps it
    // alive through the loop and releases it afterwards, also when nobody was there to take it.
    const StringPtr relayed = relayedText(message);
    RefPtr<NetEvent> event = s2cDisplayChatMessage_newEvent(global, senderName, relayed);
    for (const RefPtr<ClientInfo> &client : mGame->getClientInfos())
    {
        GameConnection *connection = client->getConnection();
        // With global set, the team argument plays no part. Without it, a line sent with team 1
        // reaches just the connections whose client has team index 1. The sender is not left out,
        // so players see their own line when it comes back from the server.
        if (connection && (global || client->getTeamIndex() == team)) connection->postEvent(event);
    }
    // Scripts hear what humans say; robots and level scripts speak for
    // themselves.
    if (sender && !sender->isRobot())
        mGame->raiseScriptEvent(
            [&](ScriptEventSink &sink) { sink.fireMsgEvent(message.getString(), sender, global); });
}

// An unknown name, or a record without a connection, ends the call silently. Unlike c2sSendChatPM,
// this neither asks checkMessage nor sends a copy back to the author, so a caller that wants
// either must do it itself.
void GameType::sendPrivateChat(const StringTableEntry &fromName, const StringTableEntry &toName,
                               const StringPtr &message)
{
    ClientInfo *recipient = mGame->findClientInfo(toName);
    GameConnection *connection = recipient ? recipient->getConnection() : nullptr;
    if (!connection) return;
    const StringPtr relayed = relayedText(message);
    RefPtr<NetEvent> event = s2cDisplayChatPM_newEvent(fromName, recipient->getName(), relayed);
    connection->postEvent(event);
}

// No role is checked here. c2sSendAnnouncement does that before it calls, and any other caller has
// to decide for itself who may announce.
void GameType::sendAnnouncementToAll(const std::string &message)
{
    postToEveryHuman(s2cDisplayAnnouncement_newEvent(dropControlBytes(message)));
}

// Takes a freshly made event that may have no owner yet. The local reference gives it one for the
// length of the loop, so an event that no human receives is still released at the end.
void GameType::postToEveryHuman(NetEvent *event) const
{
    RefPtr<NetEvent> held = event;
    forEachHumanConnection(*mGame, [&](GameConnection *connection) { connection->postEvent(event); });
}

// Each connection gets the format and its arguments separately and puts the line together itself:
// args[0] stands for %e0, args[1] for %e1. Nothing is sent once the game is over, so a message
// that must still arrive then needs another way, as in sendTouchdown.
void GameType::broadcastMessage(U32 color, U32 sound, const StringTableEntry &format,
                                const TNL::Vector<StringTableEntry> &args)
{
    if (mGameOver) return;
    forEachHumanConnection(*mGame, [&](GameConnection *connection)
                           { connection->s2cDisplayMessageE(color, sound, format, args); });
}

// The form for a line without placeholders. It falls silent at game over just as broadcastMessage
// does.
void GameType::broadcastPlainMessage(U32 color, U32 sound, const StringTableEntry &message)
{
    if (mGameOver) return;
    forEachHumanConnection(*mGame, [&](GameConnection *connection)
                           { connection->s2cDisplayMessage(color, sound, message); });
}

// Unlike the two broadcasts above, this is still sent after the game is over, because the event
// also carries the team and the place of the score. Only the sound and the text are swapped, for
// NoSound and the silent entry. The team's name is the one argument, so a format refers to it as
// %e0.
void GameType::sendTouchdown(U32 sound, S32 team, const StringTableEntry &format, const Point &scorePos)
{
    static const StringTableEntry silent("");
    TNL::Vector<StringTableEntry> args;
    args.push_back(mGame->getTeamName(team));
    const U32 sent = mGameOver ? NoSound : sound;
    const StringTableEntry &text = mGameOver ? silent : format;
    forEachHumanConnection(*mGame, [&](GameConnection *connection)
                           { connection->s2cTouchdownScored(sent, team, text, args, scorePos); });
}

// There is one timer and one team, so a second touchdown during a glow takes the glow over for its
// own team and starts the timer again.
void GameType::startTouchdownGlow(S32 team)
{
    mTouchdownTimer.reset();
    mTouchdownTeam = team;
}

// Read from the settings at each call and not kept in the game type, so a change made by
// reloadSettings counts from the next voice packet on.
bool GameType::isServerVoiceChatEnabled() const
{
    return mGame->getSettings()->getIniSettings().enableServerVoiceChat;
}

// Both chat events end here, so they share one check. The record is tested before the connection
// is used, and a message that checkMessage refuses reaches neither players nor scripts.
void GameType::receiveChat(bool global, const StringPtr &message)
{
    GameConnection *connection = senderConnection();
    ClientInfo *sender = senderRecord(connection);
    if (!sender || !connection->checkMessage(message.getString(), global ? GlobalChat : TeamChat)) return;
    sendChat(sender->getName(), sender, message, global, sender->getTeamIndex());
}

// ---- The events, client to server and back ----

GAMETYPE_EVENT(c2sGlobalMutePlayer, (StringTableEntry playerName), (playerName), OrderedGuaranteed, C2S, 0)
{
    GameConnection *connection = senderConnection();
    ClientInfo *sender = senderRecord(connection);
    if (!sender || !sender->isAdmin()) return;
    ClientInfo *target = mGame->findClientInfo(playerName);
    // An administrator who is not an owner cannot mute another administrator, nor themselves. A
    // refused request gets no reply.
    if (!target || (target->isAdmin() && !sender->isOwner())) return;
    GameConnection *targetConnection = target->getConnection();
    if (!targetConnection) return;

    // The request is a toggle: it carries no wanted state, so sending it twice restores what was
    // there before.
    const bool muted = !targetConnection->isMuted();
    targetConnection->setMuted(muted);
    // The muted player's client is told to stop or resume voice only while the server relays voice
    // at all. The text reply below goes to the administrator who asked, not to the target.
    if (isServerVoiceChatEnabled()) targetConnection->s2rVoiceChatEnable(!muted);
    connection->s2cDisplayMessage(MuteReplyColor, SilentSoundId,
                                  StringTableEntry(muted ? PlayerMutedText : PlayerUnmutedText));
}

// The announcements carry class version 1: a peer that knows only the
// version-0 classes never receives one.
GAMETYPE_EVENT(c2sSendAnnouncement, (std::string message), (message), OrderedGuaranteed, C2S, 1)
{
    ClientInfo *sender = senderRecord(senderConnection());
    if (sender && sender->isAdmin()) sendAnnouncementToAll(message);
}

GAMETYPE_EVENT(c2sSendChatPM, (StringTableEntry toName, StringPtr message), (toName, message),
               OrderedGuaranteed, C2S, 0)
{
    GameConnection *connection = senderConnection();
    ClientInfo *sender = senderRecord(connection);
    if (!sender) return;

    // Robots are passed over, so a private line addressed to a robot's name is answered as not
    // found.
    ClientInfo *recipient = nullptr;
    for (const RefPtr<ClientInfo> &client : mGame->getClientInfos())
        if (!client->isRobot() && client->getName() == toName)
        {
            recipient = client;
            break;
        }
    if (!recipient)
    {
        connection->s2cDisplayErrorMessage(StringTableEntry(PlayerNotFoundText));
        return;
    }
    // Asked only after the recipient was found, so a mistyped name gets the error reply without
    // the message being put to checkMessage.
    if (!connection->checkMessage(message.getString(), PrivateChat)) return;

    const StringPtr relayed = relayedText(message);
    RefPtr<NetEvent> event = s2cDisplayChatPM_newEvent(sender->getName(), toName, relayed);
    connection->postEvent(event);
    // The sender has already been sent the event as an echo. The comparison keeps players who
    // write to themselves from seeing the line twice.
    if (GameConnection *other = recipient->getConnection(); other && other != connection) other->postEvent(event);
}

GAMETYPE_EVENT(c2sSendChat, (bool global, StringPtr message), (global, message), OrderedGuaranteed, C2S, 0)
{
    receiveChat(global, message);
}

// Differs from c2sSendChat only in the type the text travels as. It is converted here, and from
// then on both take the same path.
GAMETYPE_EVENT(c2sSendChatSTE, (bool global, StringTableEntry message), (global, message), OrderedGuaranteed,
               C2S, 0)
{
    receiveChat(global, StringPtr(message.getString()));
}

GAMETYPE_EVENT(s2cDisplayAnnouncement, (std::string message), (message), OrderedGuaranteed, S2C, 1)
{
    if (ClientGameHooks *hooks = clientHooks()) hooks->displayAnnouncement(message);
}

GAMETYPE_EVENT(s2cDisplayChatPM, (StringTableEntry fromName, StringTableEntry toName, StringPtr message),
               (fromName, toName, message), OrderedGuaranteed, S2C, 0)
{
    if (ClientGameHooks *hooks = clientHooks()) hooks->displayPrivateChat(fromName, toName, message.getString());
}

GAMETYPE_EVENT(s2cDisplayChatMessage, (bool global, StringTableEntry clientName, StringPtr message),
               (global, clientName, message), OrderedGuaranteed, S2C, 0)
{
    if (ClientGameHooks *hooks = clientHooks()) hooks->displayChat(clientName, message.getString(), global);
}

// Sent unguaranteed because a voice packet that is resent arrives too late to be played; a lost
// one is simply skipped.
GAMETYPE_EVENT(c2sVoiceChat, (bool echo, RefPtr<ByteBuffer> compressedVoice), (echo, compressedVoice),
               Unguaranteed, C2S, 0)
{
    GameConnection *connection = senderConnection();
    ClientInfo *sender = senderRecord(connection);
    // The mute is enforced here as well as at the client, so voice from a muted player is dropped
    // even if their client goes on sending.
    if (!sender || !compressedVoice || connection->isMuted() || !isServerVoiceChatEnabled()) return;

    RefPtr<NetEvent> event = s2cVoiceChat_newEvent(sender->getName(), compressedVoice);
    for (const RefPtr<ClientInfo> &client : mGame->getClientInfos())
    {
        GameConnection *listener = client->getConnection();
        // A listener must have voice switched on and share the sender's team. The sender is left
        // out unless echo is set, which lets players hear themselves as the server relays them.
        if (listener && listener->isVoiceToPeerEnabled() && client->getTeamIndex() == sender->getTeamIndex() &&
            (listener != connection || echo))
            listener->postEvent(event);
    }
}

GAMETYPE_EVENT(s2cVoiceChat, (StringTableEntry client, RefPtr<ByteBuffer> compressedVoice),
               (client, compressedVoice), Unguaranteed, S2C, 0)
{
    ClientGameHooks *hooks = clientHooks();
    // The buffer is tested on this side too, since an event can arrive without one.
    if (hooks && compressedVoice) hooks->playVoice(client, compressedVoice);
}

#undef S2C
#undef C2S
#undef GAMETYPE_EVENT

} // namespace Vyn
