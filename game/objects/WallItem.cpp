/*
 * Keeps a wall's spine and width, and derives from them the segment end points, the extent and the
 * level line. Changes made in the editor or while a script constructs the wall end in
 * onGeomChanged, which refreshes the end points before the wall segment model and the extent.
 * Joining a game sets mAlreadyAdded, and from then on the Lua setters ask refuseChangeToAddedWall
 * before they touch anything.
 */
#include "game/objects/WallItem.h"

#include "core/PolygonOps.h"
#include "core/StringUtils.h"
#include "game/objects/EditorVertexView.h"
#include "game/objects/WallRec.h"
#include "game/objects/WallSegmentManager.h"
#include "media/render/ZoneRenderers.h"

#include <algorithm>

namespace Vyn
{

namespace
{
constexpr const char *AddedWallRefusal = "Can't modify a wall that's already been added to a game!";
} // namespace

WallItem::WallItem(lua_State *L)
{
    setObjectTypeNumber(TypeNumber::WallItem);
    setNewGeometry(geomPolyLine);
    if (!L || checkMethodArgs(L, luaArgs, luaClassName, "constructor") != 1) return;
    // The points stop at the width, the last argument.
    setWidth(argToInt(L, lua_gettop(L)));
    // The width is already set at this point because onGeomChanged works out the end points from
    // both spine and width.
    setGeomFromLua(L, 1);
    onGeomChanged();
}

// ---- Lua face ----

const char *const WallItem::luaClassName = "WallItem";
const LuaMethod<WallItem> WallItem::luaMethods[] = {
    {"getWidth", &WallItem::lua_getWidth},
    {"setWidth", &WallItem::lua_setWidth},
    {nullptr, nullptr},
};
const LuaFunctionProfile WallItem::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Line, Arg::Int, Arg::End}}, 2}},
    {"setWidth", {{{Arg::Int, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(WallItem, VtObject);

// The body matches VtObject::push, but here "this" is a WallItem pointer, so pushLuaObject
// receives the wall's own type.
void WallItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 WallItem::lua_getWidth(lua_State *L)
{
    return pushIntResult(L, mWidth);
}

S32 WallItem::lua_setWidth(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setWidth");
    // The refusal leaves by exception, so the width is untouched when a script is turned away.
    refuseChangeToAddedWall(L, mAlreadyAdded, AddedWallRefusal);
    setWidth(argToInt(L, 1));
    return 0;
}

S32 WallItem::lua_setPos(lua_State *L)
{
    refuseChangeToAddedWall(L, mAlreadyAdded, AddedWallRefusal);
    return CentroidObject::lua_setPos(L);
}

S32 WallItem::lua_setGeom(lua_State *L)
{
    refuseChangeToAddedWall(L, mAlreadyAdded, AddedWallRefusal);
    return CentroidObject::lua_setGeom(L);
}

void WallItem::setWidth(S32 width)
{
    mWidth = std::clamp(width, MinWallWidth, MaxWallWidth);
}

void WallItem::changeWidth(S32 step)
{
    S32 width = mWidth;
    // With a step of 10, a width of 53 goes to 53 + 10 - 3 = 60, and 50 also goes to 60.
    if (step >= 1)
        width += step - width % step;
    else
    {
        const S32 down = -step;
        const S32 remainder = down == 0 ? 0 : width % down;
        // With a step of -10, 53 loses its remainder of 3 and becomes 50, while 50 has none and
        // loses the whole 10. A step of 0 changes nothing; testing down for 0 avoids a division by
        // zero.
        width -= remainder != 0 ? remainder : down;
    }
    setWidth(width);
    onGeomChanged();
}

void WallItem::updateCollisionOutline()
{
    computeWallSegmentEndPoints(*getOutline(), F32(mWidth), mSegmentEndPoints);
}

Rect WallItem::calcExtents()
{
    // The same box the wall segment model gives a wall line, so a wall in a
    // database without that model still reports where it is.
    Vector<Point> endPoints;
    computeWallSegmentEndPoints(*getOutline(), F32(mWidth), endPoints);
    if (endPoints.size() < 2) return getExtent();

    Rect extent;
    Vector<Point> corners;
    for (S32 i = 0; i + 1 < endPoints.size(); i += 2)
    {
        buildWallSegmentOutline(endPoints[i], endPoints[i + 1], F32(mWidth), corners);
        // The first rectangle replaces the extent instead of joining it, so the initial value of
        // the Rect never widens the box.
        if (i == 0)
            extent.set(corners);
        else
            extent.unionRect(Rect(corners));
    }
    return extent;
}

void WallItem::onGeomChanged()
{
    updateCollisionOutline();
    // A wall in no database, or in one without the segment model, gets null here and updates only
    // itself.
    if (WallSegmentManager *manager = WallSegmentManager::of(getDatabase()))
        manager->onWallGeomChanged(getDatabase(), this, isSelected(), getSerialNumber());
    onPointsChanged();
    VtObject::onGeomChanged();
}

void WallItem::addToGame(ObjectHost *game, GridDatabase *database)
{
    addWallToGame(*this, game, database);
}

void WallItem::onAddedToGame(ObjectHost *game)
{
    VtObject::onAddedToGame(game);
    mAlreadyAdded = true;
}

bool WallItem::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    // The shortest valid line is "BarrierMaker 50 0 0 1 0": the width is word 1 and the points
    // start at word 2.
    if (argc < MinWallItemWords) return false;
    setWidth(Vyn::stoi(argv[1]));
    readGeom(argc, argv, 2, game->getLegacyGridSize());
    updateExtentInDatabase();
    return true;
}

std::string WallItem::toLevelCode() const
{
    return appendId("BarrierMaker") + " " + itos(mWidth) + " " + geomToLevelCode();
}

void WallItem::fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const
{
    keys.push_back("Width");
    values.push_back(itos(mWidth));
}

void WallItem::renderEditor(F32 scale, bool snappingToWallCorners)
{
    const Color spine(WallSpineGrey);
    renderLine(*getOutline(), isSelected() || isLitUp() ? nullptr : &spine);
    renderVertexMarkers(EditorVertexView(*this), isLitUp(), scale);
}

} // namespace Vyn
