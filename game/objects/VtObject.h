// The base of every object a game holds: ships, items, projectiles, walls,
// zones, spawn points. It joins a shape in a spatial database (with its type
// number), a network object that is ghosted to clients, and the editor face,
// and adds identity (process-wide serial number and level-file id), team,
// owner, controlling connection, game, collision switch and the hooks every
// subclass fills in: its level line, collision, damage, rendering and the
// editor.
//
// Ownership: an object in a game belongs to the game's database; it leaves
// through deleteObject (the game's delete list) or with the database. An
// object in no game is owned by whoever made it. Main thread only: the two
// id counters are process-wide and unguarded.
#pragma once

#include "core/DatabaseObject.h"
#include "core/GridDatabase.h"
#include "game/objects/EditorObject.h"
#include "game/objects/Move.h"
#include "game/objects/ObjectHost.h"
#include "lua/binding/LuaWrapper.h"
#include "tnl/tnlNetObject.h"
#include "tnl/tnlStringTable.h"

#include <cstddef>
#include <string>
#include <type_traits>

namespace Vyn
{
using TNL::StringTableEntry;

class ClientInfo;
class Game;
class GameConnection;

// What an object that damages another hands to its damageObject.
struct DamageInfo
{
    Point collisionPoint;
    Point impulseVector; // knock-back
    F32 damageAmount = 0;
    // Applied when the victim has the same owner as the damaging object.
    F32 damageSelfMultiplier = 1.0f;
    S32 damageType = 0;
    VtObject *damagingObject = nullptr;
};

// Damage types.
constexpr S32 DamageTypePoint = 0;
constexpr S32 DamageTypeArea = 1; // explosions

// A point handle the editor draws at a vertex: a hollow square.
struct VertexHandle
{
    Point centre;
    F32 halfSize;
    bool selectedColor; // yellow when set, else white
};

class VtObject : public DatabaseObject, public TNL::NetObject, public EditorObject
{
    VYN_LUA_DECLARE_CLASS(VtObject);

  public:
    // Update bits of this class; subclasses number theirs from FirstFreeMask.
    static constexpr U32 GeomMask = TNL::BIT(0); // the points changed
    static constexpr U32 TeamMask = TNL::BIT(1);
    static constexpr U32 FirstFreeMask = TNL::BIT(2);

    // Teams travel as team + TeamWireOffset in TeamBitCount bits: -2 to 13.
    static constexpr U8 TeamBitCount = 4;
    static constexpr S32 TeamWireOffset = 2;

    // Update priority: distance at which the nearness term reaches 0 (level
    // units), and the bonuses of approaching objects, new ghosts and each
    // packet an update had to wait.
    static constexpr F32 PriorityRange = 500;
    static constexpr F32 ApproachingPriority = 0.7f;
    static constexpr F32 InitialUpdatePriority = 2.5f;
    static constexpr F32 SkippedPacketPriority = 0.2f;

    // Compressed velocity: bits of the direction (a fraction of a turn).
    static constexpr U8 VelocityAngleBitCount = 10;

    // Type Unknown, a new serial number, the next automatic (negative) id,
    // neutral, in no game.
    VtObject();
    // Leaves its database, marks its script proxy dead.
    ~VtObject() override;
    VtObject &operator=(const VtObject &) = delete;

    // ---- Shape and database ----

    // The geometry's update, the new extent, and the geometry update bit.
    void onPointsChanged() override;
    void onGeomChanged() override;
    bool isCollisionEnabled() const override { return mDisableCollisionCount == 0; }
    bool isSelectedInEditor() const override { return isSelected(); }
    // Null here: classes that the editor can copy return a copy of themselves.
    VtObject *clone() const override { return nullptr; }
    // Stores calcExtents, which re-files the object in its database.
    void updateExtentInDatabase();

    // ---- Game membership ----

