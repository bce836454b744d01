// The game type as the game core and the ships see it. Every game holds one
// game type, the rules object of its level; the game-type classes live in a
// layer above this one (game/gametypes) and derive from this class, so the
// game, its level reader, its player records and connections, and the
// ships reach the rules through these operations alone. The level reader
// makes a game type by class name through the network class registry; the
// registry of the nine game-type names is kept here for it.
//
// Ownership: the game keeps a weak pointer and deletes its own game type
// when it cleans up (Game::cleanUp); a client's game type is a ghost that
// its connection owns. Main thread only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "game/objects/Move.h"
#include "tnl/tnlNetObject.h"
#include "tnl/tnlStringPtr.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <cstddef>
#include <string>

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::StringTableEntry;
using TNL::U32;

class ClientInfo;
class Game;
class GridDatabase;
class MountableItem;
class MoveObject;
class Ship;
class VtObject;
class WallRec;
enum DismountReason : S32;

constexpr S32 DefaultWinningScore = 8;
constexpr S32 GameTypeCount = 9;

// Level-text limits applied when a level is read.
constexpr size_t MaxLevelNameLength = 32;
constexpr size_t MaxLevelDescriptionLength = 60;
constexpr size_t MaxLevelCreditsLength = 60;

class GameTypeFace : public TNL::NetObject
{
  public:
    // Remembers the game and becomes its game type; the database is unused.
    virtual void addToGame(Game *game, GridDatabase *database) = 0;
    // The words after the game-type word of a level's game-type line.
    virtual bool processArguments(S32 argc, const char **argv, Game *game) = 0;
    // The game-type line of the level file.
    virtual std::string toLevelCode() const = 0;
    // One word of the Specials line; false for a word that is no special.
    virtual bool processSpecialsWord(const char *word) = 0;
    virtual std::string toSpecialsLine() const = 0;
    // Keeps the wall record (clients get the list) and builds its barriers
    // in the game.
    virtual void addWall(const WallRec &wallRec, Game *game) = 0;
    // Whether the damaging object may hurt the target.
    virtual bool objectCanDamageObject(VtObject *damager, VtObject *target) const = 0;
    // Server: a ship was killed (its player's record or null, the damaging
    // object or null).
    virtual void onShipKilled(ClientInfo *victim, Ship *ship, VtObject *damager) = 0;
    // The game has more than one team.
    virtual bool isTeamGame() const = 0;
    // The colour the object is drawn in (by default its team's; some game
    // types colour ships by their part in the game).
    virtual Color getObjectColor(const VtObject *object) const = 0;
    virtual bool levelHasLoadoutZone() const = 0;
    // The per-tick step of the game's idle, on the server (IdlePathServer)
    // or on a client (IdlePathClientRemote), with the tick's ms.
    virtual void idle(IdlePath path, U32 timeDelta) = 0;

    // ---- What the game, player records and connections report ----
    // Server: a ship of the team picked up an item / a ship dropped one.
    virtual void onFlagMounted(S32 team) = 0;
    virtual void itemDropped(MoveObject *ship, MountableItem *item, DismountReason reason) = 0;
    // Server: a ship entered a loadout zone.
    virtual void updateShipLoadout(VtObject *ship) = 0;
    // Server: a ship touched a zone that reports touches (a goal zone).
    virtual void shipTouchZone(Ship *ship, VtObject *zone) = 0;
    // The player asked for a loadout (a valid one is already on deck): a
    // ship in a loadout zone of its team or a neutral one takes it now.
    virtual void clientRequestLoadout(ClientInfo *player) = 0;
    // Server: the player gained the role its record now holds; every
    // client is told.
    virtual void announceRoleChange(ClientInfo *player) = 0;
    // Client: a touchdown was scored for the team.
    virtual void onTouchdown(S32 team) = 0;

