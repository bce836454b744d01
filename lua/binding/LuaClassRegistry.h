// The process-wide registry of Lua-visible classes and global functions,
// filled while the program starts (static initialisation, before main) and
// read once per interpreter state by registerLuaClasses and the export of the
// global functions. Each collection is created on first use.
//
// A class is registered by one VYN_LUA_CLASS or VYN_LUA_SUBCLASS line in its
// source file (see LuaWrapper.h for what the class declares). Main thread
// only after start-up.
#pragma once

#include "lua/binding/LuaArgs.h"

#include "lua.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vyn
{

using LuaClassRegistrar = void (*)(lua_State *L);

// One function of a global namespace ("global" or a table such as "Geom").
struct GlobalFunctionRecord
{
    const char *name;
    LuaArgProfile profile;
    lua_CFunction function;
};

// Classes without a parent, in registration order.
std::vector<std::string> &getLuaClassNames();
// (class, parent) of every class that extends another.
std::vector<std::pair<std::string, std::string>> &getLuaPendingParents();
std::map<std::string, LuaClassRegistrar> &getLuaClassRegistrars();
std::map<std::string, LuaClassRegistrar> &getLuaClassExtenders();
// Each class's profile table (ended by a row with a null name).
std::map<std::string, const LuaFunctionProfile *> &getLuaFunctionProfiles();
std::map<std::string, std::vector<GlobalFunctionRecord>> &getLuaGlobalFunctionMap();

// The class-name list with the pending classes placed after their parents:
// repeated scans from the last pending entry to the first move every entry
// whose parent is placed; a scan that moves nothing moves the rest in that
// order whatever their parents. The registry itself is not changed.
std::vector<std::string> orderLuaClassNames();
// The binding tables, then every registrar and then every extender in class
// order. Throws LuaException when an extension names an unregistered class.
void registerLuaClasses(lua_State *L);

// The record of a global function, or null.
const GlobalFunctionRecord *findGlobalFunction(const char *nameSpace, const char *functionName);

} // namespace Vyn