    // Joins the game and, when given, the database; stamps the creation time
    // and calls onAddedToGame.
    virtual void addToGame(ObjectHost *game, GridDatabase *database);
    virtual void onAddedToGame(ObjectHost *game);
    // Leaves the database; with deleteObject the database then deletes the
    // object, else it lives on outside any game.
    virtual void removeFromGame(bool deleteObject);

    // ---- Behaviour hooks ----

    virtual bool isMoveObject() const { return false; }
    virtual Point getVel() const { return Point(0, 0); }
    // What the editor hit-tests against; the outline here.
    virtual const Vector<Point> *getEditorHitPoly() const { return getOutline(); }
    // Drawing order, ascending.
    virtual S32 getRenderSortValue() const { return DefaultRenderSortValue; }
    virtual void render(S32 layerIndex);
    virtual void render() {}
    // The per-tick update; path tells which side runs it and why.
    virtual void idle(IdlePath path) {}
    virtual void writeControlState(TNL::BitStream *stream) {}
    virtual void readControlState(TNL::BitStream *stream) {}
    virtual F32 getHealth() const { return 1.0f; }
    virtual bool isDestroyed() const { return false; }
    // A client's control object, after its unacknowledged moves were replayed.
    virtual void onMovesReplayed() {}
    // Whether the object takes part in physical collisions with other.
    virtual bool collide(VtObject *other) { return false; }
    virtual bool collided(VtObject *other, U32 stateIndex) { return false; }
    virtual Vector<Point> getRepairLocations(const Point &repairOrigin);
    virtual void damageObject(DamageInfo *damageInfo) {}
    virtual bool canBeHostile() const { return true; }
    virtual bool canBeNeutral() const { return true; }
    virtual bool hasTeam() const { return true; }
    // The collision polygon grown by radius, for bot navigation zones.
    virtual void getBufferForBotZone(F32 radius, Vector<Point> &outline) const;

    // ---- Level text ----

    // Reads the words after the class word; false refuses the line. Classes
    // without a reader log "Missing processArguments for %s".
    virtual bool processArguments(S32 argc, const char **argv, ObjectHost *game);
    // The object's level line, without a line feed; empty here.
    virtual std::string toLevelCode() const { return std::string(); }
    // The line's first word: the class word, then "!" and the level-file id
    // when that id is positive.
    std::string appendId(const char *classWord) const;

    // ---- Editor ----

    virtual bool canAddToEditor() const { return true; }
    virtual Point getEditorSelectionOffset(F32 scale) const { return Point(0, 0); }
    virtual Point getInitialPlacementOffset(F32 gridSize) const { return Point(0, 0); }
    virtual void renderEditor(F32 scale, bool snappingToWallCorners) {}
    virtual void setSnapped(bool snapped) {}
    // Takes the game, clears the vertex selection, takes the team.
    virtual void prepareForDock(ObjectHost *game, const Point &point, S32 team);
    // New serial number, current extent, no game.
    virtual void newObjectFromDock(F32 gridSize);
    virtual void renderDock() {}
    virtual Point getDockLabelPos() const;
    // A white square of the dock radius around the position.
    virtual void highlightDockItem();
    virtual void unselectVerts() { GeomObject::unselectVerts(); }
    void onGeomChangedByEditor() override { onGeomChanged(); }
    // The vertex handles the editor draws: selected or highlighted vertices,
    // and the single vertex of a selected or highlighted one-vertex object.
    void getHighlightedVertexHandles(F32 scale, Vector<VertexHandle> &handles) const;
    // Clears the selection, the highlight and every vertex selection.
    void unselect();

    // ---- Network ----

    F32 updatePriority(NetObject *scopeObject, U32 updateMask, U32 updateSkips) override;
    // A new ghost takes the game of its connection (GhostGameSource) before
    // its first update is read, and joins it and its database after.
    void onGhostAddedBeforeUpdate(TNL::GhostConnection *connection) override;
    bool onGhostAdded(TNL::GhostConnection *connection) override;
    // Client side: this object behaves as a ghost copy.
    void markAsGhost() { mNetFlags = IsGhost; }
    void writeTeam(TNL::BitStream *stream) const;
    void readTeam(TNL::BitStream *stream);
    // Zero, raw floats above maxLength, else a direction and an integer
    // length of ceilLog2(maxLength + 1) bits.
    static void writeCompressedVelocity(const Point &velocity, U32 maxLength, TNL::BitStream *stream);
    static void readCompressedVelocity(Point &velocity, U32 maxLength, TNL::BitStream *stream);

