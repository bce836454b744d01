// What a game connection asks of the game that owns it. The client game and
// the server game live in layers above this one; each implements its side's
// interface and hands itself to its connections. Main thread only.
#pragma once

#include "core/Color.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{
using TNL::S32;
using TNL::U32;

class ClientInfo;
class Game;
class GameConnection;

// The client game, owner of its connection to a server.
class ClientConnectionOwner
{
  public:
    virtual ~ClientConnectionOwner() = default;

    virtual Game &getGame() = 0;
    // The client's own player record (a FullClientInfo); never null.
    virtual ClientInfo *getLocalClientInfo() = 0;
    // The name under which the server being joined is known; with its
    // address, the key of its saved server password.
    virtual std::string getJoinTargetName() const = 0;
    // The server password the player entered for this attempt; "" for none.
    virtual std::string getTypedServerPassword() const = 0;

    // The stay on that server ended (established false: the attempt failed).
    virtual void connectionEnded(const TNL::Address &address, U32 reason, const char *reasonText,
                                 bool established) = 0;
    virtual void ghostingStarted() {}
    virtual void ghostingEnded() {}

    // ---- what the server's calls show ----
    virtual void displayMessage(const Color &color, const char *text) = 0;
    virtual void showSuccessLine(const char *text) = 0;
    virtual void showErrorLine(const char *text) = 0;
    // The message box screen with its title, instructions and lines.
    virtual void showMessageBox(const char *title, const char *instructions,
                                const TNL::Vector<TNL::StringTableEntry> &lines)
    {
    }
    // A sound without position. The message calls never pass id 1, which
    // means "no sound" in a message.
    virtual void playSoundEffect(U32 soundId, TNL::F32 gain) {}
    // Role 1 to 3 granted for a typed password / the password was wrong.
    virtual void showRoleGranted(S32 role) {}
    virtual void showWrongPassword() {}
    virtual void setSuspended(bool suspended) {}
    // The server shuts down in seconds, as name asked for the reason;
    // originator: this client asked. / An administrator cancelled it.
    virtual void shutdownAnnounced(TNL::U16 seconds, const char *name, const char *reason, bool originator) {}
    virtual void shutdownCancelled() {}
    // The outcome of an engineering request (the deployed object's kind).
    virtual void engineerResponse(U32 outcome) {}
    // The play screen leaves its spawn-delay state.
    virtual void spawnDelayEnded() {}
};

// What a level folder named at run time holds.
enum class LevelFolderCheck
{
    NoLevelFiles,
    NoValidLevels,
    HasLevels,
};

// The server game, owner of the connections of its players.
class ServerConnectionOwner
{
  public:
    virtual ~ServerConnectionOwner() = default;

    virtual Game &getGame() = 0;
    // The player joins / leaves the game.
    virtual void addClient(ClientInfo *clientInfo) = 0;
    virtual void removeClient(ClientInfo *clientInfo) = 0;
    // As many players as the maximum-players setting allows.
    virtual bool isServerFull() const = 0;

    // ---- the level list ----
    virtual S32 getLevelCount() const = 0;
    // index must be a position in the list.
    virtual TNL::StringTableEntry getLevelNameAt(S32 index) const = 0;
    virtual S32 getLevelTypeAt(S32 index) const = 0;
    virtual S32 getCurrentLevelIndex() const = 0;
    virtual std::string getCurrentLevelFileName() const = 0;
    // The folder the current level was loaded from.
    virtual std::string getCurrentLevelFolder() const = 0;
    // The position a level code stands for: -1 next, -2 current, -3
    // previous, -4 random; a position stands for itself.
    virtual S32 resolveLevelCode(S32 code) const = 0;
    // Ends the current level and starts the one the code resolves to.
    virtual void switchLevel(S32 code) = 0;
    // Adds the level of the file in folder, its header read from its text,
    // unless it is listed already; level changers hear of a new one. Its
    // position in the list.
    virtual S32 addLevelFromText(const std::string &levelText, const std::string &fileName,
                                 const std::string &folder) = 0;
    // Whether the folder holds levels whose headers can be read.
    virtual LevelFolderCheck checkLevelFolder(const std::string &folder) const = 0;

