// Argument profiles of the Lua-visible functions and the checks that hold a
// call from Lua against them. A profile is up to four accepted argument lists
// of up to five argument kinds each; a call is valid when one list accepts
// exactly the values on the stack. Methods and global functions validate
// their stack first and then read it without further checks.
//
// The script context (which kind of script is running) and the game that
// scripts add objects to are what the checks and the objects' Lua faces need
// of the layers above; those layers set them. Main thread only.
#pragma once

#include "core/Point.h"
#include "tnl/tnlTypes.h"

#include "lua.h"

#include <cstdint>
#include <string>

namespace Vyn
{

using TNL::F32;
using TNL::S32;
using TNL::U32;

// Argument kinds, with their display names in describeArgKind. "Number"
// means a value the interpreter converts to a number, numeric strings too.
// An integer kind takes a number whose integer part (truncated toward zero)
// fits a 32-bit integer, so NaN, the infinities and 2^32 + 5 fail it; the
// other number kinds take finite numbers that fit a float.
namespace Arg
{
enum Kind : S32
{
    Bool = 0,         // a boolean
    Int = 1,          // an integer
    IntGe0 = 2,       // an integer whose integer part is not negative
    Ints = 3,         // an integer and every integer after it
    Num = 4,          // a number
    NumGe0 = 5,       // a number not below 0
    Str = 6,          // a string or a number
    Strs = 7,         // a string and every string or number after it
    Pt = 8,           // a point value
    SimpleLine = 9,   // a point (and the next value when it is one), or a table with points at 1 and 2
    Line = 10,        // a run of at least 2 points, or a table of at least 2 values, all points
    Poly = 11,        // as Line, at least 3
    Table = 12,       // a table
    ItemObject = 13,  // an object of class Item or below
    WeaponEnum = 14,  // 7 to 14 (integer kinds, as the slots, enums, teams and events)
    WeaponSlot = 15,  // 1 to 3
    ModuleEnum = 16,  // 0 to 6
    ModuleSlot = 17,  // 1 to 2
    TeamIndex = 18,   // 1 to the add-target game's team count, -1 or -2; 0 warns
    Geom = 19,        // a point and every point after it, or a table
    RobotObject = 20, // an object of class Robot or below
    Levelgen = 21,    // an object of class LuaLevelGenerator or below
    Event = 22,       // 0 to 11
    MoveObj = 23,     // an object of class MoveObject or below
    VtObj = 24,       // an object of class VtObject or below
    Any = 25,         // every remaining value
    End = 26,         // ends a list
};
} // namespace Arg
using ArgKind = Arg::Kind;

constexpr S32 MaxArgLists = 4;
constexpr S32 MaxArgsPerList = 6; // five kinds and the end code
constexpr S32 ArgKindCount = Arg::End + 1;

struct LuaArgProfile
{
    S32 argList[MaxArgLists][MaxArgsPerList];
    S32 listCount; // 1 to MaxArgLists
};

// One row of a class's profile table; a table ends with a null name.
struct LuaFunctionProfile
{
    const char *functionName;
    LuaArgProfile profile;
};

// Lua boundary numbering of weapons (type + LuaWeaponEnumOffset) and of the
// script events (0 to EventCount - 1).
constexpr S32 LuaWeaponEnumOffset = 7;
constexpr S32 LuaWeaponTypeCount = 8;
constexpr S32 LuaWeaponSlotCount = 3;
constexpr S32 LuaModuleTypeCount = 7;
constexpr S32 LuaModuleSlotCount = 2;
constexpr S32 LuaScriptEventCount = 12;

// Which kind of script runs; stored in the registry before each call into a
// script. Only the editor-plugin context changes what objects do.
enum ScriptContext : S32
{
    LevelgenContext = 0,
    RobotContext = 1,
    PluginContext = 2,
    ConsoleContext = 3,
    UnknownContext = 5,
};

// The stored context when it is 0 to 4, else UnknownContext.
S32 readScriptContext(lua_State *L);
void writeScriptContext(lua_State *L, S32 context);

// The game that scripts add objects to, as the team-index check sees it.
class LuaAddTarget
{
  public:
    virtual ~LuaAddTarget() = default;
    virtual S32 getTeamCount() const = 0;
};
// Not owned; null means no game (no team index but -1 and -2 is valid).
void setLuaAddTarget(const LuaAddTarget *target);
const LuaAddTarget *getLuaAddTarget();

const char *describeArgKind(S32 kind);
// Each list as "\n\t" and its kinds' names joined by ", " (or "Empty
// parameter list"), then "\n".
std::string describeArgProfiles(const LuaArgProfile &profile);

// Whether the value at position is of the kind; a kind that takes several
// values moves position to the last one it took.
bool checkArgType(lua_State *L, S32 kind, S32 &position);
// The index of the first list that accepts the whole stack. Otherwise
// throws LuaException "Could not validate params for function
// <class>::<function>()" with the accepted lists.
S32 matchArgProfiles(lua_State *L, const LuaArgProfile &profile, const char *className,
                     const char *functionName);
// Where checkMethodArgs keeps the row it found for a table and name, so
// that it searches for a row by name once, not on every call.
struct ResolvedArgRow
{
    const LuaFunctionProfile *profiles;
    const char *methodName;
    const LuaFunctionProfile *row; // null when the table has no such row
    S32 numberCount;               // the row is one list of this many numbers; else -1
    U32 integerPositions;          // bit i: the number at position i + 1 is an integer kind
};
constexpr std::uintptr_t ResolvedArgRowSlots = 256; // more than the methods of every class
extern ResolvedArgRow gResolvedArgRows[ResolvedArgRowSlots];
inline ResolvedArgRow &resolvedArgRowSlot(const char *methodName)
{
    const auto address = reinterpret_cast<std::uintptr_t>(methodName);
    return gResolvedArgRows[(address ^ (address >> 7)) % ResolvedArgRowSlots];
}
// checkMethodArgs but for its commonest case.
S32 matchMethodArgs(lua_State *L, const LuaFunctionProfile *profiles, const char *className,
                    const char *methodName);
// Whether the numbers on the stack (the row's numberCount of them) are of
// the row's kinds.
bool numbersFitRow(lua_State *L, const ResolvedArgRow &row);
// The tests of the integer kinds and of the other number kinds, for readers
// of values the profiles do not reach (the elements of a table).
bool isIntegerArg(lua_State *L, S32 index);
bool isFloatArg(lua_State *L, S32 index);

// matchArgProfiles with the method's row of the table; -1, and nothing
// checked, when the table has no row of that name. The row is looked up by
// the addresses of table and name, so both must live unchanged for the
// program's run (a class's static luaArgs and a name literal). The
// commonest case, a known row of plain numbers that the arguments match,
// is decided inline.
inline S32 checkMethodArgs(lua_State *L, const LuaFunctionProfile *profiles, const char *className,
                           const char *methodName)
{
    const ResolvedArgRow &slot = resolvedArgRowSlot(methodName);
    if (slot.profiles == profiles && slot.methodName == methodName && slot.numberCount >= 0 &&
        lua_arenumbers(L, slot.numberCount) && numbersFitRow(L, slot))
        return 0;
    return matchMethodArgs(L, profiles, className, methodName);
}
// The same with a global function's record; -1 when the namespace or the
// function is unknown.
S32 checkGlobalFunctionArgs(lua_State *L, const char *nameSpace, const char *functionName);

// Single-argument checks of native code: each logs its message under
// LogError and throws it as a LuaException. getCheckedInt and
// getCheckedFloat refuse what the integer and number kinds refuse, with
// the message of a value that is no number.
void checkArgCount(lua_State *L, S32 expected, const char *functionName);
S32 checkIntArgRange(lua_State *L, S32 position, const char *functionName, S32 min, S32 max);
// The number there when it lies within min..max (NaN never does).
double checkNumberArgRange(lua_State *L, S32 position, const char *functionName, double min, double max);
void checkNumericArg(lua_State *L, S32 position, const char *functionName);
S32 getCheckedInt(lua_State *L, S32 position, const char *functionName);
F32 getCheckedFloat(lua_State *L, S32 position, const char *functionName);
std::string checkStringArg(lua_State *L, S32 position, const char *functionName);
Point checkPointArg(lua_State *L, S32 position, const char *functionName);

} // namespace Vyn
