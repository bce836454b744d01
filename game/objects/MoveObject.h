// An item that moves: three kinematic states, a mass and the game's physics.
// A state moves over a time step as a swept circle through the spatial
// database; the earliest contact stops the sweep, walls reflect the velocity,
// other moving objects exchange momentum with it or are pushed out of the
// way, and objects that consume the contact (pickups, projectiles) are
// stepped over. On a client the drawn state is smoothed toward the state the
// server reported.
//
// Units: positions in level units, velocities in units per second, times in
// seconds, angles in radians. The actual state's position is the geometry's
// vertex 0; the others live in the move-state container. Main thread only:
// the collision search shares one process-wide candidate list.
#pragma once

#include "game/objects/Item.h"
#include "game/objects/Move.h"

namespace Vyn
{

class MoveObject : public Item
{
    VYN_LUA_DECLARE_CLASS(MoveObject);

  public:
    // Pushes one object may make per tick, over all its nested pushes.
    static constexpr S32 PushLimitPerTick = 16;
    // Sweeps per move step; a consumed contact does not count.
    static constexpr S32 MaxCollisionTries = 8;
    // Below these a step has nothing left to do (s, units/s).
    static constexpr F32 MinRemainingTime = 1e-6f;
    static constexpr F32 MinMovingSpeed = 1e-5f;
    // A step that used every try and left more than this fraction of its
    // time undone is stuck: its velocity becomes zero.
    static constexpr F32 StuckTimeFraction = 0.98f;
    // A pushed object moves this much longer than it needs to clear (s).
    static constexpr F32 PushTimeMargin = 0.002f;
    // Longest separation time searched (s).
    static constexpr F32 MaxSeparationTime = 100000;
    // Restitution of wall contacts (normal speed kept) and of object contacts
    // along the line of centres.
    static constexpr F32 WallRestitution = 0.7f;
    static constexpr F32 ObjectRestitution = 0.9f;
    // The database extent reaches this far beyond the radius.
    static constexpr F32 ExtentMargin = 10;

    // Client effects of a wall contact: rebound speed scale, the scaled speed
    // above which it is heard and sparks fly, and the gain offset.
    static constexpr F32 WallBounceEffectScale = 0.01f;
    static constexpr F32 MinWallBounceEffect = 0.5f;
    static constexpr F32 WallBounceGainOffset = 0.25f;
    // An object contact is heard above this approach speed (units/s).
    static constexpr F32 MinObjectBounceSoundSpeed = 0.25f;

    // Damage a ship takes from touching an asteroid, and the asteroid from it.
    static constexpr F32 AsteroidCollisionDamage = 1.25f;

    // Client smoothing of the drawn state: its speed limit (or the object's
    // own speed when higher, units/s) and acceleration limit (units/s^2).
    static constexpr F32 MaxSmoothingSpeed = 900;
    static constexpr F32 MaxSmoothingAcceleration = 1800;

    MoveObject(const Point &pos, F32 radius, F32 mass);
    // A script's "MoveObject": at rest at (0, 0), radius 1, mass 1.
    explicit MoveObject(lua_State *L);
    // Marks the script proxy dead.
    ~MoveObject() override = default;

    // ---- States ----

    Point getStatePos(S32 index) const;
    // Index 0 moves the geometry (and the database extent); the outline follows.
    void setStatePos(S32 index, const Point &pos);
    Point getStateVel(S32 index) const { return mMoveStates.getVel(index); }
    void setStateVel(S32 index, const Point &vel) { mMoveStates.setVel(index, vel); }
    F32 getStateAngle(S32 index) const { return mMoveStates.getAngle(index); }
    void setStateAngle(S32 index, F32 angle) { mMoveStates.setAngle(index, angle); }
    void copyMoveState(S32 from, S32 to);