    // ---- Identity, team, owner ----

    S32 getTeam() const { return mTeam; }
    void setTeam(S32 team);
    Color getColor() const;
    S32 getSerialNumber() const { return mSerialNumber; }
    void assignNewSerialNumber();
    S32 getUserAssignedId() const { return mUserAssignedId; }
    // An id of 0 is kept out unless permitZero.
    void setUserAssignedId(S32 id, bool permitZero);
    U32 getCreationTime() const { return mCreationTime; }
    const StringTableEntry &getKillString() const { return mKillString; }
    void setKillString(const StringTableEntry &killString) { mKillString = killString; }
    const Move &getCurrentMove() const { return mCurrentMove; }
    void setCurrentMove(const Move &move) { mCurrentMove = move; }
    const Move &getPreviousMove() const { return mPrevMove; }

    // The game is reached through ObjectHost in this layer; layers above
    // read it as their Game (or a test's stand-in) with this cast.
    template <class GameClass = Game> GameClass *getGame() const { return static_cast<GameClass *>(mGame); }

    // Owner and controlling connection are held weakly as network-library
    // objects; the templates let the layers that define ClientInfo and
    // GameConnection read and set them with their own types.
    template <class Owner = ClientInfo> Owner *getOwner() const
    {
        return static_cast<Owner *>(mOwner.getPointer());
    }
    template <class Owner> void setOwner(Owner *owner)
    {
        static_assert(std::is_base_of_v<TNL::Object, Owner>, "owners are reference-counted objects");
        mOwner = owner;
    }
    void setOwner(std::nullptr_t) { mOwner = nullptr; }
    template <class Connection = GameConnection> Connection *getControllingClient() const
    {
        return static_cast<Connection *>(mControllingClient.getPointer());
    }
    template <class Connection> void setControllingClient(Connection *connection)
    {
        static_assert(std::is_base_of_v<TNL::Object, Connection>,
                      "connections are reference-counted objects");
        mControllingClient = connection;
    }
    void setControllingClient(std::nullptr_t) { mControllingClient = nullptr; }
    bool isControlled() const { return !mControllingClient.isNull(); }

    // ---- Collision switch, scope, deletion, copies ----

    // Collision is enabled while the disable count is 0.
    void disableCollision() { mDisableCollisionCount++; }
    void enableCollision() { mDisableCollisionCount--; }
    // Ghosted to every client wherever it is.
    void setScopeAlways();
    // Marks the object Deleted (it then fails every typed query) and queues
    // it on its game's delete list; an object in no game is deleted at once.
    // A second call does nothing.
    void deleteObject(U32 delayMs = 0);
    // clone, with vertices unselected, no game and a new serial number; null
    // when the class cannot be copied. Owned by the caller.
    VtObject *newCopy() const;
    // Where the script proxy keeps its defunct flag; set to 1 on destruction.
    virtual void setProxyFlag(U8 *flag) { mLuaProxyDefunctFlag = flag; }

    // ---- Lua face (scripts see the object as a "VtObject" or a subclass) ----

    // Pushes the object as its most derived class with a Lua face.
    virtual void push(lua_State *L);
    // A script-made object that never joined a game belongs to the script
    // alone; once it joined one, the program owns it for good.
    bool canBeDeletedByLua() const { return !mJoinedGame && !isInDatabase(); }

