// The Lua face of every game object: the "VtObject" class, its methods and
// the team numbering at the Lua boundary.
#include "game/objects/VtObject.h"

#include "core/Geometry.h"
#include "tnl/tnlLog.h"

#include <map>

namespace Vyn
{

namespace
{
// A script may call one every tick: each name's line is counted, not repeated.
void logDeprecated(const char *oldName, const char *newName, const char *note = "")
{
    // The key is the address of the name, not its text. Each old name is passed as a literal from
    // a single place below, so each gets one entry, and its count lasts as long as the program
    // runs.
    static std::map<const char *, TNL::RepeatedLogLine> lines;
    lines[oldName].log(TNL::LuaBotMessage,
                       "'%s()' is deprecated and will be removed in the future.  Use '%s()'%s, instead",
                       oldName, newName, note);
}
} // namespace

const char *const VtObject::luaClassName = "VtObject";

// Replaced names stay in the table beside their successors so that older scripts still run. Where
// a method is virtual, as lua_setPos and lua_setGeom are, the base pointer listed here still
// reaches the override of the object's own class.
const LuaMethod<VtObject> VtObject::luaMethods[] = {
    {"getClassId", &VtObject::lua_getClassId},
    {"getObjType", &VtObject::lua_getObjType},
    {"getId", &VtObject::lua_getId},
    {"setId", &VtObject::lua_setId},
    {"getLoc", &VtObject::lua_getLoc},
    {"setLoc", &VtObject::lua_setLoc},
    {"getPos", &VtObject::lua_getPos},
    {"setPos", &VtObject::lua_setPos},
    {"getTeamIndx", &VtObject::lua_getTeamIndx},
    {"getTeamIndex", &VtObject::lua_getTeamIndex},
    {"setTeam", &VtObject::lua_setTeam},
    {"removeFromGame", &VtObject::lua_removeFromGame},
    {"setGeom", &VtObject::lua_setGeom},
    {"getGeom", &VtObject::lua_getGeom},
    {"clone", &VtObject::lua_clone},
    {"isSelected", &VtObject::lua_isSelected},
    {"setSelected", &VtObject::lua_setSelected},
    {"getOwner", &VtObject::lua_getOwner},
    {"setOwner", &VtObject::lua_setOwner},
    {nullptr, nullptr},
};

// Each entry lists the accepted argument forms and then their number: setGeom takes either a point
// or a geometry, hence 2. Methods that check no arguments have no entry, and a name here must
// match the one passed to checkMethodArgs.
const LuaFunctionProfile VtObject::luaArgs[] = {
    {"setId", {{{Arg::Int, Arg::End}}, 1}},
    {"setLoc", {{{Arg::Pt, Arg::End}}, 1}},
    {"setPos", {{{Arg::Pt, Arg::End}}, 1}},
    {"setTeam", {{{Arg::TeamIndex, Arg::End}}, 1}},
    {"setGeom", {{{Arg::Pt, Arg::End}, {Arg::Geom, Arg::End}}, 2}},
    {"setSelected", {{{Arg::Bool, Arg::End}}, 1}},
    {"setOwner", {{{Arg::Str, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};

VYN_LUA_CLASS(VtObject);

void VtObject::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 VtObject::lua_getClassId(lua_State *L)
{
    logDeprecated("getClassId", "getObjType");
    return lua_getObjType(L);
}

S32 VtObject::lua_getObjType(lua_State *L)
{
    return pushIntResult(L, getObjectTypeNumber());
}

// The id that scripts and levels work with, separate from the serial number by which the wall
// segment model knows a wall's owner.
S32 VtObject::lua_getId(lua_State *L)
{
    return pushIntResult(L, mUserAssignedId);
}

S32 VtObject::lua_setId(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setId");
    setUserAssignedId(argToInt(L, 1), true);
    return 0;
}

S32 VtObject::lua_clone(lua_State *L)
{
    return 0;
}

S32 VtObject::lua_isSelected(lua_State *L)
{
    return pushBoolResult(L, isSelected());
}

S32 VtObject::lua_setSelected(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setSelected");
    setSelected(argToBool(L, 1));
    return 0;
}

S32 VtObject::lua_getLoc(lua_State *L)
{
    logDeprecated("getLoc", "getPos");
    return lua_getPos(L);
}

S32 VtObject::lua_setLoc(lua_State *L)
{
    logDeprecated("setLoc", "setPos");
    // Forwarding through the virtual method keeps a subclass's rules in force: on a wall already
    // in a game, setLoc is refused just as setPos is.
    return lua_setPos(L);
}

// A few objects keep their shape apart from the geometry (a force field
// keeps its two ends): to scripts they have no position or geometry.
S32 VtObject::lua_getPos(lua_State *L)
{
    if (!getGeometry()) return pushNilResult(L);
    return pushPointResult(L, getPos());
}

S32 VtObject::lua_setPos(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setPos");
    // The arguments are checked even when the object has no geometry; only the move itself is then
    // skipped.
    if (getGeometry()) setPosFromLua(L, 1);
    return 0;
}

S32 VtObject::lua_getTeamIndx(lua_State *L)
{
    logDeprecated("getTeamIndx", "getTeamIndex", ", with an 'e'");
    return lua_getTeamIndex(L);
}

S32 VtObject::lua_getTeamIndex(lua_State *L)
{
    // The team number goes out through pushTeamIndexResult and comes in through argToTeamIndex in
    // setTeamFromLua, so the two conversions must stay each other's inverse.
    return pushTeamIndexResult(L, mTeam);
}

S32 VtObject::lua_setTeam(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setTeam");
    setTeamFromLua(L, 1);
    return 0;
}

S32 VtObject::lua_getOwner(lua_State *L)
{
    TNL::Object *owner = mOwner.getPointer();
    // The name is looked up through the game, so an object outside a game answers nil, as does one
    // without an owner.
    if (!owner || !mGame) return pushNilResult(L);
    return pushStringResult(L, mGame->getPlayerRecordName(owner));
}

S32 VtObject::lua_setOwner(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setOwner");
    if (!mGame)
    {
        TNL::logTyped(TNL::LuaBotMessage, "You cannot call setOwner() on an object before it is added to the game.");
        return 0;
    }
    // A name that matches no player record leaves the present owner in place.
    if (TNL::Object *owner = mGame->findPlayerRecord(argToString(L, 1))) mOwner = owner;
    return 0;
}

S32 VtObject::lua_removeFromGame(lua_State *L)
{
    removeFromGame(true);
    return 0;
}

S32 VtObject::lua_setGeom(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setGeom");
    if (!getGeometry()) return 0;
    setGeomFromLua(L, 1);
    // setGeomFromLua stores the points; this virtual call lets a subclass bring its derived data
    // into line, as WallItem does with its segments.
    onGeomChanged();
    return 0;
}

S32 VtObject::lua_getGeom(lua_State *L)
{
    if (!getGeometry()) return pushNilResult(L);
    if (getGeomType() == geomPoint) return pushPointResult(L, getPos());
    return pushPointListResult(L, *getOutline());
}

void VtObject::setTeamFromLua(lua_State *L, S32 index)
{
    setTeam(argToTeamIndex(L, index));
}

void VtObject::setPosFromLua(lua_State *L, S32 index)
{
    setPos(argToPoint(L, index));
}

void VtObject::setPosFromLuaConstructor(lua_State *L, const LuaFunctionProfile *profiles, const char *className)
{
    // A null state means that no script is creating the object. Forms count from 0, so the result
    // 1 is the second form in the caller's table, which must be the one that starts with a
    // position.
    if (L && checkMethodArgs(L, profiles, className, "constructor") == 1) setPosFromLua(L, 1);
}

void VtObject::setGeomFromLua(lua_State *L, S32 index)
{
    // The new points must be stored before onPointsChanged runs. Callers whose derived data
    // depends on them call onGeomChanged afterwards.
    setGeom(argsToPointList(L, index));
    onPointsChanged();
}

} // namespace Vyn
