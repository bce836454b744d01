/*
 * Drives a client game from a test and turns what comes back into text the test can search. A test
 * starts a connection, ping or query, then runs its games through pumpGames, whose rounds call
 * idle: packets in, game type, scripted move, other ghosts, packets out. Callbacks from the
 * connection, the game type and the master link append to lines, effects or masterLines in order
 * of arrival, and some also set a typed result such as pingReply or connectionEnd. Those results
 * are cleared when the next attempt starts, while the line vectors keep growing, so a count over
 * lines covers earlier connections too.
 */
#include "TestClient.h"

#include "core/GridDatabase.h"
#include "game/DataConnection.h"
#include "game/GameTypeFace.h"
#include "game/LogConsumers.h"
#include "game/Team.h"
#include "game/objects/VtObject.h"
#include "media/sound/SFXProfile.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlPlatform.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace Vyn
{

namespace
{
// Keeps every client's saved server password apart.
U32 gNextClientNumber = 0;

// A server checks that its client knows as many network classes as it does.
// The program always has the transfer connection's; a test or benchmark
// that never names them would leave them out of its link.
[[gnu::used]] void (*const gKeepTransferClasses)(TNL::NetInterface &) = &stepDataSenders;
} // namespace

TestClient::TestClient(const std::string &playerName, std::shared_ptr<GameSettings> settings)
    : Game(TNL::Address("IP:127.0.0.1:0"), settings)
{
    mLocalClientInfo = new FullClientInfo(this, nullptr, StringTableEntry(playerName.c_str()), false);
    mLocalClientInfo->getId()->getRandom();
    // The number makes the name unique in this process even when two clients share a player name:
    // the first two called Ann get "Ann#0" and "Ann#1".
    joinTargetName = playerName + "#" + std::to_string(gNextClientNumber++);
    setClientHooks(this);
    setMasterClient(this);
}

TestClient::~TestClient()
{
    // The ghosts in this game's database belong to the connection: they go
    // with it, before the database deletes what is left.
    if (mConnection)
    {
        mConnection->deleteLocalGhosts();
        // mConnection lets go of its reference after this body has run, and others may hold the
        // connection too, so its pointer to this game is cleared before the game is torn down.
        mConnection->setClientGame(nullptr);
    }
    cleanUp();
}

AbstractTeam *TestClient::getNewTeam()
{
    return new Team();
}

TestClientConnection *TestClient::connect(const TNL::Address &server, const std::string &password)
{
    // Set before the attempt starts, because the connection asks for it through
    // getTypedServerPassword.
    typedPassword = password;
    // Clears the end of an earlier attempt, so a test that waits for connectionEnd sees this
    // one's.
    connectionEnd.reset();
    mConnection = new TestClientConnection(this, &lines, &gameTypeEvents);
    mLocalClientInfo->setConnection(mConnection);
    mConnection->connect(getNetInterface(), server);
    return mConnection;
}

bool TestClient::connectLocal(TNL::NetInterface *serverInterface)
{
    connectionEnd.reset();
    mConnection = new TestClientConnection(this, &lines, &gameTypeEvents);
    mLocalClientInfo->setConnection(mConnection);
    return mConnection->connectLocal(getNetInterface(), serverInterface);
}

void TestClient::disconnect()
{
    // The connection object is kept after this, so getConnection still returns it; isConnected
    // goes by its state, not by the pointer.
    if (mConnection) mConnection->disconnect(ReasonSelfDisconnect, "");
}

bool TestClient::isConnected() const
{
    return mConnection && mConnection->getConnectionState() == TNL::NetConnection::Connected;
}

void TestClient::ping(const TNL::Address &server, U32 protocolVersion)
{
    // Each ping takes a new nonce, and gotPingResponse drops replies that carry another. A late
    // answer to an earlier ping therefore can't fill the pingReply cleared here.
    mPingNonce.getRandom();
    pingReply.reset();
    if (protocolVersion == GameProtocolVersion)
    {
        getNetInterface()->sendPing(server, mPingNonce);
        return;
    }
    // sendPing takes no version, so the packet is written by hand: type, nonce, version, in that
    // order. It leaves through the interface's own socket, so the answer comes back to this
    // client.
    TNL::PacketStream packet;
    packet.writeInt(PingRequest, TNL::InfoPacketTypeBitCount);
    mPingNonce.write(&packet);
    packet.writeInt(protocolVersion, ProtocolVersionBitCount);
    packet.sendTo(getNetInterface()->getSocket(), server);
}

void TestClient::query(const TNL::Address &server, std::optional<U32> token)
{
    queryReply.reset();
    // Uses the nonce of the last ping, so ping first and wait for its reply. A token given by the
    // caller wins, even 0; otherwise the reply's token goes out, or 0 when no reply has come.
    getNetInterface()->sendQuery(server, mPingNonce, token ? *token : (pingReply ? pingReply->token : 0));
}

bool TestClient::hasLine(const std::string &line) const
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool TestClient::hasLineWith(const std::string &text) const
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string &line) { return line.find(text) != std::string::npos; });
}

