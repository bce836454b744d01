// Reading arguments from the Lua stack and pushing results onto it, the
// entry-point guard that turns a LuaException into a Lua error, and the
// stack and table dumps of script-error reports.
//
// The readers check types nothing: call them after the profile check. Their
// conversions are defined for every value (a number outside an integer's
// range saturates, NaN reads as 0), and every point reader refuses a
// coordinate that is not a finite number (throwing LuaNotFiniteMessage), so
// nothing a script passes reaches native code as NaN or infinity. A point
// list holds at most MaxLuaPointListSize points (more throws the message of
// tooManyPointsMessage), and reading one charges the running script's
// budget for the native work done with it. Every pusher returns the number
// of values it pushed. Main thread only.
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

// The most values in one point list, and the most polygons and the most
// points of all polygons together in one polygon list: far more than a
// level's walls and zones have, few enough that clipping, triangulating or
// building a wall of them takes well under the script's clock. The work
// grows faster than the count.
constexpr S32 MaxLuaPointListSize = 4096;
// Budget units charged per point read, and per point of a geometry
// operation or a wall once it is done.
constexpr S32 LuaWorkPerPoint = 100;
std::string tooManyPointsMessage();
// Charges the running script's budget with native work done for it on so
// many points; once the work gathered since the last check makes a check
// interval, the budget and the clock are checked at once (which may stop
// the script). So the clock is read right after work on a hundred points
// or more, and work on fewer is checked with what follows.
void chargeNativeWork(lua_State *L, S32 points);

// A negative stack index made absolute (pseudo-indices stay).
S32 absoluteLuaIndex(lua_State *L, S32 index);
bool isPointValue(lua_State *L, S32 index);

// Truncation toward zero, saturated to the range of S32; NaN gives 0.
S32 argToInt(lua_State *L, S32 index);
S32 argOrDefaultInt(lua_State *L, S32 index, S32 defaultValue);
// Saturated to the largest float; NaN gives 0.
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
// The run of points from index, or the point values of the table there in
// traversal order (array part first). Values that are not points are skipped.
Vector<Point> argsToPointList(lua_State *L, S32 index);
// One polygon per table value of the table at index, read as argsToPointList
// reads a table; values that are not tables are skipped (but count as
// polygons against the bound). The stack is left as it was.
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
