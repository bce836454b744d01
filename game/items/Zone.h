// Polygonal areas of a level. A Zone is a plain area that only scripts use:
// it lives on the server and in the editor and is never sent to clients.
// GameZone is the base of the zones that game types use (goal, loadout and
// Nexus zones); it adds the update that carries the polygon and the team to
// clients, and has no class registration of its own.
//
// Level line: "Zone x1 y1 x2 y2 x3 y3 ...". Words that begin with an ASCII
// letter are skipped wherever they stand, so option words may sit among the
// numbers. Main thread only.
#pragma once

#include "game/objects/PolygonObject.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class Zone : public PolygonObject
{
    TNL_DECLARE_CLASS(Zone);
    VYN_LUA_DECLARE_CLASS(Zone);

  public:
    // Words of a line after the last one kept are ignored; a polygon needs
    // this many numbers.
    static constexpr S32 MaxKeptWords = 129;
    static constexpr S32 MinPolygonWords = 6;

    // Neutral, type Zone, not ghostable.
    Zone();
    // Lua: () or a polygon of three or more points.
    explicit Zone(lua_State *L);
    Zone *clone() const override { return new Zone(*this); }

    const Vector<Point> *getCollisionPoly() const override { return getOutline(); }
    S32 getRenderSortValue() const override { return -1; }
    void render() override {}
    using PolygonObject::render;
    bool collide(VtObject *other) override { return false; }
    bool canBeHostile() const override { return false; }
    bool canBeNeutral() const override { return false; }
    bool hasTeam() const override { return false; }

    // At least six numbers after skipping words; a polygon of a single
    // point is refused.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;

    // Whether the point lies in the outline (non-zero winding).
    bool containsPoint(const Point &point) const;

    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override;
    const char *getOnScreenName() const override { return "Zone"; }
    const char *getPrettyNamePlural() const override { return "Zones"; }
    const char *getOnDockName() const override { return "Zone"; }
    const char *getEditorHelpString() const override
    {
        return "Generic area, does not appear in-game, possibly useful to scripts.";
    }

    // The words of a line that do not begin with an ASCII letter, in order,
    // at most MaxKeptWords.
    static Vector<const char *> keepNumberWords(S32 argc, const char **argv);

    // Lua: "containsPoint". A script's polygon keeps its first MaxPolyPoints
    // points, as many as a level line and an update carry, so the server,
    // its clients and the saved level hold the same zone.
    void push(lua_State *L) override;
    void setGeomFromLua(lua_State *L, S32 index) override;
    S32 lua_containsPoint(lua_State *L);

  protected:
    Zone(const Zone &other) = default;

    // The zones' Lua constructors: () or a polygon, and with withTeam a
    // team after the polygon; the profiles' "constructor" lists decide.
    void readLuaConstructorArgs(lua_State *L, const LuaFunctionProfile *profiles, const char *className,
                                bool withTeam);
};

class GameZone : public Zone
{
  public:
    // The polygon under GeomMask, then (for zones with a team) the team
    // under TeamMask; subclasses append their own bits.
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

  protected:
    GameZone() = default;
    GameZone(const GameZone &other) = default;

    // The line of a zone with a team: "team x1 y1 x2 y2 ...", words skipped,
    // the team and at least six numbers; written back the same way under
    // the class word.
    bool readTeamAndPolygon(S32 argc, const char **argv, ObjectHost *game);
    std::string teamAndPolygonLevelCode() const;
};

} // namespace Vyn
