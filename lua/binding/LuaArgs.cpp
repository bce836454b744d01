/*
 * Checks the arguments of Lua calls against profiles, which are sets of alternative kind lists,
 * and returns the index of the list that fits or throws a LuaException. A method call enters at
 * matchMethodArgs, which finds and caches the method's row; matchArgProfiles then walks its lists
 * and asks checkArgType about the kinds. A second family, such as getCheckedInt and checkPointArg,
 * tests one argument by position and logs before it throws. The functions share the row cache and
 * the add target, which has to be set before a positive team index can pass. The script context
 * lives in the Lua registry instead.
 */
#include "lua/binding/LuaArgs.h"

#include "lua/binding/LuaClassRegistry.h"
#include "lua/binding/LuaException.h"
#include "lua/binding/LuaValues.h"
#include "lua/binding/LuaWrapper.h"
#include "tnl/tnlLog.h"

#include "lua.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Vyn
{

namespace
{
constexpr const char *ScriptContextKey = "running_script_context";
constexpr S32 MaxStoredContext = 4;
constexpr size_t CheckMessageBytes = 256;

constexpr const char *TeamZeroWarning =
    "WARNING: It appears you have tried to add an item to teamIndex 0; this is almost certainly an error.\n"
    "If you want to add an item to the first team, specify team 1.  Remember that Lua uses 1-based arrays.";

// describeArgKind indexes this with the kind, so the strings must keep the order of the Arg
// values. A string too few would leave a null pointer at the end, which describeArgProfiles would
// append to a std::string.
const char *const ArgKindNames[ArgKindCount] = {
    "Boolean",
    "Integer",
    "Integer >= 0",
    "One or more integers",
    "Number",
    "Number >= 0",
    "String",
    "One or more strings",
    "Lua point",
    "Pair of Lua points (singly or in table)",
    "Two or more Lua points (singly or in table)",
    "Three or more Lua points (singly or in table)",
    "Lua table",
    "Item Object",
    "WeaponEnum",
    "Weapon slot #",
    "ModuleEnum",
    "Module slot #",
    "Team index",
    "Geometry (see documentation)",
    "Robot Object",
    "Levelgen Script",
    "Event",
    "MoveObject",
    "VtObject (or child class)",
    "Any combination of 0 or more arguments",
    "End of list",
};

// Borrowed, not owned. While it is null, isTeamIndex counts no teams.
const LuaAddTarget *gAddTarget = nullptr;

// An integer kind whose integer part lies in min..max.
bool isIntInRange(lua_State *L, S32 index, S32 min, S32 max)
{
    if (!isIntegerArg(L, index)) return false;
    const S32 value = argToInt(L, index);
    return value >= min && value <= max;
}

// Moves position over the values after it that pass the test.
template <class Test> void consumeWhile(lua_State *L, S32 &position, Test test)
{
    // Looks one value ahead and moves on success, so position ends on the last accepted value, not
    // past it, as matchArgProfiles expects.
    while (position < lua_gettop(L) && test(L, position + 1))
        position++;
}

// A table whose every value is a point, with at least minCount of them.
bool isPointTable(lua_State *L, S32 index, S32 minCount)
{
    if (!lua_istable(L, index)) return false;
    S32 count = 0;
    // The key and value pushed here shift negative indices, so index has to be counted from the
    // bottom of the stack. The loop's step pops the value and leaves the key, which lua_next needs
    // to go on.
    for (lua_pushnil(L); lua_next(L, index); lua_pop(L, 1))
    {
        if (!isPointValue(L, -1))
        {
            // Leaving early has to drop the key as well as the value, or the stack would grow and
            // later reads of its top would be wrong.
            lua_pop(L, 2);
            return false;
        }
        count++;
    }
    // The keys are not looked at. An empty table counts 0 and fails, as the callers ask for at
    // least 2 or 3.
    return count >= minCount;
}

// Takes the longest run of points, so a point kind listed after a run finds none left. Three
// points from position 1 move last to 3, which makes 3 - 1 + 1 = 3 points; a run that is too short
// leaves position where it was.
bool isPointRunOrTable(lua_State *L, S32 &position, S32 minCount)
{
    if (!isPointValue(L, position)) return isPointTable(L, position, minCount);
    S32 last = position;
    consumeWhile(L, last, isPointValue);
    if (last - position + 1 < minCount) return false;
    position = last;
    return true;
}

bool isPointPair(lua_State *L, S32 &position)
{
    if (isPointValue(L, position))
    {
        if (position < lua_gettop(L) && isPointValue(L, position + 1)) position++;
        return true;
    }
    if (!lua_istable(L, position)) return false;
    // Both entries are pushed, tested and popped together, which leaves the stack height as it
    // was. Entries beyond the second are not looked at.
    lua_rawgeti(L, position, 1);
    lua_rawgeti(L, position, 2);
    const bool pair = isPointValue(L, -1) && isPointValue(L, -2);
    lua_pop(L, 2);
    return pair;
}

// Accepts -1, -2 and 1 up to the add target's team count. Zero gets a warning in the log before it
// is refused, as the general message would not tell the script's writer about 1-based teams.
bool isTeamIndex(lua_State *L, S32 index)
{
    if (!isIntegerArg(L, index)) return false;
    const S32 team = argToInt(L, index);
    if (team == 0)
    {
        TNL::logTyped(TNL::LogError, "%s", TeamZeroWarning);
        return false;
    }
    if (team == -1 || team == -2) return true;
    // With no add target the count is 0 and all positive indices fail. With four teams, 4 passes
    // and 5 does not.
    const S32 teamCount = gAddTarget ? gAddTarget->getTeamCount() : 0;
    return team >= 1 && team <= teamCount;
}

// The length of a profile's one list when every kind in it is a plain
// number, else -1; integerPositions gets a bit per integer kind.
S32 numberOnlyCount(const LuaArgProfile &profile, U32 &integerPositions)
{
    integerPositions = 0;
    // With several lists the matching index would have to be searched for; with one it can only be
    // 0, which is what the short path in matchMethodArgs returns.
    if (profile.listCount != 1) return -1;
    for (S32 i = 0; i < MaxArgsPerList; i++)
    {
        const S32 kind = profile.argList[0][i];
        if (kind == Arg::End) return i;
        // For the list Num, Int, End the bit set is 1 << 1, so the mask is 2 and the count
        // returned is 2. An empty list returns 0.
        if (kind == Arg::Int)
            integerPositions |= 1u << i;
        else if (kind != Arg::Num)
            return -1;
    }
    // Reached when the list fills its slots without an End.
    return -1;
}

// The plain number kinds: an integer must fit its type, any other number
// must be finite and fit a float.
bool isPlainNumberArg(lua_State *L, S32 kind, S32 index)
{
    return kind == Arg::Int ? isIntegerArg(L, index) : isFloatArg(L, index);
}

[[noreturn]] void throwCheckFailure(const char *format, ...) TNL_PRINTF(1, 2);

// Logs and throws the same text. A message longer than the buffer is cut by vsnprintf, which still
// ends it with a zero.
void throwCheckFailure(const char *format, ...)
{
    char message[CheckMessageBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    TNL::logTyped(TNL::LogError, "%s", message);
    throw LuaException(message);
}

// What a single-argument check says of a value that is no number of its kind.
[[noreturn]] void throwNumericArgFailure(const char *functionName, S32 position)
{
    throwCheckFailure("%s expected numeric arg at position %d", functionName, position);
}
} // namespace

S32 readScriptContext(lua_State *L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, ScriptContextKey);
    // A context that was never stored reads as nil, which is no number and so becomes
    // UnknownContext.
    const lua_Integer context = lua_isnumber(L, -1) ? lua_tointeger(L, -1) : lua_Integer(UnknownContext);
    lua_pop(L, 1);
    // The range is tested on the wide integer before it is narrowed, so a huge value cannot wrap
    // into a valid context.
    return context >= 0 && context <= MaxStoredContext ? S32(context) : UnknownContext;
}

// Stores the number without a range test; readScriptContext does that on the way out.
void writeScriptContext(lua_State *L, S32 context)
{
    lua_pushinteger(L, context);
    lua_setfield(L, LUA_REGISTRYINDEX, ScriptContextKey);
}

// Keeps the bare pointer, so the target has to stay alive until another one or null is set.
void setLuaAddTarget(const LuaAddTarget *target)
{
    gAddTarget = target;
}

const LuaAddTarget *getLuaAddTarget()
{
    return gAddTarget;
}

const char *describeArgKind(S32 kind)
{
    return kind >= 0 && kind < ArgKindCount ? ArgKindNames[kind] : "Unknown argument kind";
}

std::string describeArgProfiles(const LuaArgProfile &profile)
{
    std::string text;
    for (S32 list = 0; list < profile.listCount && list < MaxArgLists; list++)
    {
        text += "\n\t";
        const S32 *kinds = profile.argList[list];
        if (kinds[0] == Arg::End) text += "Empty parameter list";
        // The slot limit is tested before the kind is read, so a full list without an End stays in
        // bounds.
        for (S32 i = 0; i < MaxArgsPerList && kinds[i] != Arg::End; i++)
        {
            if (i > 0) text += ", ";
            text += describeArgKind(kinds[i]);
        }
    }
    return text + "\n";
}

// On entry position is the value to test. On success it is the last value the kind took up:
// unchanged for single values, further on for runs such as Ints or Line. On failure it has not
// moved. End and unknown kinds are refused.
bool checkArgType(lua_State *L, S32 kind, S32 &position)
{
    switch (kind)
    {
    case Arg::Bool:
        return lua_isboolean(L, position);
    case Arg::Int:
    case Arg::Num:
        return isPlainNumberArg(L, kind, position);
    case Arg::IntGe0:
        return isIntegerArg(L, position) && argToInt(L, position) >= 0;
    case Arg::Ints:
        if (!isIntegerArg(L, position)) return false;
        consumeWhile(L, position, isIntegerArg);
        return true;
    case Arg::NumGe0:
        return isFloatArg(L, position) && lua_tonumber(L, position) >= 0;
    case Arg::Str:
        // lua_isstring is true for numbers too, so a number passes as a string.
        return lua_isstring(L, position);
    case Arg::Strs:
        if (!lua_isstring(L, position)) return false;
        consumeWhile(L, position, [](lua_State *state, S32 index) { return lua_isstring(state, index) != 0; });
        return true;
    case Arg::Pt:
        return isPointValue(L, position);
    case Arg::SimpleLine:
        return isPointPair(L, position);
    case Arg::Line:
        return isPointRunOrTable(L, position, 2);
    case Arg::Poly:
        return isPointRunOrTable(L, position, 3);
    case Arg::Table:
        return lua_istable(L, position);
    case Arg::ItemObject:
        return isLuaObjectOfClass(L, position, "Item");
    case Arg::WeaponEnum:
        return isIntInRange(L, position, LuaWeaponEnumOffset, LuaWeaponEnumOffset + LuaWeaponTypeCount - 1);
    case Arg::WeaponSlot:
        // Slots count from 1 and include the count itself, while the module and event numbers
        // start at 0 and stop one short of theirs.
        return isIntInRange(L, position, 1, LuaWeaponSlotCount);
    case Arg::ModuleEnum:
        return isIntInRange(L, position, 0, LuaModuleTypeCount - 1);
    case Arg::ModuleSlot:
        return isIntInRange(L, position, 1, LuaModuleSlotCount);
    case Arg::TeamIndex:
        return isTeamIndex(L, position);
    case Arg::Geom:
        // A table is accepted here whatever it holds; a point takes along all the points that
        // follow it.
        if (!isPointValue(L, position)) return lua_istable(L, position);
        consumeWhile(L, position, isPointValue);
        return true;
    case Arg::RobotObject:
        return isLuaObjectOfClass(L, position, "Robot");
    case Arg::Levelgen:
        return isLuaObjectOfClass(L, position, "LuaLevelGenerator");
    case Arg::Event:
        return isIntInRange(L, position, 0, LuaScriptEventCount - 1);
    case Arg::MoveObj:
        return isLuaObjectOfClass(L, position, "MoveObject");
    case Arg::VtObj:
        return isLuaObjectOfClass(L, position, "VtObject");
    case Arg::Any:
        // Jumps to the top of the stack, so an End after this kind finds nothing left over.
        position = lua_gettop(L);
        return true;
    default:
        return false;
    }
}

// Returns the first list that takes up the whole stack, so the order of the lists decides when
// several fit. For the spy bug's lists and a call with a point and team 2, list 0 ends at once
// with two values left; list 1 takes the point, then the team, and meets its End at consumed 2,
// giving index 1. A list that has no End in its slots cannot match.
S32 matchArgProfiles(lua_State *L, const LuaArgProfile &profile, const char *className,
                     const char *functionName)
{
    const S32 top = lua_gettop(L);
    for (S32 list = 0; list < profile.listCount && list < MaxArgLists; list++)
    {
        S32 consumed = 0;
        for (const S32 kind : profile.argList[list])
        {
            if (kind == Arg::End)
            {
                // Values left over mean the list is too short for the call, so the next one is
                // tried.
                if (consumed == top) return list;
                break;
            }
            // The list still wants a value but the stack has none, so position must not be formed
            // past the top.
            if (consumed == top) break;
            S32 position = consumed + 1;
            // The commonest kinds without the general test's dispatch.
            const bool accepted = kind == Arg::Num || kind == Arg::Int ? isPlainNumberArg(L, kind, position)
                                                                       : checkArgType(L, kind, position);
            if (!accepted) break;
            consumed = position;
        }
    }

    throw LuaException(std::string("Could not validate params for function ") + className + "::" + functionName +
                       "()\nExpected" + (profile.listCount > 1 ? " one of the following:" : ":") +
                       describeArgProfiles(profile));
}

// Each slot remembers the last method resolved in it; methods that share one replace each other
// and cost just a new search. A zeroed slot has null profiles, which matchMethodArgs has already
// ruled out for the call, so it cannot pass for a filled one.
ResolvedArgRow gResolvedArgRows[ResolvedArgRowSlots] = {};

S32 matchMethodArgs(lua_State *L, const LuaFunctionProfile *profiles, const char *className,
                    const char *methodName)
{
    if (!profiles) return -1;
    ResolvedArgRow &slot = resolvedArgRowSlot(methodName);
    // Compares addresses, not text, so a methodName has to keep its contents for as long as it is
    // cached, as a literal does. The profiles are compared too, since classes share names such as
    // "constructor".
    if (slot.profiles != profiles || slot.methodName != methodName)
    {
        const LuaFunctionProfile *found = nullptr;
        for (const LuaFunctionProfile *row = profiles; row->functionName && !found; row++)
            if (std::strcmp(row->functionName, methodName) == 0) found = row;
        U32 integerPositions = 0;
        const S32 numberCount = found ? numberOnlyCount(found->profile, integerPositions) : -1;
        // A method without a row is cached as well, with a null row and a count of -1, so the next
        // call skips the search.
        slot = {profiles, methodName, found, numberCount, integerPositions};
        // A count of 0 or more means one list of plain numbers, so 0 is the sole index that can
        // match. Failing here settles nothing: matchArgProfiles below tests again and throws with
        // the full message.
        if (slot.numberCount >= 0 && lua_arenumbers(L, slot.numberCount) && numbersFitRow(L, slot)) return 0;
    }
    if (!slot.row) return -1;
    return matchArgProfiles(L, slot.row->profile, className, methodName);
}

// Bit i picks the test for argument i + 1: with a count of 2 and a mask of 2, the first is tested
// as Num and the second as Int. The number of arguments passed is not compared with the count
// here.
bool numbersFitRow(lua_State *L, const ResolvedArgRow &row)
{
    for (S32 i = 0; i < row.numberCount; i++)
        if (!isPlainNumberArg(L, row.integerPositions & (1u << i) ? Arg::Int : Arg::Num, i + 1)) return false;
    return true;
}

bool isIntegerArg(lua_State *L, S32 index)
{
    // lua_isnumber also accepts strings that convert to a number.
    if (!lua_isnumber(L, index)) return false;
    // Truncation toward zero keeps exactly these inside; NaN fails both.
    const lua_Number value = lua_tonumber(L, index);
    // Fractions pass too: 2147483647.5 is below the upper bound and truncates to the largest S32,
    // while 2147483648 is refused.
    return value > lua_Number(std::numeric_limits<S32>::min()) - 1 &&
           value < lua_Number(std::numeric_limits<S32>::max()) + 1;
}

bool isFloatArg(lua_State *L, S32 index)
{
    if (!lua_isnumber(L, index)) return false;
    const lua_Number value = lua_tonumber(L, index);
    // Keeps the later narrowing to F32 in range: 1e39 is a valid double but lies above the F32
    // maximum of about 3.4e38.
    return std::isfinite(value) && std::fabs(value) <= lua_Number(std::numeric_limits<F32>::max());
}

// Returns -1 without checking when the function has no record. The name space takes the place of
// the class name in the failure message.
S32 checkGlobalFunctionArgs(lua_State *L, const char *nameSpace, const char *functionName)
{
    const GlobalFunctionRecord *record = findGlobalFunction(nameSpace, functionName);
    return record ? matchArgProfiles(L, record->profile, nameSpace, functionName) : -1;
}

void checkArgCount(lua_State *L, S32 expected, const char *functionName)
{
    const S32 count = lua_gettop(L);
    if (count != expected) throwCheckFailure("%s called with %d args, expected %d", functionName, count, expected);
}

S32 checkIntArgRange(lua_State *L, S32 position, const char *functionName, S32 min, S32 max)
{
    // Throws first for a value that is no number or does not fit an S32, so the range test sees a
    // true integer; both bounds are inclusive.
    const S32 value = getCheckedInt(L, position, functionName);
    if (value < min || value > max)
        throwCheckFailure("%s called with out-of-bounds arg: %d (val=%d)", functionName, position, value);
    return value;
}

double checkNumberArgRange(lua_State *L, S32 position, const char *functionName, double min, double max)
{
    checkNumericArg(L, position, functionName);
    const double value = lua_tonumber(L, position);
    // Written as a negated range because NaN fails every comparison: this form refuses it, while
    // value < min || value > max would let it through.
    if (!(value >= min && value <= max))
        throwCheckFailure("%s called with out-of-bounds arg: %d (val=%g)", functionName, position, value);
    return value;
}

// Tests just that the value is a number. Infinity and NaN pass, so a caller that cares has to test
// them itself, as checkNumberArgRange does with its bounds.
void checkNumericArg(lua_State *L, S32 position, const char *functionName)
{
    if (!lua_isnumber(L, position)) throwNumericArgFailure(functionName, position);
}

S32 getCheckedInt(lua_State *L, S32 position, const char *functionName)
{
    if (!isIntegerArg(L, position)) throwNumericArgFailure(functionName, position);
    return argToInt(L, position);
}

F32 getCheckedFloat(lua_State *L, S32 position, const char *functionName)
{
    if (!isFloatArg(L, position)) throwNumericArgFailure(functionName, position);
    return argToFloat(L, position);
}

std::string checkStringArg(lua_State *L, S32 position, const char *functionName)
{
    if (!lua_isstring(L, position))
        throwCheckFailure("%s expected string arg at position %d", functionName, position);
    size_t length = 0;
    // Turns a number into a string in place on the stack. The length is passed on so that zero
    // bytes inside the text are kept.
    const char *text = lua_tolstring(L, position, &length);
    return std::string(text, length);
}

Point checkPointArg(lua_State *L, S32 position, const char *functionName)
{
    const float *point = lua_topoint(L, position);
    // The null test has to come first, as the others read through the pointer. NaN and infinite
    // coordinates fail with the same message as a value that is no point.
    if (!point || !std::isfinite(point[0]) || !std::isfinite(point[1]))
        throwCheckFailure("%s expected vector arg at position %d", functionName, position);
    return Point(point[0], point[1]);
}

} // namespace Vyn
