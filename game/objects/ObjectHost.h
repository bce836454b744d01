// The game as its objects see it. Objects of this layer hold a pointer to the
// game they belong to and call back into it through this interface; the game
// class (which lies above this layer) implements it, and tests may give a
// stand-in. Main thread only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::U32;

class GameSettings;
class GridDatabase;
class MountableItem;
class MoveObject;
class VtObject;
class WallRec;
enum DismountReason : S32;

class ObjectHost
{
  public:
    virtual ~ObjectHost() = default;

    // Game clock in ms; stamped on objects when they join.
    virtual U32 getCurrentTime() const = 0;
    virtual bool isServer() const = 0;
    // Coordinates of the level being read are multiplied by this.
    virtual F32 getLegacyGridSize() const = 0;
    // The database of the level's objects; never null.
    virtual GridDatabase *getGameObjDatabase() const = 0;
    virtual Color getTeamColor(S32 teamIndex) const = 0;
    // The colour the object is drawn in: the one the game's rules give it;
    // by default its team's.
    virtual Color getObjectColor(const VtObject *object) const;
    // The settings the game runs with; null for a stand-in without any.
    virtual GameSettings *getSettings() const { return nullptr; }

    // The object is deleted once the delay has run out during an idle step;
    // the game keeps only a weak reference to it.
    virtual void addToDeleteList(TNL::Object *object, U32 delayMs) = 0;
    // Ghosted to every client wherever the client is.
    virtual void addToScopeAlwaysList(TNL::Object *object) = 0;
    // Counts one object joining the game (walls count twice).
    virtual void incrementObjectsAdded() = 0;
    // The game's damage rule; true without one.
    virtual bool objectCanDamageObject(VtObject *damager, VtObject *victim) const = 0;
    // Keeps the wall record and builds its barriers in this game.
    virtual void addWall(const WallRec &wallRec) = 0;

    // ---- Effects and rules of moving objects: nothing unless the game
    // overrides them (a server plays no sound and shows no help) ----

    // The sound effect of a row of the sound table at a position.
    virtual void playSoundEffect(U32 profile, const Point &pos, const Point &vel, F32 gain) {}
    virtual void playSoundEffect(U32 profile, const Point &pos)
    {
        playSoundEffect(profile, pos, Point(0, 0), 1);
    }
    // Client: one spark particle.
    virtual void emitSpark(const Point &pos, const Point &vel, const Color &color, U32 lifetimeMs, S32 kind)
    {
    }
    // Client: the in-game help items.
    virtual void addInlineHelpItem(U32 helpItem) {}
    virtual void removeInlineHelpItem(U32 helpItem, bool markAsSeen) {}
    // Client: the game connection to the server; null when there is none.
    virtual TNL::Object *getConnectionToServer() const { return nullptr; }
    // Server: the game type's hooks when a ship picks up or drops an item.
    virtual void itemMounted(S32 carrierTeam) {}
    virtual void itemDropped(MoveObject *carrier, MountableItem *item, DismountReason reason) {}
    // Server: the player record (a ClientInfo) whose object hit an asteroid.
    virtual void addAsteroidKill(TNL::Object *playerRecord) {}

    // ---- Player records (ClientInfo) for the objects' Lua faces ----

    // The record of the player with exactly that name, or null.
    virtual TNL::Object *findPlayerRecord(const std::string &name) const { return nullptr; }
    virtual std::string getPlayerRecordName(const TNL::Object *playerRecord) const { return ""; }
};

// A connection whose ghosts join a game on its own side: the client's
// connection to its server. A new ghost asks it for that game.
class GhostGameSource
{
  public:
    virtual ~GhostGameSource() = default;
    // Null when the connection serves no game.
    virtual ObjectHost *getGhostGame() const = 0;
};

} // namespace Vyn
