/*
 * Reads, saves, tests and draws polygon areas that come from level lines, Lua scripts or network
 * updates. Both level-line readers filter their words through keepNumberWords; the one for zones
 * with a team takes the first kept word and hands the rest to Zone::processArguments, so the
 * polygon's rules stand in one place. Lua polygons go through setGeomFromLua instead. The two
 * update methods must handle their flags in the same order.
 */
#include "game/items/Zone.h"

#include "core/GeomUtils.h"
#include "core/StringUtils.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "lua/binding/LuaValues.h"
#include "media/render/ZoneRenderers.h"
#include "tnl/tnlBitStream.h"

namespace Vyn
{

TNL_IMPLEMENT_CLASS(Zone);
VYN_NAME_ONLY_LEVEL_OBJECT_CLASS(Zone);

namespace
{
const Color ZoneEditorColor(1, 1, 1);
} // namespace

Zone::Zone()
{
    setTeam(-1);
    setObjectTypeNumber(TypeNumber::Zone);
}

Zone::Zone(lua_State *L) : Zone()
{
    readLuaConstructorArgs(L, luaArgs, luaClassName, false);
}

// ---- Lua face ----

const char *const Zone::luaClassName = "Zone";
const LuaMethod<Zone> Zone::luaMethods[] = {
    {"containsPoint", &Zone::lua_containsPoint},
    {nullptr, nullptr},
};
// The position of a list is the number checkMethodArgs reports, and readLuaConstructorArgs takes
// list 1 for the polygon, so the two constructor lists must keep their order.
const LuaFunctionProfile Zone::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Poly, Arg::End}}, 2}},
    {"containsPoint", {{{Arg::Pt, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(Zone, VtObject);

void Zone::readLuaConstructorArgs(lua_State *L, const LuaFunctionProfile *profiles, const char *className,
                                  bool withTeam)
{
    if (checkMethodArgs(L, profiles, className, "constructor") != 1) return;
    setGeomFromLua(L, 1);
    // The team is the last argument, hence the top of the stack rather than a fixed index.
    if (withTeam) setTeamFromLua(L, lua_gettop(L));
}

void Zone::push(lua_State *L)
{
    pushLuaObject(L, this);
}

void Zone::setGeomFromLua(lua_State *L, S32 index)
{
    Vector<Point> points = argsToPointList(L, index);
    if (points.size() > MaxPolyPoints) points.resize(MaxPolyPoints);
    setGeom(points);
    onPointsChanged();
}

S32 Zone::lua_containsPoint(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "containsPoint");
    return pushBoolResult(L, containsPoint(argToPoint(L, 1)));
}

Vector<const char *> Zone::keepNumberWords(S32 argc, const char **argv)
{
    Vector<const char *> kept;
    // The limit counts the words kept, not those looked at, so option words use up none of it. The
    // result points at argv's own strings, which must outlive it.
    for (S32 i = 0; i < argc && kept.size() < MaxKeptWords; i++)
        if (!startsWithAsciiLetter(argv[i])) kept.push_back(argv[i]);
    return kept;
}

bool Zone::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc <= 0) return false;
    const Vector<const char *> kept = keepNumberWords(argc, argv);
    if (kept.size() < MinPolygonWords) return false;

    // Reading the points also files the new extent in the database.
    readGeom(kept.size(), kept.address(), 0, game ? game->getLegacyGridSize() : 1.0f);
    const Rect extent = calcExtents();
    // Equal points give an extent of 0 by 0 and refuse the line; a flat polygon such as 0 0 5 0 9
    // 0 is 9 wide and passes.
    return extent.getWidth() != 0 || extent.getHeight() != 0;
}

std::string Zone::toLevelCode() const
{
    return appendId("Zone") + " " + geomToLevelCode();
}

bool Zone::containsPoint(const Point &point) const
{
    const Vector<Point> *poly = getCollisionPoly();
    return poly && polygonContainsPoint(poly->address(), poly->size(), point);
}

void Zone::renderEditor(F32 scale, bool snappingToWallCorners)
{
    renderZone(ZoneEditorColor, *getOutline(), *getFill());
    PolygonObject::renderEditor(scale, snappingToWallCorners);
}

void Zone::renderDock()
{
    renderZone(ZoneEditorColor, *getOutline(), *getFill());
}

// ---- GameZone ----

U32 GameZone::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    if (stream->writeFlag(updateMask & GeomMask)) packGeom(connection, stream);
    // A zone without a team writes no team bit at all, so hasTeam() must give the same answer at
    // both ends, or every later read is out of step.
    if (hasTeam() && stream->writeFlag(updateMask & TeamMask)) writeTeam(stream);
    return 0;
}

bool GameZone::readTeamAndPolygon(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc <= 0) return false;
    Vector<const char *> kept = keepNumberWords(argc, argv);
    // One word more than a polygon needs: 2 0 0 10 0 10 10 gives team 2 and six numbers.
    if (kept.size() < MinPolygonWords + 1) return false;
    setTeam(Vyn::stoi(kept[0]));
    return Zone::processArguments(kept.size() - 1, kept.address() + 1, game);
}

std::string GameZone::teamAndPolygonLevelCode() const
{
    // The class word comes from the object's registered network class, so a subclass is saved
    // under its own name.
    return appendId(getNetClassRep()->getClassName()) + " " + itos(getTeam()) + " " + geomToLevelCode();
}

void GameZone::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    if (stream->readFlag()) unpackGeom(connection, stream);
    if (hasTeam() && stream->readFlag()) readTeam(stream);
}

} // namespace Vyn
