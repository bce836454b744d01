/*
 * Converts Lua stack values to native numbers, strings, points and lists and back, and renders
 * them as text for the log. Plain numbers are clamped into range, whereas point coordinates that
 * do not fit are refused with a LuaException, so callers need callProtected or another handler
 * above them. The list readers count each entry before storing it and charge the script for the
 * total once the list is read. Both dumps format their values through describeLuaValue.
 */
#include "lua/binding/LuaValues.h"

#include "tnl/tnlLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Vyn
{

namespace
{
constexpr size_t ValueTextBytes = 256;

// Returns the reference it was given; toPoint passes a temporary, which lives just long enough to
// be copied into the result.
const Point &checkFinite(const Point &point)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) throw LuaException(LuaNotFiniteMessage);
    return point;
}

// The pointer from lua_topoint is used unchecked, so callers test isPointValue first.
Point toPoint(lua_State *L, S32 index)
{
    const float *point = lua_topoint(L, index);
    return checkFinite(Point(point[0], point[1]));
}

// One more point, or one more polygon, of a list read; throws past the
// bound. The table being walked stays on the stack: the exception unwinds
// the whole call.
void countListEntry(S32 &count)
{
    // The 4096th entry passes and the 4097th throws, before the caller stores it.
    if (++count > MaxLuaPointListSize) throw LuaException(tooManyPointsMessage());
}

// The point values of the table at index, in traversal order. Every value
// is looked at, so every value counts against the bound.
void appendTablePoints(lua_State *L, S32 index, Vector<Point> &points, S32 &count)
{
    // The key and value pushed by the walk would shift a relative index; argToPolygonList passes
    // -1.
    index = absoluteLuaIndex(L, index);
    for (lua_pushnil(L); lua_next(L, index); lua_pop(L, 1))
    {
        countListEntry(count);
        if (isPointValue(L, -1)) points.push_back(toPoint(L, -1));
    }
}

// Casting a double beyond the float range is undefined, hence the clamp: 1e300 and infinity become
// the largest float. NaN is handled first because a clamp does not remove it.
F32 toFloat(lua_Number value)
{
    constexpr lua_Number Largest = std::numeric_limits<F32>::max();
    if (std::isnan(value)) return 0;
    return F32(std::clamp(value, -Largest, Largest));
}
} // namespace

std::string tooManyPointsMessage()
{
    return "too many points: a script may pass at most " + std::to_string(MaxLuaPointListSize) +
           " points in one list";
}

void chargeNativeWork(lua_State *L, S32 points)
{
    // The product is formed in 64 bits because it passes the S32 range above 21474836 points. A
    // full list of 4096 points costs 409600 units, and a negative count costs nothing.
    const TNL::S64 work = TNL::S64(std::max(points, 0)) * LuaWorkPerPoint;
    lua_checkwork(L, S32(std::min<TNL::S64>(work, std::numeric_limits<S32>::max())));
}

// ---- Readers ----

