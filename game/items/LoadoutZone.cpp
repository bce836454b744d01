/*
 * Gives ships their chosen loadout on contact, through collide, which hands the ship to the game
 * and leaves the change to it. The polygon and team come from the level line or a script, using
 * the shared zone readers. The server keeps the zone in scope for all clients, whose ghosts only
 * draw it.
 */
#include "game/items/LoadoutZone.h"

#include "game/Game.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "media/render/ZoneRenderers.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(LoadoutZone);
VYN_LEVEL_OBJECT_CLASS(LoadoutZone);

LoadoutZone::LoadoutZone()
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::LoadoutZone);
    setTeam(-1);
}

LoadoutZone::LoadoutZone(lua_State *L) : LoadoutZone()
{
    readLuaConstructorArgs(L, luaArgs, luaClassName, true);
}

const char *const LoadoutZone::luaClassName = "LoadoutZone";
const LuaMethod<LoadoutZone> LoadoutZone::luaMethods[] = {{nullptr, nullptr}};
const LuaFunctionProfile LoadoutZone::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Poly, Arg::TeamIndex, Arg::End}}, 2}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(LoadoutZone, Zone);

void LoadoutZone::push(lua_State *L)
{
    pushLuaObject(L, this);
}

void LoadoutZone::onAddedToGame(ObjectHost *game)
{
    GameZone::onAddedToGame(game);
    if (!isGhost()) setScopeAlways();
}

bool LoadoutZone::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    return readTeamAndPolygon(argc, argv, game);
}

std::string LoadoutZone::toLevelCode() const
{
    return teamAndPolygonLevelCode();
}

bool LoadoutZone::collide(VtObject *other)
{
    if (isGhost()) return false;
    // A zone of team 0 ignores a ship of team 1, while a neutral zone (-1) accepts both. The
    // result is false on every path, so contact never stops the ship.
    if (other->getTeam() != getTeam() && getTeam() != -1) return false;
    if (isShipType(other->getObjectTypeNumber()))
        if (Game *game = getGame()) game->updateShipLoadout(other);
    return false;
}

void LoadoutZone::render()
{
    renderLoadoutZone(getColor(), *getOutline(), *getFill(), getCentroid(), getLabelAngle());
}

void LoadoutZone::renderEditor(F32 scale, bool snappingToWallCorners)
{
    render();
    PolygonObject::renderEditor(scale, snappingToWallCorners);
}

void LoadoutZone::renderDock()
{
    // Drawn without the label that render places at the centroid.
    renderZone(getColor(), *getOutline(), *getFill());
}

} // namespace Vyn