    // ---- shutdown ----
    // On: the server ends in seconds (at once when the requester is the only
    // human); off: a pending shutdown is cancelled. Logs either way.
    virtual void requestShutdown(bool on, TNL::U16 seconds, GameConnection *requester,
                                 const std::string &reason) = 0;

    // ---- suspension ----
    // An administrator always; a spawn-delayed player never; else while
    // fewer than two players are neither robots nor spawn-delayed.
    virtual bool mayHoldSuspension(ClientInfo *player) const = 0;
    // Nothing when already suspended; requester may be null.
    virtual void enterSuspension(GameConnection *requester) = 0;
    virtual void leaveSuspension() = 0;
    // With no active player: suspends after a delay, or at once.
    virtual void suspendIfNoActivePlayers(bool delay) = 0;
    // Ends a suspension that nobody holds once a player is active.
    virtual void resumeIfActivePlayers() = 0;
    virtual bool isSuspendedOrSuspending() const = 0;
    virtual GameConnection *getSuspensionRequester() const = 0;
    // The requester's connection is gone: forgotten, then resumeIfActivePlayers.
    virtual void requesterLeft() = 0;

    // ---- engineering ----
    // The player's ship builds the object of the kind (0 turret, 1 force
    // field, 2 teleporter entrance, 3 its exit), with its checks, messages
    // and answer to the player; false when it was not built.
    virtual bool engineerDeployObject(ClientInfo *player, S32 kind) = 0;
};

// The client game, as its master-server connection reaches it: what the
// master tells a client goes to the screens through these. The client game
// hands itself to its Game base (Game::setMasterClient). Each default does
// nothing.
class MasterClientOwner
{
  public:
    virtual ~MasterClientOwner() = default;

    // The client's own player record; never null.
    virtual ClientInfo *getLocalClientInfo() = 0;
    // The first joystick found at start-up; "" when none.
    virtual std::string getJoystickName() const { return ""; }
    // The game connection to a server, or null.
    virtual GameConnection *getGameConnectionToServer() const = 0;
    // A new client-side game connection, made the client game's connection
    // to its server, for an arranged connection to start on.
    virtual GameConnection *makeConnectionToServer() = 0;

    // The attempt failed (established false) or the connection ended.
    virtual void onMasterConnectionEnded(U32 reason, const char *reasonText, bool established) {}
    virtual void gotServerListFromMaster(const TNL::Vector<TNL::IPAddress> &servers) {}
    virtual void setMOTD(const char *message) {}
    virtual void setNeedToUpgrade(bool needToUpgrade) {}
    virtual void setPlayerNameFromMaster(const char *name) {}
    virtual void gotGlobalChatMessage(const char *sender, const char *message, bool isPrivate) {}
    virtual void playerJoinedGlobalChat(const TNL::StringTableEntry &name) {}
    virtual void playerLeftGlobalChat(const TNL::StringTableEntry &name) {}
    virtual void setPlayersInGlobalChat(const TNL::Vector<TNL::StringTableEntry> &names) {}
    // Group i owns entries i * n to i * n + n - 1 of names and scores, with
    // n = names.size() / groups.size().
    virtual void gotHighScores(const TNL::Vector<TNL::StringTableEntry> &groups,
                               const TNL::Vector<std::string> &names, const TNL::Vector<std::string> &scores)
    {
    }
    // The current level's ratings: the player's own (-1, 0, 1) and the total.
    virtual void setPlayerLevelRating(S32 rating) {}
    virtual void setTotalLevelRating(TNL::S16 rating) {}
    // The master or the server refused the arranged connection.
    virtual void arrangedConnectionRejected(const char *reason) {}
};

} // namespace Vyn