S32 absoluteLuaIndex(lua_State *L, S32 index)
{
    // Pseudo-indices lie at or below LUA_REGISTRYINDEX and must not be shifted. With five values
    // on the stack, -1 becomes 5.
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

bool isPointValue(lua_State *L, S32 index)
{
    return lua_type(L, index) == LUA_TPOINT;
}

S32 argToInt(lua_State *L, S32 index)
{
    const lua_Number value = lua_tonumber(L, index);
    if (std::isnan(value)) return 0;
    constexpr lua_Number Lowest = std::numeric_limits<S32>::min();
    constexpr lua_Number Highest = std::numeric_limits<S32>::max();
    // The clamp must come before the cast, which is undefined for values outside S32. -2.7 gives
    // -2 and 3e9 gives 2147483647.
    return S32(std::clamp(std::trunc(value), Lowest, Highest));
}

S32 argOrDefaultInt(lua_State *L, S32 index, S32 defaultValue)
{
    // lua_isnumber also accepts numeric strings, so "12" gives 12 and not the default.
    return lua_isnumber(L, index) ? argToInt(L, index) : defaultValue;
}

F32 argToFloat(lua_State *L, S32 index)
{
    return toFloat(lua_tonumber(L, index));
}

bool argToBool(lua_State *L, S32 index)
{
    return lua_toboolean(L, index) != 0;
}

bool argOrDefaultBool(lua_State *L, S32 index, bool defaultValue)
{
    // Only a real boolean counts; a number gives the default, although argToBool alone would read
    // even 0 as true.
    return lua_isboolean(L, index) ? argToBool(L, index) : defaultValue;
}

std::string argToString(lua_State *L, S32 index)
{
    size_t length = 0;
    // lua_tolstring turns a number on the stack into a string in place, so do not use this on a
    // key during a lua_next walk. The explicit length keeps embedded zero bytes.
    const char *text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

std::string argOrDefaultString(lua_State *L, S32 index, const std::string &defaultValue)
{
    return lua_isstring(L, index) ? argToString(L, index) : defaultValue;
}

S32 argToWeaponType(lua_State *L, S32 index)
{
    // Weapon number 7 gives type 0 and 14 gives type 7; the range is left to the profile check.
    return argToInt(L, index) - LuaWeaponEnumOffset;
}

S32 argToTeamIndex(lua_State *L, S32 index)
{
    const S32 team = argToInt(L, index);
    // 1 gives 0, while 0 gives -1 and so cannot be told apart from a passed -1.
    return team >= 0 ? team - 1 : team;
}

Point argToPoint(lua_State *L, S32 index)
{
    if (isPointValue(L, index)) return toPoint(L, index);
    // A number past the largest float would become infinite.
    constexpr lua_Number Largest = std::numeric_limits<F32>::max();
    const lua_Number x = lua_tonumber(L, index);
    const lua_Number y = lua_tonumber(L, index + 1);
    // Written as a negated "fits" test because comparisons with NaN are false, so NaN is refused
    // along with infinity and 1e39.
    if (!(std::fabs(x) <= Largest && std::fabs(y) <= Largest)) throw LuaException(LuaNotFiniteMessage);
    return Point(F32(x), F32(y));
}

Vector<Point> argsToPointList(lua_State *L, S32 index)
{
    Vector<Point> points;
    S32 count = 0;
    // A run ends at its first value that is not a point, so p1, p2, 5, p3 yields two points; a
    // table's other values are skipped and the walk goes on.
    if (lua_istable(L, index))
        appendTablePoints(L, index, points, count);
    else
        for (S32 i = index; i <= lua_gettop(L) && isPointValue(L, i); i++)
        {
            countListEntry(count);
            points.push_back(toPoint(L, i));
        }
    // For a table the count includes the skipped values, since walking them was work too.
    chargeNativeWork(L, count);
    return points;
}

Vector<Vector<Point>> argToPolygonList(lua_State *L, S32 index)
{
    Vector<Vector<Point>> polygons;
    index = absoluteLuaIndex(L, index);
    if (!lua_istable(L, index)) return polygons;
    // The points of all polygons together, and the polygons apart.
    S32 points = 0;
    S32 entries = 0;
    for (lua_pushnil(L); lua_next(L, index); lua_pop(L, 1))
    {
        countListEntry(entries);
        if (!lua_istable(L, -1)) continue;
        // The polygon is added before it is filled, so a table without points still yields an
        // empty polygon.
        polygons.push_back(Vector<Point>());
        appendTablePoints(L, -1, polygons.last(), points);
    }
    // Three tables of four points and one number make 12 points and 4 entries, charged as 16.
    chargeNativeWork(L, points + entries);
    return polygons;
}

// ---- Pushers ----

S32 pushIntResult(lua_State *L, S32 value)
{
    lua_pushinteger(L, value);
    return 1;
}

S32 pushFloatResult(lua_State *L, F32 value)
{
    lua_pushnumber(L, value);
    return 1;
}

S32 pushBoolResult(lua_State *L, bool value)
{
    lua_pushboolean(L, value);
    return 1;
}

S32 pushStringResult(lua_State *L, const char *text)
{
    if (!text) return pushNilResult(L);
    lua_pushstring(L, text);
    return 1;
}

S32 pushStringResult(lua_State *L, const std::string &text)
{
    // Passing the length keeps embedded zero bytes, which the overload above would cut at.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

S32 pushNilResult(lua_State *L)
{
    lua_pushnil(L);
    return 1;
}

S32 pushPointResult(lua_State *L, const Point &point)
{
    lua_pushpoint(L, point.x, point.y);
    return 1;
}

S32 pushTeamIndexResult(lua_State *L, S32 teamIndex)
{
    // Inverse of argToTeamIndex for real teams: 0 becomes 1, and negative values stay as they are.
    return pushIntResult(L, teamIndex >= 0 ? teamIndex + 1 : teamIndex);
}

S32 pushWeaponResult(lua_State *L, S32 weaponType)
{
    return pushIntResult(L, weaponType + LuaWeaponEnumOffset);
}

S32 pushPointListResult(lua_State *L, const Vector<Point> &points)
{
    lua_createtable(L, points.size(), 0);
    for (S32 i = 0; i < points.size(); i++)
    {
        lua_pushpoint(L, points[i].x, points[i].y);
        // lua_rawseti pops the point, which leaves the table on top for the next round; Lua arrays
        // start at 1, hence i + 1.
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

S32 pushPolygonListResult(lua_State *L, const Vector<Vector<Point>> &polygons)
{
    lua_createtable(L, polygons.size(), 0);
    for (S32 i = 0; i < polygons.size(); i++)
    {
        // The inner table is left on top, and the next call pops it into the outer one.
        pushPointListResult(L, polygons[i]);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

void setFloatField(lua_State *L, const char *name, F32 value)
{
    lua_pushnumber(L, value);
    lua_setfield(L, -2, name);
}

// ---- Diagnostics ----

std::string describeLuaValue(lua_State *L, S32 index)
{
    char text[ValueTextBytes];
    const S32 type = lua_type(L, index);
    switch (type)
    {
    case LUA_TBOOLEAN:
        return std::string("boolean: ") + (lua_toboolean(L, index) ? "true" : "false");
    case LUA_TNUMBER:
        // Truncated when it is an integer's, as it is (nan, inf, 1e+20) otherwise.
        if (isIntegerArg(L, index))
            std::snprintf(text, sizeof(text), "number: %d", argToInt(L, index));
        else
            std::snprintf(text, sizeof(text), "number: %g", lua_tonumber(L, index));
        return text;
    case LUA_TSTRING:
        return "string: " + TNL::escapeControlBytes(argToString(L, index)); // for a log line
    default:
        break;
    }
    // An index past the top has type LUA_TNONE, which is below LUA_TNIL, and ends here instead of
    // reaching lua_typename.
    if (type < LUA_TNIL || type > LUA_TTHREAD)
    {
        std::snprintf(text, sizeof(text), "Invalid object type id %d", type);
        return text;
    }
    std::snprintf(text, sizeof(text), "%s: %p", lua_typename(L, type), lua_topointer(L, index));
    return text;
}

void dumpStack(lua_State *L, const char *label)
{
    const S32 top = lua_gettop(L);
    // A null or empty label leaves out the brackets; the null test has to come first.
    const bool labelled = label && *label;
    TNL::logTyped(TNL::LogError, "\nTotal in stack: %d %s%s%s", top, labelled ? "[" : "", labelled ? label : "",
                  labelled ? "]" : "");
    for (S32 i = 1; i <= top; i++)
        TNL::logTyped(TNL::LogError, "%d : %s", i, describeLuaValue(L, i).c_str());
}

void dumpTable(lua_State *L, S32 index, const char *label)
{
    index = absoluteLuaIndex(L, index);
    const bool labelled = label && *label;
    TNL::logAnyType("Dumping table at index %d %s%s%s", index, labelled ? "[" : "", labelled ? label : "",
                    labelled ? "]" : "");
    // The heading is logged even when the value is no table, but lua_next must not run on one.
    if (!lua_istable(L, index)) return;
    // describeLuaValue reads a numeric key without converting it in place, so lua_next can
    // continue from it.
    for (lua_pushnil(L); lua_next(L, index); lua_pop(L, 1))
        TNL::logAnyType("%s - %s", describeLuaValue(L, -2).c_str(), describeLuaValue(L, -1).c_str());
}

} // namespace Vyn