namespace
{
size_t countPrefixed(const std::vector<std::string> &entries, const std::string &prefix)
{
    // rfind with position 0 can match at the very start alone, so this is a "begins with" test
    // that doesn't search the rest of the entry. An empty prefix counts every entry.
    return size_t(std::count_if(entries.begin(), entries.end(),
                                [&](const std::string &entry) { return entry.rfind(prefix, 0) == 0; }));
}

std::string withSize(const char *effect, F32 size)
{
    char text[32];
    // %g drops trailing zeros, so sizes read "explosion 0.3" and "blast 250".
    std::snprintf(text, sizeof(text), "%s %g", effect, size);
    return text;
}
} // namespace

bool TestClient::hasObjectOfType(TNL::U8 typeNumber) const
{
    for (DatabaseObject *object : *getGameObjDatabase()->getObjectList())
        if (object->getObjectTypeNumber() == typeNumber) return true;
    return false;
}

size_t TestClient::countLines(const std::string &prefix) const
{
    return countPrefixed(lines, prefix);
}

// A prefix match doesn't stop at the end of a number: "sound 1" also counts "sound 10".
size_t TestClient::countEffects(const std::string &prefix) const
{
    return countPrefixed(effects, prefix);
}

void TestClient::playSoundEffect(U32 profile, const Point &pos, const Point &vel, F32 gain)
{
    // Sounds with a position go to effects, while the overload without one writes the same "sound
    // N" text to lines. A test must look in the right vector.
    effects.push_back("sound " + std::to_string(profile));
}

void TestClient::emitExplosion(const Point &pos, F32 size, const Color *colors, U32 colorCount)
{
    effects.push_back(withSize("explosion", size));
}

void TestClient::emitBlast(const Point &pos, F32 size)
{
    effects.push_back(withSize("blast", size));
}

void TestClient::emitDebrisChunk(const TNL::Vector<Point> &shape, const Color &color, const Point &pos,
                                 const Point &vel, S32 lifeMs, F32 angle, F32 rotationSpeed)
{
    effects.push_back("debris");
}

// ---- Game ----

void TestClient::idle(U32 timeDelta)
{
    // The order matters. Packets are read first so that the game type and the control object are
    // as the server last sent them, and processConnections comes last so that the move queued in
    // this step can go out in it.
    getNetInterface()->checkIncomingPackets();
    checkConnectionToMaster(timeDelta);
    if (GameTypeFace *gameType = getGameType()) gameType->idle(IdlePathClientRemote, timeDelta);
    makeScriptedMove(timeDelta);
    idleRemoteGhosts(timeDelta);
    getNetInterface()->processConnections();
}

void TestClient::idleRemoteGhosts(U32 timeDelta)
{
    if (timeDelta == 0) return;
    VtObject *controlled = mConnection ? mConnection->getControlObject() : nullptr;
    Vector<DatabaseObject *> objects;
    // Walks a copy, since a ghost's idle may add or remove objects and so change the database's
    // own list during the loop.
    getGameObjDatabase()->copyObjectList(objects);
    for (DatabaseObject *object : objects)
    {
        VtObject *ghost = static_cast<VtObject *>(object); // a game holds only game objects
        // makeScriptedMove has already stepped the controlled object, and a second step here would
        // move it twice in one tick. Without a script, neither method steps it.
        if (ghost == controlled) continue;
        Move move = ghost->getCurrentMove();
        // Only the time of the last move is replaced, so the ghost carries on with its last known
        // input. Time beyond MaxMoveTimeMs is dropped, not carried over to the next step.
        move.time = std::min(timeDelta, MaxMoveTimeMs);
        ghost->setCurrentMove(move);
        ghost->idle(IdlePathClientRemote);
    }
}