    // The Lua methods: the object is off the stack, the arguments start at
    // position 1; each returns its result count. The methods with arguments
    // check them against the profile of their name first (a LuaException
    // names the class and the accepted lists).
    S32 lua_getClassId(lua_State *L);
    S32 lua_getObjType(lua_State *L);
    S32 lua_getId(lua_State *L);
    S32 lua_setId(lua_State *L);
    S32 lua_clone(lua_State *L);
    S32 lua_isSelected(lua_State *L);
    S32 lua_setSelected(lua_State *L);
    virtual S32 lua_getLoc(lua_State *L);
    virtual S32 lua_setLoc(lua_State *L);
    virtual S32 lua_getPos(lua_State *L);
    virtual S32 lua_setPos(lua_State *L);
    virtual S32 lua_getTeamIndx(lua_State *L);
    virtual S32 lua_getTeamIndex(lua_State *L);
    virtual S32 lua_setTeam(lua_State *L);
    virtual S32 lua_getOwner(lua_State *L);
    virtual S32 lua_setOwner(lua_State *L);
    // Deletes the object: nothing of it may be touched afterwards.
    virtual S32 lua_removeFromGame(lua_State *L);
    virtual S32 lua_setGeom(lua_State *L);
    virtual S32 lua_getGeom(lua_State *L);

    // Apply a Lua team (1-based), a point, or a point list at the index.
    virtual void setTeamFromLua(lua_State *L, S32 index);
    virtual void setPosFromLua(lua_State *L, S32 index);
    // Replaces the points and runs onPointsChanged.
    virtual void setGeomFromLua(lua_State *L, S32 index);

    // ---- Queries on the object's own database; nothing when in none ----

    void findObjects(GridDatabase::TestFunc testFunc, Vector<DatabaseObject *> &found,
                     const Rect &extents) const;
    void findObjectsByType(U8 typeNumber, Vector<DatabaseObject *> &found, const Rect &extents) const;
    DatabaseObject *findObjectLOS(GridDatabase::TestFunc testFunc, U32 stateIndex, const Point &start,
                                  const Point &end, F32 &collisionTime, Point &surfaceNormal) const;
    // The segment meets the object's collision circle (state 0), or without
    // one its collision polygon, before end; time is along the segment.
    static bool objectIntersectsSegment(const DatabaseObject *object, const Point &start, const Point &end,
                                        F32 &time);
    // A circle of the radius at point touches the collision polygon, or for
    // an object with a collision circle, overlaps it.
    bool collisionPolyPointIntersect(const Point &point, F32 radius) const;

    // Area damage around position: full within innerRadius, falling linearly
    // to 0 at outerRadius; walls shield. A ghost deals knock-back only.
    // Returns the number of ships and robots damaged.
    S32 radiusDamage(const Point &position, S32 innerRadius, S32 outerRadius, GridDatabase::TestFunc testFunc,
                     DamageInfo &info, F32 force);

    static constexpr S32 DefaultRenderSortValue = 2;
    // Where the dock label sits below the dock icon.
    static constexpr F32 DockLabelOffset = 11;

  protected:
    // The Lua constructors that take an optional position: with a state,
    // checks its arguments against the class's "constructor" lists and,
    // given a point, moves the object there.
    void setPosFromLuaConstructor(lua_State *L, const LuaFunctionProfile *profiles, const char *className);

    // For subclasses' clone: copies shape, type number, extent, team, ids,
    // owner and editor state; the copy is in no database and has no ghosts
    // and no script proxy.
    VtObject(const VtObject &other);

    TNL::SafePtr<TNL::Object> mControllingClient;
    TNL::SafePtr<TNL::Object> mOwner;
    S32 mDisableCollisionCount = 0;
    U32 mCreationTime = 0;
    S32 mTeam;
    S32 mSerialNumber = 0;
    S32 mUserAssignedId;
    U8 mOriginalTypeNumber = TypeNumber::Unknown;
    Move mPrevMove;
    Move mCurrentMove;
    StringTableEntry mKillString;
    ObjectHost *mGame = nullptr;        // not owned
    bool mJoinedGame = false;           // addToGame ran at least once
    U8 *mLuaProxyDefunctFlag = nullptr; // not owned
};

} // namespace Vyn
