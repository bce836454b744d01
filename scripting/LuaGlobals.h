// The global functions and read-only enumeration tables every script sees,
// installed while the state is furnished and before any environment is
// copied from the global table. The functions of the namespace "global"
// become plain globals; every other namespace (such as "Geom") becomes a
// global table of its functions.
//
// Scripts reach files only in the screenshots folder: a name loses every
// folder part, "", "." and ".." name nothing, and a file written there stays
// within MaxScriptFileBytes. What writes may add to the folder is bounded
// for each script and for all scripts of the process together: the files
// they make, and the bytes by which they grow files. A write past a bound
// is refused, logged once for the script (or once for the process).
// Main thread only.
#pragma once

#include "tnl/tnlTypes.h"

#include "lua.h"

#include <cstddef>
#include <string>

namespace Vyn
{

using TNL::S32;

constexpr size_t MaxScriptFileBytes = size_t(1) << 20;
constexpr S32 MaxScriptFilesMade = 64;
constexpr size_t MaxScriptBytesWritten = size_t(16) << 20;
constexpr S32 MaxFilesMadeByScripts = 1024;
constexpr size_t MaxBytesWrittenByScripts = size_t(256) << 20;
// Longer files in the screenshots folder read as empty.
constexpr size_t MaxScriptReadFileBytes = size_t(16) << 20;

// One member of an enumeration table; a list ends with a null name.
struct LuaEnumMember
{
    const char *name;
    bool include;
    S32 value;
};

// The seven records of the namespace "global" (once).
void registerGlobalFunctions();
// The five records of the namespace "Geom" (once).
void registerGeomFunctions();
// Both namespaces into the state; then math.random = getRandomNumber and
// math.tau = 2 pi.
void exportGlobalFunctions(lua_State *L);

// The global name becomes an empty table whose metatable serves the members
// and refuses assignments ("Attempt to modify read-only table"), with no
// metatable to show. A table that does not compile is reported on standard
// error and left undefined; false then.
bool registerEnumTable(lua_State *L, const char *name, const LuaEnumMember *members);
// ObjType, Module, Weapon, GameType, ScoringEvent, Event,
// EngineerBuildObject, ClipType and Team, in that order.
void registerEnumTables(lua_State *L);
// The globals ModuleInfo (keyed by module number: name, classId) and
// WeaponInfo (keyed by the scripts' weapon number: name, classId, the
// weapon's timing, energy, speed and life, damage and damage to oneself,
// and whether it hurts teammates).
void registerModuleAndWeaponInfo(lua_State *L);

// The file name scripts give, reduced to what follows its last "/" or "\";
// "" when that names no file ("", "." or "..").
std::string scriptFileName(const std::string &name);

} // namespace Vyn