void TestClient::makeScriptedMove(U32 timeDelta)
{
    if (!moveScript || !mConnection || timeDelta == 0) return;
    VtObject *object = mConnection->getControlObject();
    if (!object) return;

    // The index starts at 0 and advances only when a move is really made: ticks without a control
    // object use up no index, so a script can count on seeing every number.
    Move move = moveScript(moveCount++);
    // Overwrites any time the script set. moveTimeMs adds up the capped value, so it can fall
    // behind the real time after long steps.
    move.time = std::min(timeDelta, MaxMoveTimeMs);
    moveTimeMs += move.time;
    // Comes before both uses, so the local step and the queued move work from the same prepared
    // values.
    move.prepare();
    object->setCurrentMove(move);
    object->idle(IdlePathClientControlled);
    mConnection->queueMove(move);
}

void TestClient::gotPingResponse(const TNL::Address &address, const TNL::Nonce &nonce, U32 token)
{
    if (nonce != mPingNonce) return;
    pingReply = PingReply{nonce, token};
    lines.push_back("ping response");
}

void TestClient::gotQueryResponse(const TNL::Address &address, const TNL::Nonce &nonce, const char *name,
                                  const char *description, U32 playerCount, U32 maxPlayers, U32 botCount,
                                  bool dedicated, bool test, bool passwordRequired)
{
    // Filled by position, so the order must match the fields of QueryReply. Swapping two of the
    // counts or two of the flags would still compile.
    queryReply = QueryReply{nonce,    name,      description, playerCount,     maxPlayers,
                            botCount, dedicated, test,        passwordRequired};
    lines.push_back("query response");
}

void TestClient::addInlineHelpItem(U32 helpItem)
{
    lines.push_back("help item " + std::to_string(helpItem));
}

void TestClient::displayMessage(const Color &color, const char *format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    // Text longer than 2047 characters is cut to fit.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    recordMessage(color, text);
}

namespace
{
const Color PlayerListColor(0.6f, 0.6f, 0.8f);
}

void TestClient::onPlayerJoined(ClientInfo *clientInfo, bool isLocalClient, bool playAlert, bool showMessage)
{
    // The list is updated whatever the flags say; showMessage and playAlert decide only about the
    // lines. The local player gets the welcome and others a "joined" line.
    addToClientList(clientInfo);
    if (isLocalClient) mLocalRemoteClientInfo = clientInfo;
    if (showMessage && isLocalClient)
        recordMessage(PlayerListColor, "Welcome to the game!");
    else if (showMessage)
        displayMessage(PlayerListColor, "%s joined the game.", clientInfo->getName().getString());
    if (playAlert) playSoundEffect(SFXPlayerJoined, 1);
}

void TestClient::displayChat(const StringTableEntry &senderName, const char *message, bool global)
{
    lines.push_back(std::string(global ? "chat " : "team chat ") + senderName.getString() + ": " + message);
}

void TestClient::displayPrivateChat(const StringTableEntry &fromName, const StringTableEntry &toName,
                                    const char *message)
{
    lines.push_back(std::string("private chat ") + fromName.getString() + " to " + toName.getString() + ": " +
                    message);
}

void TestClient::displayAnnouncement(const std::string &message)
{
    lines.push_back("announcement " + message);
}

void TestClient::playVoice(const StringTableEntry &senderName, TNL::ByteBuffer *voice)
{
    const TNL::U8 *bytes = voice->getBuffer();
    // Copies the bytes out, so the frame stays valid after the caller's buffer is gone.
    voiceFrames.push_back(VoiceFrame{senderName.getString(), {bytes, bytes + voice->getBufferSize()}});
    lines.push_back(std::string("voice ") + senderName.getString() + " " + std::to_string(voice->getBufferSize()));
}

void TestClient::emitTextEffect(const std::string &text, const Color &color, const Point &pos)
{
    char line[128];
    // Cut at 127 characters. The text comes first, so a long one pushes the colour and position
    // off the end of the line.
    std::snprintf(line, sizeof(line), "text effect %s (%g %g %g) (%g,%g)", text.c_str(), color.r, color.g,
                  color.b, pos.x, pos.y);
    lines.push_back(line);
}

void TestClient::onPlayerQuit(const StringTableEntry &name)
{
    removeFromClientList(name);
    displayMessage(PlayerListColor, "%s left the game.", name.getString());
    playSoundEffect(SFXPlayerLeft, 1);
}

