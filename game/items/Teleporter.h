// A teleporter moves ships from its origin (vertex 0) to one of its
// destinations, picked at random for each use, and then rests for its
// delay. Level lines that share an origin make one teleporter with several
// destinations on a server (an editor keeps one per line). An engineer
// builds one in play in two steps, entrance then exit; such a teleporter
// has health, can be shot, and breaks apart at health 0, giving its
// resource item back at its origin. The server decides every teleport and
// tells clients through update bits and the two destination events.
//
// Level line: "Teleporter x0 y0 x1 y1 [Delay=seconds]". Main thread only.
#pragma once

#include "core/Timer.h"
#include "game/items/SimpleLine.h"
#include "game/ship/Engineerable.h"
#include "game/ship/TeleporterFace.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlRPC.h"

namespace Vyn
{

class Ship;
class Teleporter;

// A teleporter's destinations, in the order they were added, at most
// MaxDestinations of them. On a server every change is sent to the
// teleporter's ghosts.
class DestManager
{
  public:
    // Few enough that a teleporter's update, which carries them all (8
    // bytes each), fits one packet; far more than levels give one.
    static constexpr S32 MaxDestinations = 128;

    explicit DestManager(Teleporter *owner) : mOwner(owner) {}
    void setOwner(Teleporter *owner) { mOwner = owner; }

    S32 getDestCount() const { return mDests.size(); }
    // With no destination at all, the owner's origin.
    Point getDest(S32 index) const;
    // Uniform over the list; 0 when empty.
    S32 getRandomDest() const;
    // The first destination also becomes the owner's vertex 1. False, and
    // nothing added, when the list is full.
    bool addDest(const Point &dest);
    // With one destination or none, clear.
    void delDest(S32 index);
    // Vertex 1 goes back to the origin.
    void clear();
    void setDest(S32 index, const Point &dest) { mDests[index] = dest; }
    // New entries are (0, 0).
    void resize(S32 count);
    const Vector<Point> &getDestList() const { return mDests; }

  private:
    bool ownerIsOnServer() const;

    Vector<Point> mDests;
    Teleporter *mOwner; // not owned
};

class Teleporter : public SimpleLine, public Engineerable, public TeleporterFace
{
    TNL_DECLARE_CLASS(Teleporter);
    VYN_LUA_DECLARE_CLASS(Teleporter);

  public:
    static constexpr F32 TriggerRadius = 51;
    static constexpr F32 CarryRadius = 99;
    static constexpr F32 BodyRadius = 75;
    static constexpr U32 DefaultDelayMs = 1500;
    static constexpr U32 MinLevelDelayMs = 100;
    static constexpr U32 ExplosionMs = 1000;
    static constexpr U32 DeleteDelayMs = 1500;
    static constexpr S32 LevelNumberCount = 4;
    static constexpr S32 MaxNumberCount = 8;
    static constexpr F32 MergeDistance = 1; // level origins nearer than this are one teleporter
    static constexpr S32 OutlinePointCount = 10;
    static constexpr S32 DelayDecimals = 3;
    static constexpr U8 DestCountBitCount = 16;
    static constexpr U8 HealthBitCount = 6;
    static constexpr F32 DamageFactor = 0.5f; // of every hit, not of repairs
    static constexpr S32 DestroyedResponse = 3; // s2cEngineerResponseEvent

    // Update bits.
    static constexpr U32 InitMask = TNL::BIT(2); // engineered flag, delay, rest time
    static constexpr U32 TeleportMask = TNL::BIT(3);
    static constexpr U32 HealthMask = TNL::BIT(4);
    static constexpr U32 DestroyedMask = TNL::BIT(5);

    // Origin and end at (0, 0), no builder.
    Teleporter();
    // An entrance at origin built by ship (or a level teleporter without).
    Teleporter(const Point &origin, const Point &end, Ship *builder);
    // Lua: (), a point, or two or more points (origin, then destinations).
    explicit Teleporter(lua_State *L);
    Teleporter(const Teleporter &other);
    Teleporter *clone() const override { return new Teleporter(*this); }
    ~Teleporter() override;

    // ---- Shape ----
    const Vector<Point> *getOutline() const override { return &mOutline; }
    // Both vertices, grown by BodyRadius.
    Rect calcExtents() override;
    void onGeomChanging() override { onGeomChanged(); }
    // The first destination follows vertex 1 (the editor drags it).
    void onGeomChanged() override;
    const Vector<Point> *getCollisionPoly() const override { return nullptr; }
    bool getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const override;
    const Vector<Point> *getEditorHitPoly() const override { return GeomObject::getOutline(); }
    // Engineerable: the square of BodyRadius around the origin.
    void refreshExtent() override { computeExtent(); }
    void computeExtent();
    void onEngineerBuilt() override {}
    void setEngineered(bool engineered) override;

