/*
 * Collects the Lua-visible classes and functions in function-local statics, so static initialisers
 * of other source files may add to them in whatever order they run. orderLuaClassNames merges the
 * parentless names with the (class, parent) pairs into one sequence, which registerLuaClasses
 * walks twice for each interpreter state. findGlobalFunction searches one namespace's records by
 * name.
 */
#include "lua/binding/LuaClassRegistry.h"

#include "lua/binding/LuaWrapper.h"

#include <algorithm>
#include <cstring>

namespace Vyn
{

std::vector<std::string> &getLuaClassNames()
{
    static std::vector<std::string> names;
    return names;
}

std::vector<std::pair<std::string, std::string>> &getLuaPendingParents()
{
    static std::vector<std::pair<std::string, std::string>> pending;
    return pending;
}

std::map<std::string, LuaClassRegistrar> &getLuaClassRegistrars()
{
    static std::map<std::string, LuaClassRegistrar> registrars;
    return registrars;
}

std::map<std::string, LuaClassRegistrar> &getLuaClassExtenders()
{
    static std::map<std::string, LuaClassRegistrar> extenders;
    return extenders;
}

std::map<std::string, const LuaFunctionProfile *> &getLuaFunctionProfiles()
{
    static std::map<std::string, const LuaFunctionProfile *> profiles;
    return profiles;
}

std::map<std::string, std::vector<GlobalFunctionRecord>> &getLuaGlobalFunctionMap()
{
    static std::map<std::string, std::vector<GlobalFunctionRecord>> functions;
    return functions;
}

std::vector<std::string> orderLuaClassNames()
{
    // Both lists are copied because the loop below consumes one and extends the other.
    std::vector<std::string> names = getLuaClassNames();
    std::vector<std::pair<std::string, std::string>> pending = getLuaPendingParents();
    const auto isPlaced = [&names](const std::string &name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };

    while (!pending.empty())
    {
        bool moved = false;
        // Erasing at i shifts only entries already visited. With A placed, pending (C,B),(B,A) is
        // done in one scan, while (B,A),(C,B) needs two.
        for (size_t i = pending.size(); i-- > 0;)
        {
            if (!isPlaced(pending[i].second)) continue;
            names.push_back(pending[i].first);
            pending.erase(pending.begin() + std::ptrdiff_t(i));
            moved = true;
        }
        // After a scan without a move, the parents left are unknown or form a cycle; appending the
        // rest ends a loop that would otherwise never finish.
        if (moved) continue;
        for (size_t i = pending.size(); i-- > 0;)
            names.push_back(pending[i].first);
        pending.clear();
    }
    return names;
}

void registerLuaClasses(lua_State *L)
{
    const std::vector<std::string> names = orderLuaClassNames();
    // This installs fresh, empty binding tables, so running it after a registrar would drop what
    // that class stored.
    initLuaWrapperRegistry(L);

    const std::map<std::string, LuaClassRegistrar> &registrars = getLuaClassRegistrars();
    for (const std::string &name : names)
        if (auto registrar = registrars.find(name); registrar != registrars.end()) registrar->second(L);

    // linkLuaClassToParent needs both metatables, and it copies the parent's ancestors and shares
    // its tables as they are then, hence a second pass with parents first.
    const std::map<std::string, LuaClassRegistrar> &extenders = getLuaClassExtenders();
    for (const std::string &name : names)
        if (auto extender = extenders.find(name); extender != extenders.end()) extender->second(L);
}

const GlobalFunctionRecord *findGlobalFunction(const char *nameSpace, const char *functionName)
{
    const auto &functions = getLuaGlobalFunctionMap();
    // The key becomes a std::string, so nameSpace must not be null.
    const auto records = functions.find(nameSpace);
    if (records == functions.end()) return nullptr;
    for (const GlobalFunctionRecord &record : records->second)
        if (std::strcmp(record.name, functionName) == 0) return &record;
    return nullptr;
}

} // namespace Vyn
