// A core: a large ten-sided item of a team, solid, that turns once every
// PanelTurnMs. Each of its ten armour panels has health of its own; a shot
// wears down the panel facing the point it struck, a repairing ship close
// to a living damaged panel's corners restores it, and when every panel is
// gone the core is destroyed and deleted DeletionDelayMs later. In the core
// game each standing core is a point of its team's score.
//
// Health is given in weapon-damage units and stored in thousandths, as
// damage is taken from a panel.
//
// Level line: "CoreItem team health x y". The server decides the health;
// clients follow the 4-bit panel values and show the heartbeat, the
// explosions and the panel debris. Main thread only.
#pragma once

#include "core/Timer.h"
#include "game/objects/Item.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class CoreItem : public Item
{
    TNL_DECLARE_CLASS(CoreItem);
    VYN_LUA_DECLARE_CLASS(CoreItem);

  public:
    static constexpr S32 PanelCount = 10;
    static constexpr F32 Radius = 200;
    static constexpr F32 CollisionRadius = 100;
    static constexpr F32 PanelRadius = 100;
    static constexpr F32 DefaultHealth = 40;
    static constexpr F32 HealthScale = 1000; // level units per stored unit
    inline static constexpr const char *NonPositiveHealthMessage = "CoreItem health must be above 0";
    // One turn every 16384 ms of game clock.
    static constexpr U32 PanelTurnMask = 0x3FFF;
    static constexpr F32 PanelTurnMs = 16384;
    // A repairer reaches a panel within this of either of its corners.
    static constexpr F32 RepairReachSquared = 65 * 65;
    static constexpr F32 RepairPointShare = 0.6f; // of the way to the panel
    static constexpr U32 DeletionDelayMs = 1800;
    static constexpr U32 AttackedMs = 600;
    static constexpr U32 ExplosionIntervalMs = 600;
    static constexpr S32 ExplosionCount = 3;
    static constexpr U32 HeartbeatFullMs = 2000;
    static constexpr U32 HeartbeatMinMs = 500;
    static constexpr U32 HeartbeatRangeMs = 1500;
    static constexpr S32 MinLevelWords = 4;

    // Update bits after Item's.
    static constexpr U32 AttackedMask = TNL::BIT(3);  // 0x8
    static constexpr U32 DestroyedMask = TNL::BIT(4); // 0x10
    static constexpr U32 FirstPanelMask = TNL::BIT(5); // 0x20, panel i is this << i
    static constexpr U8 PanelHealthBitCount = 4;
    static constexpr U32 PanelHealthSteps = 15;

    // Sounds of the table.
    static constexpr U32 SoundHeartbeat = 47;
    static constexpr U32 SoundExplode = 48;
    static constexpr U32 SoundPanelExplode = 49;

    struct PanelGeometry
    {
        Point corners[PanelCount];
        Point edgeMidpoints[PanelCount];
        Point repairPoints[PanelCount];
        F32 angle = 0; // radians
    };

    CoreItem();
    // Lua: (), (point, team) or (point, team, full health).
    explicit CoreItem(lua_State *L);
    // Leaves the core game's list.
    ~CoreItem() override;
    CoreItem *clone() const override { return new CoreItem(*this); }

    // Full health in level units; every panel is full.
    void setStartingHealth(F32 health);
    F32 getStartingHealth() const { return mStartingHealth; }
    F32 getPanelFullHealth() const { return mPanelFullHealth; }
    F32 getPanelHealth(S32 panel) const { return mPanelHealth[panel]; }
    // Sum of the panels over the full health, 0 to 1.
    F32 getHealth() const override;

    // Lua: "getCurrentHealth" and "getFullHealth" in level units,
    // "setFullHealth"; "setTeam" moves the core's point of score.
    void push(lua_State *L) override;
    S32 lua_getCurrentHealth(lua_State *L);
    S32 lua_getFullHealth(lua_State *L);
    S32 lua_setFullHealth(lua_State *L);
    S32 lua_setTeam(lua_State *L) override;
    bool isDestroyed() const override { return mDestroyed; }
    bool isUnderAttack() const { return mUnderAttack; }
    bool isAttackedTimerRunning() const { return mAttackedTimer.getCurrent() != 0; }

    // The outline at this game-clock time (ms).
    PanelGeometry getPanelGeometry(U32 gameTimeMs) const;
    PanelGeometry getPanelGeometry() const;
    // The panel a point at this angle from the centre faces.
    static S32 panelAt(const Point &centre, const Point &point, F32 geometryAngle);
    // The stored panel health as the 4-bit value of an update.
    static U32 panelHealthBits(F32 health, F32 fullHealth);

    void onAddedToGame(ObjectHost *game) override;
    void idle(IdlePath path) override;
    bool collide(VtObject *other) override { return true; }
    bool getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const override;
    // The repair point of every living damaged panel in reach of the origin.
    Vector<Point> getRepairLocations(const Point &repairOrigin) override;
    // Server: repair (negative amounts) or damage to the struck panel.
    void damageObject(DamageInfo *damageInfo) override;
    bool canBeHostile() const override { return false; }
    bool canBeNeutral() const override { return false; }

    // team health x y; fewer words, or a health that is not above 0, are
    // refused.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    void renderItem(const Point &pos) override;
    void renderDock() override;
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    const char *getOnScreenName() const override { return "Core"; }
    const char *getPrettyNamePlural() const override { return "Cores"; }
    const char *getOnDockName() const override { return "Core"; }
    const char *getEditorHelpString() const override { return "Core.  Destroy to score."; }
    // "Health", the level's value to the nearest whole number.
    void fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const override;
    F32 getEditorRadius(F32 scale) const override { return CollisionRadius * scale + 5; }

  protected:
    CoreItem(const CoreItem &other) = default;

  private:
    // setStartingHealth with the number at the index, unless it is not finite.
    void setFullHealthFromLua(lua_State *L, S32 index);

    bool isInReach(const PanelGeometry &geometry, S32 panel, const Point &pos) const;
    void repair(const Point &repairer, F32 amount);
    // Nothing of the core may be touched after this: the game may end in it.
    void destroy(VtObject *destroyer);
    void idleClient(U32 timeDelta);
    void emitNextExplosion();
    void emitPanelDebris(S32 panel);
    void emitPanelSparks();
    void onDestroyedOnClient();
    U32 gameClock() const;

    S32 mExplosionCount = 0;
    bool mDestroyed = false;
    bool mUnderAttack = false;
    F32 mStartingHealth = 0;
    F32 mPanelFullHealth = 0;
    F32 mPanelHealth[PanelCount] = {};
    Timer mHeartbeatTimer{HeartbeatFullMs};
    Timer mExplosionTimer;
    Timer mAttackedTimer;
};

} // namespace Vyn
