/*
 * Fills a wall's polygon from a level line or a script and keeps the editor's wall segments, the
 * derived shape data and the database extent in step with it. Joining a game sets mAlreadyAdded,
 * after which the Lua setters refuse changes.
 */
#include "game/objects/PolyWall.h"

#include "config/GameSettings.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/WallRec.h"
#include "game/objects/WallSegmentManager.h"
#include "media/render/ZoneRenderers.h"
#include "tnl/tnlLog.h"

#include <strings.h>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(PolyWall);
VYN_LEVEL_OBJECT_CLASS(PolyWall);

namespace
{
constexpr const char *AddedPolyWallRefusal = "Can't modify a PolyWall that's already been added to a game!";
} // namespace

PolyWall::PolyWall(lua_State *L)
{
    setObjectTypeNumber(TypeNumber::PolyWall);
    // Profile 1 in luaArgs is the polygon form; otherwise the wall keeps its type number but has
    // no outline yet.
    if (!L || checkMethodArgs(L, luaArgs, luaClassName, "constructor") != 1) return;
    setGeomFromLua(L, 1);
    onGeomChanged();
}

// ---- Lua face ----

const char *const PolyWall::luaClassName = "PolyWall";
const LuaMethod<PolyWall> PolyWall::luaMethods[] = {
    {nullptr, nullptr},
};
const LuaFunctionProfile PolyWall::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Poly, Arg::End}}, 2}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(PolyWall, VtObject);

void PolyWall::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 PolyWall::lua_setPos(lua_State *L)
{
    refuseChangeToAddedWall(L, mAlreadyAdded, AddedPolyWallRefusal);
    return CentroidObject::lua_setPos(L);
}

S32 PolyWall::lua_setGeom(lua_State *L)
{
    refuseChangeToAddedWall(L, mAlreadyAdded, AddedPolyWallRefusal);
    return CentroidObject::lua_setGeom(L);
}

void PolyWall::onGeomChanged()
{
    // A database may have no segment manager, and then only the wall itself is updated.
    if (WallSegmentManager *manager = WallSegmentManager::of(getDatabase()))
        manager->onWallGeomChanged(getDatabase(), this, isSelected(), getSerialNumber());
    onPointsChanged();
    // Goes past PolygonObject's version, which would run onPointsChanged a second time.
    GeomObject::onGeomChanged();
    updateExtentInDatabase();
}

void PolyWall::addToGame(ObjectHost *game, GridDatabase *database)
{
    addWallToGame(*this, game, database);
}

void PolyWall::onAddedToGame(ObjectHost *game)
{
    VtObject::onAddedToGame(game);
    mAlreadyAdded = true;
}

bool PolyWall::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc < MinPolyWallWords) return false;

    // Index of the first x. With grid size 100, "PolyWall 0 0 1 0 1 1" has the minimum seven words
    // and gives (0,0), (100,0), (100,100).
    S32 firstCoord = 1;
    if (strcasecmp(argv[0], "BarrierMakerS") == 0)
    {
        TNL::logTyped(LogLevelError, "BarrierMakerS has been deprecated.  Please use PolyWall instead.");
        firstCoord = 2;
    }
    readGeom(argc, argv, firstCoord, game->getLegacyGridSize());
    updateExtentInDatabase();
    return true;
}

std::string PolyWall::toLevelCode() const
{
    // Writes the class name, so a wall read as BarrierMakerS is saved as PolyWall.
    return appendId(getNetClassRep()->getClassName()) + " " + geomToLevelCode();
}

void PolyWall::renderDock()
{
    const GameSettings *settings = mGame ? mGame->getSettings() : nullptr;
    // Without a game or settings, the default IniSettings colour is used.
    const Color outline = settings ? settings->getWallOutlineColor() : IniSettings().wallOutlineColor;
    renderPolygon(*getFill(), *getOutline(), PolyWallDockFill, outline, 1);
}

} // namespace Vyn
