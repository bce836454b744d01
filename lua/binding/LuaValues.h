// Reading arguments from the Lua stack and pushing results onto it, the
// entry-point guard that turns a LuaException into a Lua error, and the
// stack and table dumps of script-error reports.
//
// The readers check nothing: call them after the profile check; only the
// finite ones, for what an object keeps, refuse a point with a coordinate
// that is not a finite number (throwing LuaNotFiniteMessage). Every pusher
// returns the number of values it pushed. Main thread only.
#pragma once

#include "core/Point.h"
#include "lua/binding/LuaArgs.h"
#include "lua/binding/LuaException.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include "lua.h"

#include <string>

namespace Vyn
{

using TNL::F32;
using TNL::S32;

// ---- Entry points ----

// Runs body, the work of a function Lua called; a LuaException it throws
// becomes a Lua error with the exception's text. Lua errors pass through.
template <class Body> int callProtected(lua_State *L, Body &&body)
{
    try
    {
        return body();
    }
    catch (const LuaException &exception)
    {
        lua_pushstring(L, exception.what());
    }
    return lua_error(L);
}

// A native function as Lua calls it, with the guard above.
template <int (*Function)(lua_State *)> int luaEntry(lua_State *L)
{
    return callProtected(L, [L] { return Function(L); });
}

// ---- Readers ----

inline constexpr const char *LuaNotFiniteMessage = "point coordinates must be finite numbers";

// A negative stack index made absolute (pseudo-indices stay).
S32 absoluteLuaIndex(lua_State *L, S32 index);
bool isPointValue(lua_State *L, S32 index);

// The interpreter's integer conversion: truncation toward zero.
S32 argToInt(lua_State *L, S32 index);
S32 argOrDefaultInt(lua_State *L, S32 index, S32 defaultValue);
F32 argToFloat(lua_State *L, S32 index);
bool argToBool(lua_State *L, S32 index); // nil and false are false
bool argOrDefaultBool(lua_State *L, S32 index, bool defaultValue);
std::string argToString(lua_State *L, S32 index); // numbers converted
std::string argOrDefaultString(lua_State *L, S32 index, const std::string &defaultValue);
S32 argToWeaponType(lua_State *L, S32 index); // the Lua weapon number minus 7
// Lua's 1-based teams: 0 or more gives one less; -1 and -2 stay.
S32 argToTeamIndex(lua_State *L, S32 index);
// The point there, or else the numbers there and at the next position.
Point argToPoint(lua_State *L, S32 index);
Point argToFinitePoint(lua_State *L, S32 index);
// The run of points from index, or the point values of the table there in
// traversal order (array part first). Values that are not points are skipped.
Vector<Point> argsToPointList(lua_State *L, S32 index);
Vector<Point> argsToFinitePointList(lua_State *L, S32 index);
// One polygon per table value of the table at index, read as argsToPointList
// reads a table; values that are not tables are skipped. The stack is left
// as it was.
Vector<Vector<Point>> argToPolygonList(lua_State *L, S32 index);

// ---- Pushers ----

S32 pushIntResult(lua_State *L, S32 value);
S32 pushFloatResult(lua_State *L, F32 value);
S32 pushBoolResult(lua_State *L, bool value);
S32 pushStringResult(lua_State *L, const char *text); // nil for null
S32 pushStringResult(lua_State *L, const std::string &text);
S32 pushNilResult(lua_State *L);
S32 pushPointResult(lua_State *L, const Point &point);
S32 pushTeamIndexResult(lua_State *L, S32 teamIndex); // one more when 0 or more
S32 pushWeaponResult(lua_State *L, S32 weaponType);   // the type plus 7
S32 pushPointListResult(lua_State *L, const Vector<Point> &points);
S32 pushPolygonListResult(lua_State *L, const Vector<Vector<Point>> &polygons);
// The object through its own push operation, nil for null.
template <class T> S32 pushObjectResult(lua_State *L, T *object)
{
    if (!object) return pushNilResult(L);
    object->push(L);
    return 1;
}
// Stores the number under the name in the table at the top; pushes nothing.
void setFloatField(lua_State *L, const char *name, F32 value);

// ---- Diagnostics ----

// For a log line: "boolean: true", "number: 3" (truncated), "string: text"
// (escaped as TNL::escapeControlBytes does), or the type name and address.
std::string describeLuaValue(lua_State *L, S32 index);
// Under LogError: the value count with the label, then one line per value.
void dumpStack(lua_State *L, const char *label = "");
// Under every log type: one line per key and value of the table at index.
void dumpTable(lua_State *L, S32 index, const char *label = "");

} // namespace Vyn
