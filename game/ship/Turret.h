// A gun on a wall: while active it turns towards the nearest target in front
// of it whose team differs from its own, leads it, and fires one row of the
// weapon table at it once the gun points there. Neutral turrets shoot every
// team, hostile ones everybody. Only the server aims and fires; clients get
// the aim angle.
//
// Units: angles in radians, times in ms, distances in level units. Main
// thread only.
#pragma once

#include "core/Timer.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/EngineeredItem.h"

namespace Vyn
{

class Turret : public EngineeredItem
{
    TNL_DECLARE_CLASS(Turret);
    VYN_LUA_DECLARE_CLASS(Turret);

  public:
    static constexpr U32 AimMask = FirstFreeEngineeredMask; // 0x100

    // The body: this wide on the wall, the other width this far out.
    static constexpr F32 BaseHalfWidth = 25;
    static constexpr F32 TopHalfWidth = 10;
    static constexpr F32 Height = 45;
    // Shots leave and the gun pivots this far out from the mount point.
    static constexpr F32 AimOriginOffset = 15;
    // Targets are looked for this far out and to each side.
    static constexpr F32 SearchRange = 800;
    // A lead direction at or below this dot product with the normal lies
    // behind the wall's plane, or too far along it.
    static constexpr F32 MinLeadDot = -0.1f;
    static constexpr F32 TurnRatePerMs = 4; // milliradians per ms: 4 rad/s
    static constexpr F32 FireOffset = 35;
    static constexpr F32 BurstFireOffset = 45;
    static constexpr F32 SelectionOffset = 20;
    static constexpr F32 LuaRadius = 15;
    static constexpr F32 MountedEditorRadius = 25;
    // Words of a level line kept for the base reader.
    static constexpr S32 MaxLevelWords = 32;

    // The class registry's: neutral at (0, 0), normal (1, 0).
    Turret();
    Turret(S32 team, const Point &mountPoint, const Point &mountNormal);
    // Lua: (), (point) or (point, team).
    explicit Turret(lua_State *L);

    F32 getAimAngle() const { return mAimAngle; }
    void setAimAngle(F32 angle) { mAimAngle = angle; }
    S32 getWeaponType() const { return mWeaponType; }
    void setWeaponType(S32 weaponType) { mWeaponType = weaponType; }
    const Timer &getFireTimer() const { return mFireTimer; }
    Point getAimOrigin() const { return getPos() + mMountNormal * AimOriginOffset; }

    // The trapezoid of the body.
    static Vector<Point> getTurretGeometry(const Point &mountPoint, const Point &normal);
    Vector<Point> getObjectGeometry(const Point &mountPoint, const Point &normal) const override
    {
        return getTurretGeometry(mountPoint, normal);
    }

    // The target with the nearest lead point: true with the vector from the
    // aim origin to that lead point.
    bool findTarget(Point &leadVector);
    // Server only (IdlePathServer): heals, then aims and fires while active.
    void idle(IdlePath path) override;

    Turret *clone() const override { return new Turret(*this); }
    void onGeomChanged() override;
    void onAddedToGame(ObjectHost *game) override;
    const Vector<Point> *getOutline() const override { return &mCollisionPolygon; }
    bool canBeHostile() const override { return true; }
    bool canBeNeutral() const override { return true; }
    bool hasTeam() const override { return true; }
    F32 getSelectionOffsetMagnitude() const override { return SelectionOffset; }

    // Team, x, y [heal rate] and a "W=" weapon word; words after the weapon
    // word are ignored, as are other words starting with a letter.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    // The base line, then the weapon word unless it is the Turret row.
    std::string toLevelCode() const override;

    using EngineeredItem::render;
    void render() override;
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override;
    F32 getEditorRadius(F32 scale) const override;
    const char *getOnScreenName() const override { return "Turret"; }
    const char *getPrettyNamePlural() const override { return "Turrets"; }
    const char *getOnDockName() const override { return "Turret"; }
    const char *getEditorHelpString() const override
    {
        return "Creates shooting turret.  Can be on a team, neutral, or \"hostile to all\". [Y]";
    }

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    // Lua: "getAimAngle", "setAimAngle" (marks nothing for sending); the
    // position is the aim origin and the radius LuaRadius.
    void push(lua_State *L) override;
    S32 lua_getAimAngle(lua_State *L);
    S32 lua_setAimAngle(lua_State *L);
    S32 lua_getPos(lua_State *L) override;
    S32 getRadiusFromLua(lua_State *L) override;

  protected:
    Turret(const Turret &other) = default;

  private:
    void initialize();
    // The candidate's lead vector from the aim origin; false when the rules
    // skip it.
    bool leadTowards(VtObject *candidate, const Point &origin, Point &lead);
    void aimAndFire(const Point &leadVector, U32 timeMs);
    void fire(const Point &leadVector);
    void drawTurret(const Color &color) const;
    // The editor and the dock: the team colour, white outside a game.
    Color getTeamColorOrWhite() const;

    Timer mFireTimer;
    F32 mAimAngle = 0;
    S32 mWeaponType = WeaponTurret;
};

} // namespace Vyn