// ---- ClientConnectionOwner ----

void TestClient::ghostingEnded()
{
    clearClientList();
    lines.push_back("ghosting ended");
}

void TestClient::connectionEnded(const TNL::Address &address, U32 reason, const char *reasonText,
                                 bool established)
{
    // A null reason text becomes an empty string here, since a std::string can't be built from
    // null. The line below reads the stored copy for the same reason.
    connectionEnd = ConnectionEnd{reason, reasonText ? reasonText : "", established};
    lines.push_back("connection ended " + std::to_string(reason) + " \"" + connectionEnd->text + "\" " +
                    (established ? "established" : "attempt"));
}

void TestClient::displayMessage(const Color &color, const char *text)
{
    recordMessage(color, text);
}

void TestClient::recordMessage(const Color &color, const char *text)
{
    char line[64];
    // Only the colour goes through the fixed buffer; the text is appended as a string, so its
    // length is not limited here and a percent sign in it is kept as it is. Example: "message (0.6
    // 0.6 0.8) Welcome to the game!".
    std::snprintf(line, sizeof(line), "message (%g %g %g) ", color.r, color.g, color.b);
    lines.push_back(line + std::string(text));
}

void TestClient::showMessageBox(const char *title, const char *instructions,
                                const TNL::Vector<TNL::StringTableEntry> &boxLines)
{
    std::string line = std::string("message box ") + title + " | " + instructions;
    for (const StringTableEntry &boxLine : boxLines)
        line += std::string(" | ") + boxLine.getString();
    lines.push_back(line);
}

void TestClient::showSuccessLine(const char *text)
{
    lines.push_back(std::string("success ") + text);
}

void TestClient::showErrorLine(const char *text)
{
    lines.push_back(std::string("error ") + text);
}

void TestClient::playSoundEffect(U32 soundId, F32 gain)
{
    lines.push_back("sound " + std::to_string(soundId));
}

void TestClient::showRoleGranted(S32 role)
{
    lines.push_back("role granted " + std::to_string(role));
}

void TestClient::showWrongPassword()
{
    lines.push_back("wrong password");
}

void TestClient::setSuspended(bool suspended)
{
    lines.push_back(suspended ? "suspended" : "resumed");
}

// ---- pumping ----

QuietStdoutLog::QuietStdoutLog() : mSavedMask(gStdoutLog.getTypeMask())
{
    gStdoutLog.setTypeMask(StdoutLogMask);
}

QuietStdoutLog::~QuietStdoutLog()
{
    // Puts back the mask read before the constructor changed it. Nested objects must therefore go
    // in reverse order, as scoped ones do.
    gStdoutLog.setTypeMask(mSavedMask);
}

bool pumpGames(const std::vector<Game *> &games, U32 limitMs, const std::function<bool()> &done, U32 stepMs,
               FixedStep fixed)
{
    const U32 start = TNL::getRealMilliseconds();
    // Each game's previous call counts as the start, so the first real-time step is close to zero
    // and not the whole clock value.
    std::vector<U32> lastIdle(games.size(), start);
    // Asked before the first round: if it already holds, no game is idled and no clock moves.
    while (!done())
    {
        if (fixed.clock) fixed.clock->now += fixed.stepMs;
        const U32 now = TNL::getRealMilliseconds();
        // The unsigned difference stays right when the millisecond counter wraps. On a held clock
        // with 10 ms steps and a limit of 100, ten rounds run and the eleventh ends here, with
        // done() asked one last time after the clock moved.
        if (now - start > limitMs) return done();
        size_t i = 0;
        for (Game *game : games)
        {
            // The || binds tighter than the ?:, so either condition selects the fixed step. A
            // default FixedStep has a null game and so leaves every game on real time.
            game->idle(game == fixed.game || fixed.everyGame ? fixed.stepMs : now - lastIdle[i]);
            lastIdle[i++] = now;
        }
        // Sleeps for the stepMs argument, not fixed.stepMs: the first sets the pace of the rounds,
        // the second how much time a game is told has passed.
        TNL::platformSleep(stepMs);
    }
    return true;
}

// ---- the master link ----

void TestClient::useMasters(const std::vector<std::string> &addresses, bool fromCommandLine)
{
    std::string list;
    for (const std::string &address : addresses)
        list += (list.empty() ? "" : ",") + address;
    if (fromCommandLine)
        getSettings()->readCmdLineParams({"-master", list});
    else
        getSettings()->getIniSettings().masterServerAddressList = list;
    getSettings()->onFinishedLoading();
    // Comes last, so the upkeep that idle runs through checkConnectionToMaster finds the address
    // list in place.
    setReadyToConnectToMaster(true);
}