    void onAddedToGame(ObjectHost *game) override;
    void idle(IdlePath path) override;
    bool collide(VtObject *other) override;
    void damageObject(DamageInfo *info) override;
    F32 getHealth() const override { return mHealth; }
    bool isDestroyed() const override { return mDestroyed; }
    bool canBeHostile() const override { return false; }
    bool canBeNeutral() const override { return false; }
    bool hasTeam() const override { return false; }

    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;
    void newObjectFromDock(F32 gridSize) override;

    // ---- TeleporterFace ----
    // Destroyed: the resource item back at the origin, deleted later; the
    // builder still waiting to place its exit hears of it.
    void onDestroyed() override;
    void addDest(const Point &dest) override { mDestinations.addDest(dest); }
    bool hasAnyDestination() const override { return mDestinations.getDestCount() > 0; }

    void delDest(S32 index) { mDestinations.delDest(index); }
    void clearDests() { mDestinations.clear(); }
    const DestManager &getDestinations() const { return mDestinations; }
    // First point the origin, the others the destinations; a single point
    // keeps the destinations.
    void setGeom(const Vector<Point> &points) override;

    // Lua: the destinations by 1-based index ("addDest", "delDest",
    // "clearDests", "getDest", "getDestCount"), "getGeom" as the origin
    // and every destination, and "getEngineered"/"setEngineered".
    void push(lua_State *L) override;
    S32 lua_addDest(lua_State *L);
    S32 lua_delDest(lua_State *L);
    S32 lua_clearDests(lua_State *L);
    S32 lua_getDest(lua_State *L);
    S32 lua_getDestCount(lua_State *L);
    // A point moves the origin and keeps the destinations; more points are
    // the origin and the new destinations.
    S32 lua_setGeom(lua_State *L) override;
    S32 lua_getGeom(lua_State *L) override;
    // The origin and the destinations; more than MaxDestinations refused.
    void setGeomFromLua(lua_State *L, S32 index) override;
    S32 lua_getEngineered(lua_State *L);
    S32 lua_setEngineered(lua_State *L);

    // Server: moves the ships on the pad (and the ones near enough to go
    // with them), then rests.
    void doTeleport();
    U32 getDelay() const { return mDelay; }
    const Timer &getTeleportTimer() const { return mTeleportTimer; }
    Ship *getOwnerShip() const;
    S32 getLastDest() const { return mLastDest; }

    // No wall, turret, force field, projector or core of another team than
    // the ship's lies within BodyRadius of the position.
    static bool checkDeploymentPosition(const Point &position, GridDatabase *database, const Ship *ship);

    // ---- Network ----
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;
    // Server: the client now holds the ghost; it gets the whole list.
    void onGhostDelivered(TNL::GhostConnection *connection) override;
    TNL_DECLARE_RPC(s2cAddDestination, (Point dest));
    TNL_DECLARE_RPC(s2cClearDestinations, ());

    using SimpleLine::render;
    void render() override;
    Color getEditorRenderColor() const override { return Color(0, 1, 0); }
    void renderEditorItem() override;
    const char *getOnScreenName() const override { return "Teleporter"; }
    const char *getPrettyNamePlural() const override { return "Teleporters"; }
    const char *getOnDockName() const override { return "Teleporter"; }
    const char *getEditorHelpString() const override { return "Teleports ships from one place to another. [T]"; }

  private:
    void initialize(const Point &origin, const Point &end, Ship *builder);
    void readTeleportPart(TNL::BitStream *stream);
    void readDestroyed();
    // Client: the swirl's size for the timers; 0 draws none.
    F32 getSwirlSize();
    void doExplosion();

    S32 mLastDest = 0;
    bool mDestroyed = false;
    F32 mHealth = 1;
    Vector<Point> mOutline;
    Timer mExplosionTimer;
    Timer mTeleportTimer;
    bool mExplosionDone = false;
    DestManager mDestinations;
    TNL::SafePtr<VtObject> mOwnerShip; // weak: a Ship
    U32 mTimeAccum = 0;
    U32 mDelay = DefaultDelayMs;
};

// What the engineer's deploy request needs of teleporters.
class TeleporterMaker : public TeleporterBuilder
{
  public:
    bool teleporterPlacementIsClear(const Point &position, GridDatabase *database, Ship *ship) override;
    VtObject *makeTeleporter(const Point &position, Ship *ship) override;
};

} // namespace Vyn
