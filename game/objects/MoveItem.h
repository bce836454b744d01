// Moving objects that are not ships: balls, flags, resource items, asteroids,
// test items and the slow projectiles. Each tick runs the move step; the
// server decides when the position must be sent again, a client extrapolates
// what it receives, undoes client-side collisions the server did not confirm
// and smooths what it draws.
//
// VelocityItem keeps a fixed speed in a random direction (asteroids).
// Main thread only.
#pragma once

#include "game/objects/MoveObject.h"

namespace Vyn
{

class MoveItem : public MoveObject
{
  public:
    // Update bits after Item's: 0x10 is each subclass's own, then position
    // (with velocity) and warp (the new position is not smoothed).
    static constexpr U32 FirstClassMask = Item::FirstFreeItemMask << 1; // 0x10
    static constexpr U32 PositionMask = FirstClassMask << 1;            // 0x20
    static constexpr U32 WarpMask = PositionMask << 1;                  // 0x40
    static constexpr U32 SecondClassMask = WarpMask << 1;               // 0x80

    // Compressed velocities up to this length travel as direction and length.
    static constexpr U32 MaxCompressedSpeed = 511;

    // Server: a full budget of position updates, spent at (speed + this)
    // per second, and the velocity change (squared, (units/s)^2) sent at once.
    static constexpr F32 FullUpdateBudget = 100;
    static constexpr F32 UpdateBudgetSpeedOffset = 20;
    static constexpr F32 VelocityChangeToSendSquared = 100;
    // Client: how long an unconfirmed client-side bounce lasts before the
    // server's last state returns (s), for an item the server showed at rest
    // (speed squared below the threshold) and for a moving one.
    static constexpr F32 RestingSpeedSquared = 0.0001f;
    static constexpr F32 RestingBounceUndoTime = 0.5f;
    static constexpr F32 MovingBounceUndoTime = 5.0f;

    MoveItem(const Point &pos, bool collideable, F32 radius, F32 mass);

    // Knock-back as a damage response: the velocity along the line from the
    // hit point changes by 0.3 of the impulse's excess over it, per mass.
    void applyImpulse(const DamageInfo *damageInfo);
    void setCollideable(bool collideable) { mCollideable = collideable; }
    bool isCollideable() const { return mCollideable; }
    void markPositionDirty() { markDirty(PositionMask); }
    F32 getUpdateBudget() const { return mUpdateBudget; }

    // Draws the item with an alpha; flags and resource items fill it in.
    virtual void renderItemAlpha(const Point &pos, F32 alpha) {}

    using MoveObject::render;
    void render() override { renderItem(getRenderPos()); }
    void renderItem(const Point &pos) override {}
    // Moves the actual state, then sends (server) or smooths (client).
    void idle(IdlePath path) override;
    bool collide(VtObject *other) override { return mCollideable; }
    // Marks the position for sending only when it changes.
    void setActualPos(const Point &pos) override;
    // Always marks the position for sending.
    void setActualVel(const Point &vel) override;

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

  protected:
    MoveItem(const MoveItem &other) = default;

    // Server: marks the position when it must be sent again.
    void updateServerSending(F32 dt);

    // Server: position-update budget; client: seconds until a client-side
    // collision is undone.
    F32 mUpdateBudget = 0;
    Point mLastSentVel;
    bool mCollideable;
};

class VelocityItem : public MoveItem
{
  public:
    // Collideable, heading in a random direction at the speed.
    VelocityItem(const Point &pos, F32 speed, F32 radius, F32 mass);

    // Velocity (cos angle, sin angle) x speed.
    void setPosAng(const Point &pos, F32 angle);
    // Keeps the actual velocity whatever is given: level loading and editor
    // placement do not stop the item.
    void setPosVelAng(const Point &pos, const Point &vel, F32 angle) override;
    F32 getSpeed() const { return mSpeed; }

  protected:
    VelocityItem(const VelocityItem &other) = default;

    F32 mSpeed;
};

} // namespace Vyn