    virtual Point getActualPos() const { return getStatePos(StateActual); }
    virtual Point getRenderVel() const { return getStateVel(StateRender); }
    virtual Point getActualVel() const { return getStateVel(StateActual); }
    virtual void setActualPos(const Point &pos) { setStatePos(StateActual, pos); }
    virtual void setActualVel(const Point &vel) { setStateVel(StateActual, vel); }
    // All three states.
    virtual void setPosVelAng(const Point &pos, const Point &vel, F32 angle);
    F32 getActualAngle() const { return getStateAngle(StateActual); }
    F32 getRenderAngle() const { return getStateAngle(StateRender); }
    void setActualAngle(F32 angle) { setStateAngle(StateActual, angle); }
    void setRenderPos(const Point &pos) { setStatePos(StateRender, pos); }
    void setRenderVel(const Point &vel) { setStateVel(StateRender, vel); }
    void setRenderAngle(F32 angle) { setStateAngle(StateRender, angle); }

    F32 getMass() const { return mMass; }
    void setMass(F32 mass) { mMass = mass; }
    bool isGhostBounced() const { return mGhostBounced; }
    bool isSmoothing() const { return mSmoothing; }

    // ---- Physics ----

    // Moves one state for moveTime seconds and returns the distance from
    // where it started. displacing is set when the call moves this object
    // out of the way of the objects in displacers (the chain that pushes it),
    // none of which it pushes back. Time left when it stops early (tries
    // used up, a displacement refused) is dropped.
    F32 move(F32 moveTime, S32 stateIndex, bool displacing, Vector<TNL::SafePtr<MoveObject>> displacers);
    // The earliest contact of the state's swept circle within collisionTime
    // (in/out, s): the object met, or null; contactPoint is on its surface.
    VtObject *findFirstCollision(S32 stateIndex, F32 &collisionTime, Point &contactPoint);
    // How long other must move along its own velocity to clear this object
    // standing at targetPos; -1 when it never does (or does not move).
    F32 getSeparationTime(S32 stateIndex, MoveObject *other, const Point &targetPos) const;
    void bounceOffWall(S32 stateIndex, const Point &contactPoint);
    void bounceOffObject(S32 stateIndex, MoveObject *other);

    // Client: moves the drawn state toward the actual one, within the
    // smoothing limits, over the current move's duration.
    virtual void updateInterpolation();
    virtual void playCollisionSound(S32 stateIndex, MoveObject *other, F32 speed);
    // The object types the collision search considers.
    virtual GridDatabase::TestFunc getCollisionFilter() const;

    // ---- VtObject ----

    Rect calcExtents() override;
    void onGeomChanged() override;
    Point getPos() const override { return getActualPos(); }
    Point getRenderPos() const override { return getStatePos(StateRender); }
    void setPos(const Point &pos) override;
    bool getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const override;
    void onAddedToGame(ObjectHost *game) override;
    bool isMoveObject() const override { return true; }
    Point getVel() const override { return getActualVel(); }
    // Only resets the push limit: subclasses move in their own idle.
    void idle(IdlePath path) override { mPushLimit = PushLimitPerTick; }
    bool collide(VtObject *other) override { return true; }
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;

    // Lua: "getVel" and "setVel" (one point), the actual velocity.
    void push(lua_State *L) override;
    virtual S32 getVelFromLua(lua_State *L);
    virtual S32 setVelFromLua(lua_State *L);

  protected:
    MoveObject(const MoveObject &other) = default;

    // Both objects' collide answer true; both are always asked.
    bool collidesBothWays(VtObject *other);
    // Client sparks and sound of a fast rebound off a wall.
    void emitWallBounceEffects(const Point &contactPoint, const Point &normal, const Point &vel);
    // Server: the damage exchanged when an asteroid and a ship meet.
    void exchangeAsteroidDamage(MoveObject *other);

    S32 mPushLimit = PushLimitPerTick;
    MoveStates mMoveStates;
    bool mSmoothing = false;
    F32 mMass;
    // Client: a collision with another moving object changed this ghost
    // since the last server update.
    bool mGhostBounced = false;
};

} // namespace Vyn