    // ---- Talk that scripts send (the game forwards it) ----
    // One chat line to everybody, or to the team's players; sender is the
    // speaker's record, or null for a speaker without one.
    virtual void sendChat(const StringTableEntry &senderName, ClientInfo *sender,
                          const TNL::StringPtr &message, bool global, S32 team) = 0;
    // To the named player only; nothing when nobody has the name.
    virtual void sendPrivateChat(const StringTableEntry &fromName, const StringTableEntry &toName,
                                 const TNL::StringPtr &message) = 0;
    // On every human player's screen.
    virtual void sendAnnouncementToAll(const std::string &message) = 0;
    // Server: the player's spawn-delayed / engineering-teleporter flag
    // changed; every client is told.
    virtual void onSpawnDelayChanged(ClientInfo *player) = 0;
    // Server: the player's ship spawns (a spawn-delayed or idle player's
    // waits); false when none did.
    virtual bool spawnShipForClient(ClientInfo *player) = 0;
    virtual void onEngineeringTeleporterChanged(ClientInfo *player) = 0;
    // Server: a flag spawn's countdown ran out here (only some game types
    // make flags).
    virtual void releaseFlags(const Point &pos, const Point &vel, S32 count) = 0;

    // ---- Engineering ----
    // The level allows the Engineer module; unrestricted also skips the
    // deploy check's wall and turret clearance tests.
    virtual bool isEngineerEnabled() const = 0;
    virtual bool isEngineerUnrestricted() const = 0;
    // Server: the player's object disabled a turret; ownTurret when it was
    // of the player's team in a team game (else an enemy's).
    virtual void onTurretDisabled(ClientInfo *player, bool ownTurret) = 0;

    // Server: s2cDisplayMessageE to every human player; nothing once the
    // game is over.
    virtual void broadcastMessage(U32 color, U32 sound, const StringTableEntry &format,
                                  const TNL::Vector<StringTableEntry> &args) = 0;

    // ---- The clock, in the level's terms ----
    // The game lasts this long from now; 0 (or less than a ms): no limit.
    virtual void setGameTime(F32 seconds) = 0;
    virtual S32 getRemainingGameTime() const = 0; // whole seconds

    // ---- Level texts, script and recommended player counts ----
    // The display name of the game type ("Vanmatch").
    virtual std::string getGameTypeName() const = 0;
    // Server: the player (already given a unique name) is renamed, and
    // every client told.
    virtual void updateClientChangedName(ClientInfo *client, const StringTableEntry &newName) = 0;
    virtual const StringTableEntry &getLevelName() const = 0;
    virtual const StringTableEntry &getLevelDescription() const = 0;
    virtual const StringTableEntry &getLevelCredits() const = 0;
    virtual void setLevelName(const StringTableEntry &name) = 0;
    virtual void setLevelDescription(const StringTableEntry &description) = 0;
    virtual void setLevelCredits(const StringTableEntry &credits) = 0;
    // First word the script name, the rest its arguments; the old arguments go.
    virtual void setScript(const TNL::Vector<std::string> &words) = 0;
    virtual const std::string &getScriptName() const = 0;
    virtual const TNL::Vector<std::string> &getScriptArgs() const = 0;
    // Script name and arguments, each argument after one space; empty
    // without a script.
    virtual std::string getScriptLine() const = 0;
    virtual S32 getMinRecPlayers() const = 0;
    virtual void setMinRecPlayers(S32 count) = 0;
    virtual S32 getMaxRecPlayers() const = 0;
    virtual void setMaxRecPlayers(S32 count) = 0;
};

// The game-type class name for a level's game-type word: "HuntersGameType"
// (any case) gives "NexusGameType"; a class name of the registry, matched
// ignoring case, gives the name as registered; anything else "GameType".
const char *canonicalGameTypeName(const char *name);

// Class name of a type id 0 to GameTypeCount - 1 ("GameType" for 0).
const char *getGameTypeClassName(S32 id);

// Display name of a type id 0 to GameTypeCount - 1 ("Vanmatch" for 0).
const char *getGameTypeNameFromId(S32 id);
// The same for any id; "" for one no game type has (a peer's list entry).
const char *getGameTypeNameOrEmpty(S32 id);
// Class name of the game type shown under a display name, matched exactly
// ("Capture the Flag" gives "CTFGameType"); null for any other text.
const char *getGameTypeClassNameFromDisplayName(const char *displayName);

} // namespace Vyn