bool TestClient::hasMasterLine(const std::string &line) const
{
    return std::find(masterLines.begin(), masterLines.end(), line) != masterLines.end();
}

GameConnection *TestClient::makeConnectionToServer()
{
    // Same preparation as connect, but nothing is started here: no address is given, so the caller
    // does the connecting.
    connectionEnd.reset();
    mConnection = new TestClientConnection(this, &lines, &gameTypeEvents);
    mLocalClientInfo->setConnection(mConnection);
    return mConnection;
}

void TestClient::onMasterConnectionEnded(U32 reason, const char *reasonText, bool established)
{
    masterLines.push_back("master ended " + std::to_string(reason) + " " + (established ? "1" : "0"));
}

void TestClient::onConnectedToMaster()
{
    Game::onConnectedToMaster();
    masterLines.push_back("master connected");
}

void TestClient::gotServerListFromMaster(const TNL::Vector<TNL::IPAddress> &servers)
{
    // Replaces the previous list, so an empty answer from the master empties it; the line keeps
    // just the count.
    serverList.assign(servers.begin(), servers.end());
    masterLines.push_back("servers " + std::to_string(servers.size()));
}

void TestClient::setMOTD(const char *message)
{
    masterLines.push_back(std::string("motd ") + message);
}

void TestClient::setNeedToUpgrade(bool needToUpgrade)
{
    masterLines.push_back(std::string("upgrade ") + (needToUpgrade ? "1" : "0"));
}

void TestClient::setPlayerNameFromMaster(const char *name)
{
    // Renames the local player only; joinTargetName keeps the name given at construction.
    mLocalClientInfo->setName(StringTableEntry(name));
    masterLines.push_back(std::string("name from master ") + name);
}

void TestClient::gotGlobalChatMessage(const char *sender, const char *message, bool isPrivate)
{
    masterLines.push_back(std::string("chat ") + sender + " " + (isPrivate ? "1" : "0") + " " + message);
}

void TestClient::playerJoinedGlobalChat(const StringTableEntry &name)
{
    masterLines.push_back(std::string("joined ") + name.getString());
}

void TestClient::playerLeftGlobalChat(const StringTableEntry &name)
{
    masterLines.push_back(std::string("left ") + name.getString());
}

void TestClient::setPlayersInGlobalChat(const TNL::Vector<StringTableEntry> &names)
{
    // With no names the line is "players " with its trailing space, which an exact match through
    // hasMasterLine must include.
    std::string line = "players ";
    for (S32 i = 0; i < names.size(); i++)
        line += (i ? "," : "") + std::string(names[i].getString());
    masterLines.push_back(line);
}

void TestClient::gotHighScores(const TNL::Vector<StringTableEntry> &groups, const TNL::Vector<std::string> &names,
                               const TNL::Vector<std::string> &scores)
{
    // The grouping the high-scores screen uses.
    std::string line = "high scores";
    // Names and scores arrive as flat lists, split evenly over the groups: 2 groups and 6 names
    // give 3 each, so the second group reads entries 3 to 5. Names left over by the division are
    // not shown, and the check for no groups avoids dividing by zero.
    const S32 perGroup = groups.empty() ? 0 : names.size() / groups.size();
    for (S32 group = 0; group < groups.size(); group++)
    {
        line += std::string(group ? "; " : " ") + groups[group].getString() + ":";
        // The group's range can't pass the end of names, as perGroup comes from its size; scores
        // may be shorter and needs its own bound.
        for (S32 i = group * perGroup; i < (group + 1) * perGroup && i < scores.size(); i++)
            line += (i > group * perGroup ? ", " : " ") + names[i] + " " + scores[i];
    }
    masterLines.push_back(line);
}

void TestClient::setPlayerLevelRating(S32 rating)
{
    masterLines.push_back("own rating " + std::to_string(rating));
}

void TestClient::setTotalLevelRating(TNL::S16 rating)
{
    masterLines.push_back("total rating " + std::to_string(rating));
}

void TestClient::arrangedConnectionRejected(const char *reason)
{
    masterLines.push_back(std::string("rejected ") + reason);
}

} // namespace Vyn
