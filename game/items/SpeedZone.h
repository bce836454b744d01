// An arrow on the map that flings ships along it: its line runs from vertex
// 0 (the tail) to vertex 1 (the head), drawn as two chevrons whose outline a
// ship touches. Options snap ships onto the centre line and turn the arrow
// slowly with game time. The server pushes every ship; a client pushes only
// its own (its prediction), and plays the zone's sound when the server says
// a ship was pushed. Every client holds every speed zone.
//
// Level line: "SpeedZone x0 y0 x1 y1 [speed] [SnapEnabled] [Rotate=r]",
// options in any place and letter case. Main thread only: the snap test
// flag is process-wide.
#pragma once

#include "game/items/SimpleLine.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class MoveObject;

class SpeedZone : public SimpleLine
{
    TNL_DECLARE_CLASS(SpeedZone);
    VYN_LUA_DECLARE_CLASS(SpeedZone);

  public:
    static constexpr U16 DefaultSpeed = 2000;
    static constexpr S32 MinSpeed = 500;
    static constexpr S32 MaxSpeed = 5000;
    // The editor menu's speed counter before it is filled from a zone.
    static constexpr S32 EditorMenuInitialSpeed = 999;
    static constexpr S32 EditorMenuSpeedStep = 100;
    static constexpr S32 MinNumberCount = 4;
    static constexpr S32 MaxNumberCount = 8;
    static constexpr S32 RotationDecimals = 4;
    // Chevrons: each this long, this far apart, this wide each side.
    static constexpr S32 ChevronPointCount = 6;
    static constexpr F32 ChevronSpacing = 46;
    static constexpr F32 ChevronHalfWidth = 19;
    // A push adds (or sets, when snapping) this many times the zone speed.
    static constexpr F32 PushFactor = 1.5f;
    // The arrow's direction counts within half the speed of the heading;
    // a snapping zone's the hundredth of that while updateCount is below
    // SnapStrictUpdates.
    static constexpr F32 HeadingThresholdFactor = 0.5f;
    static constexpr F32 SnapThresholdFactor = 0.01f;
    static constexpr U32 SnapStrictUpdates = 3;
    static constexpr F32 KeepSpeedFactor = 0.8f;
    // Snap moves the ship this fraction of the zone's velocity ahead.
    static constexpr F32 SnapLead = 0.001f;

    // Update bits: the line and settings; a ship was pushed (its own bit,
    // so a team change plays no push sound).
    static constexpr U32 SettingsMask = VtObject::GeomMask;
    static constexpr U32 PushedMask = VtObject::FirstFreeMask;
    static constexpr U8 SpeedBitCount = 16;

    // Speed 2000, no snap, no rotation, ghostable, type SpeedZone.
    SpeedZone();
    // Lua: (), two points, or two points and a speed (held within
    // MinSpeed..MaxSpeed).
    explicit SpeedZone(lua_State *L);
    SpeedZone *clone() const override { return new SpeedZone(*this); }

    // The five-point outline around both chevrons.
    const Vector<Point> *getOutline() const override { return &mOutline; }
    const Vector<Point> *getCollisionPoly() const override { return &mOutline; }
    const Vector<Point> *getEditorHitPoly() const override { return GeomObject::getOutline(); }
    Rect calcExtents() override;
    void onGeomChanging() override { onGeomChanged(); }
    void onGeomChanged() override;
    void onAddedToGame(ObjectHost *game) override;
    S32 getRenderSortValue() const override { return 0; }
    // Turns the arrow while it rotates.
    void idle(IdlePath path) override;
    // Ships and robots only; on a client only its own ship.
    bool collide(VtObject *other) override;
    // The push; always true, so the physics never bounces off the zone.
    bool collided(VtObject *other, U32 stateIndex) override;
    bool canBeHostile() const override { return false; }
    bool canBeNeutral() const override { return false; }
    bool hasTeam() const override { return false; }

    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;

    // 500..5000; marks SettingsMask.
    void setSpeed(S32 speed);
    U16 getSpeed() const { return mSpeed; }
    void setSnapping(bool snap);
    bool getSnapping() const { return mSnap; }
    F32 getRotation() const { return mRotation; }
    // The new head (an end point, not a direction); marks SettingsMask.
    void setDir(const Point &end);
    // Unit vector tail to head, unrotated; a zero line gives (1, 0).
    Point getDir() const;
    // The chevrons from the arrow turned by the rotation so far.
    void preparePoints();
    const Vector<Point> &getPoints() const { return mPoints; }
    // The twelve chevron points and the outline of an arrow.
    static void generatePoints(const Point &start, const Point &end, Vector<Point> &points,
                               Vector<Point> &outline);
    // The head as the arrow points now (turned by rotation and game time).
    Point getRotatedEnd() const;

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;
    U32 getUpdateCount() const { return mUpdateCount; }

    // Lua: "setDir" (the arrow's head), "getDir", "setSpeed" (any speed the
    // update's 16 bits carry, unlike the level line), "getSpeed",
    // "setSnapping", "getSnapping".
    void push(lua_State *L) override;
    S32 lua_setDir(lua_State *L);
    S32 lua_getDir(lua_State *L);
    S32 lua_setSpeed(lua_State *L);
    S32 lua_getSpeed(lua_State *L);
    S32 lua_setSnapping(lua_State *L);
    S32 lua_getSnapping(lua_State *L);

    using SimpleLine::render;
    void render() override;
    Color getEditorRenderColor() const override { return Color(1, 0, 0); }
    void renderEditorItem() override { render(); }
    const char *getOnScreenName() const override { return "GoFast"; }
    const char *getPrettyNamePlural() const override { return "GoFasts"; }
    const char *getOnDockName() const override { return "GoFast"; }
    const char *getEditorHelpString() const override { return "Makes ships go fast in direction of arrow. [P]"; }
    void fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const override;
    // The editor's menu: "Speed:" and "Snapping:".
    const std::vector<MenuItemDesc> *getAttributeMenu() const override;
    void startEditingAttrs(AttributeValues &values) const override;
    void doneEditingAttrs(const AttributeValues &values) override;

  protected:
    SpeedZone(const SpeedZone &other) = default;

  private:
    // Moves the ship's state onto the centre line unless something is in
    // the way; false when it is (the state is then as it was).
    bool snapOntoLine(MoveObject *ship, S32 stateIndex, const Point &start, const Point &end,
                      const Point &dir);
    void tellPushed(MoveObject *ship);

    Vector<Point> mPoints;
    Vector<Point> mOutline;
    U16 mSpeed = DefaultSpeed;
    bool mSnap = false;
    F32 mRotation = 0; // radians per second
    U32 mUpdateCount = 0;
};

} // namespace Vyn
