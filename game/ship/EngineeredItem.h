// The common base of the turret and the force-field projector: an item fixed
// at a mount point on a wall, with an outward mount normal, health 0..1 and a
// heal rate. At DisabledThreshold and above it is active; below it does
// nothing and returns to its original team. Positive damage counts a
// quarter; repairs count in full, and repairing a neutral item across the
// threshold hands it to the repairer's team. A player-built item dies at
// health exactly 0 and gives its resource item back in front of itself; a
// level's item stays, disabled, and can be repaired.
//
// The server owns the real items; clients hold ghosts that receive mount,
// health and team and play the destruction effect. On a database with a
// wall segment model the model remounts the item (mountToWall) whenever the
// walls change. Units: health 0..1, heal rate in seconds per step of
// HealStep, times in ms. Main thread only.
#pragma once

#include "core/SharedConstants.h"
#include "core/Timer.h"
#include "game/objects/Item.h"
#include "game/objects/WallMountedItem.h"
#include "game/ship/Engineerable.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class EngineeredItem : public Item, public Engineerable, public WallMountedItem
{
    VYN_LUA_DECLARE_CLASS(EngineeredItem);

  public:
    static constexpr F32 DisabledThreshold = 0.25f;
    static constexpr F32 HealStep = 0.1f;
    // Positive damage removes this fraction of its amount.
    static constexpr F32 DamageReductionFactor = 0.25f;
    static constexpr F32 MountSearchRadius = 100;
    static constexpr F32 Radius = 7;
    // findAnchorPoint's rays, and how far an anchor may slide along the wall.
    static constexpr S32 AnchorRayCount = 16;
    static constexpr F32 AnchorRayBackOff = 0.001f; // of the ray, behind the point
    static constexpr F32 AnchorSlideHalfLength = 5;
    // A destroyed item leaves the game this much later (ms).
    static constexpr U32 DestroyedDeleteDelayMs = 500;
    // Level heal rates travel in 16 bits.
    static constexpr S32 MaxHealRate = 65535;
    static constexpr U8 HealRateBitCount = 16;
    static constexpr U8 HealthBitCount = 5;
    // How a disabled item's health reads back: never as active.
    static constexpr F32 DisabledHealthReadScale = 0.2475f;

    // Update bits (VtObject's TeamMask 0x2 is shared).
    static constexpr U32 InitialMask = TNL::BIT(5);
    static constexpr U32 HealthMask = TNL::BIT(6);
    static constexpr U32 HealRateMask = TNL::BIT(7);
    static constexpr U32 FirstFreeEngineeredMask = TNL::BIT(8);

    static constexpr U32 SfxDestroyed = 21; // the ship explosion

    EngineeredItem(S32 team, const Point &mountPoint, const Point &mountNormal);
    // Lua: the bare item, neutral with full health, radius 1, normal (0, 0)
    // and no body.
    explicit EngineeredItem(lua_State *L);
    ~EngineeredItem() override = default;

    // ---- State ----
    bool isActive() const { return mHealth >= DisabledThreshold; }
    F32 getHealth() const override { return mHealth; }
    bool isDestroyed() const override { return mDestroyed; }
    const Point &getMountNormal() const { return mMountNormal; }
    bool isMounted() const { return mMounted; }
    S32 getOriginalTeam() const { return mOriginalTeam; }
    S32 getHealRate() const { return mHealRate; }
    // Seconds per heal step; the timer keeps its remaining time.
    void setHealRate(S32 seconds);
    const Timer &getHealTimer() const { return mHealTimer; }
    void setEngineered(bool engineered) override;
    const Vector<Point> &getCollisionPolygon() const { return mCollisionPolygon; }

    // ---- Subclass hooks ----
    virtual F32 getSelectionOffsetMagnitude() const { return 0; }
    virtual void onDestroyed() {}
    virtual void onDisabled() {}
    virtual void onEnabled() {}
    // The body for a mount point and normal; empty here.
    virtual Vector<Point> getObjectGeometry(const Point &mountPoint, const Point &normal) const
    {
        return Vector<Point>();
    }

    // ---- Mounting ----
    // The first wall object (by the type test) that one of the rays of
    // radius r around p meets, nearest first; anchor and normal where it was
    // hit. Null when no ray meets one.
    static DatabaseObject *findAnchorPoint(GridDatabase *database, const Point &p, F32 r, U32 stateIndex,
                                           GridDatabase::TestFunc test, Point &anchor, Point &normal);
    // On the wall segment model's walls: mounted on the nearest one within
    // MountSearchRadius, or unmounted at p.
    void mountToWall(const Point &p, WallSegmentManager *manager) override;
    WallSegment *getMountSegment() const override { return mMountSegment; }
    void setMountSegment(WallSegment *segment) { mMountSegment = segment; }
    // On the game's real walls: one unit in front of the nearest, or at p
    // with normal (1, 0).
    void findMountPoint(ObjectHost *game, const Point &p);
    void rebuildCollisionPolygon();

    // ---- Health ----
    void damageObject(DamageInfo *info) override;
    // One healing step of the server idle (ms).
    void healObject(U32 timeMs);
    // Client: the destruction effect.
    void explode();

    // ---- Engineerable ----
    void refreshExtent() override;
    void onEngineerBuilt() override { onEnabled(); }

    // ---- VtObject ----
    void onGeomChanged() override;
    void setPos(const Point &pos) override;
    void onAddedToGame(ObjectHost *game) override;
    bool collide(VtObject *other) override { return true; }
    // The body, not the item's circle, takes hits.
    bool getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const override { return false; }
    const Vector<Point> *getCollisionPoly() const override { return &mCollisionPolygon; }
    Rect calcExtents() override;
    // Team, x, y and an optional heal rate (0 .. MaxHealRate); false for
    // fewer than three words.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    // "Class team x y healRate", with "!" and the level id when it has one.
    std::string toLevelCode() const override;
    Point getEditorSelectionOffset(F32 scale) const override;
    void setSnapped(bool snapped) override { mMounted = snapped; }
    void fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const override;

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    // ---- Lua face ----
    // "setHealth" ends at the health given through damage or repair, with
    // every state change they bring; "setHealRate" refuses a negative rate
    // and answers the rate kept. A position or geometry from Lua mounts the
    // item on the add-target game's walls.
    void push(lua_State *L) override;
    S32 lua_isActive(lua_State *L);
    S32 lua_getMountAngle(lua_State *L);
    S32 lua_getHealth(lua_State *L);
    S32 lua_setHealth(lua_State *L);
    S32 lua_getDisabledThreshold(lua_State *L);
    S32 lua_getHealRate(lua_State *L);
    S32 lua_setHealRate(lua_State *L);
    S32 lua_getEngineered(lua_State *L);
    S32 lua_setEngineered(lua_State *L);
    S32 lua_setGeom(lua_State *L) override;
    void setPosFromLua(lua_State *L, S32 index) override;

  protected:
    EngineeredItem(const EngineeredItem &other) = default;
    // Lua constructors of the subclasses: neutral at (0, 0) with normal
    // (1, 0); then a point mounts it and a team sets its team.
    void readLuaConstructorArgs(lua_State *L, const LuaFunctionProfile *profiles, const char *className);

    // The class word, team, position and heal rate of the level line.
    std::string engineeredLevelCode() const;
    // Reads the level words given (team, x, y [, heal rate]).
    bool readLevelWords(S32 argc, const char **argv, ObjectHost *game);

    F32 mHealth = 1.0f;
    Point mMountNormal;
    bool mDestroyed = false;
    S32 mOriginalTeam;
    bool mMounted = false;
    S32 mHealRate = 0;
    Timer mHealTimer;
    Vector<Point> mCollisionPolygon;
    WallSegment *mMountSegment = nullptr; // not owned

  private:
    void reportDisabled(VtObject *damager);
};

} // namespace Vyn
