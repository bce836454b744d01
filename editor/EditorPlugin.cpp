/*
 * Runs a Lua script against the level being edited and offers it a small set of methods through a
 * global object. The face holds the methods Lua can call and reaches the level, grid size and
 * message display through virtual getters, which the plugin overrides with the values from its
 * constructor. A run begins with load, which prepares the environment and reads the script. After
 * that, getMenuArgs can ask the script for its menu items and texts, and runMainWith calls main
 * with the chosen values. The level database is borrowed and must outlive the plugin.
 */
#include "editor/EditorPlugin.h"

#include "client/ui/MenuItem.h"
#include "editor/EditorModel.h"
#include "game/objects/VtObject.h"
#include "lua/binding/LuaValues.h"
#include "scripting/LuaState.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace Vyn
{

const char *const EditorPluginFace::luaClassName = "EditorPlugin";

const LuaMethod<EditorPluginFace> EditorPluginFace::luaMethods[] = {
    {"getGridSize", &EditorPluginFace::lua_getGridSize},
    {"getSelectedObjects", &EditorPluginFace::lua_getSelectedObjects},
    {"getAllObjects", &EditorPluginFace::lua_getAllObjects},
    {"showMessage", &EditorPluginFace::lua_showMessage},
    {nullptr, nullptr},
};

// The order of the two showMessage profiles matters: lua_showMessage takes index 0 to mean that
// the success argument was left out.
const LuaFunctionProfile EditorPluginFace::luaArgs[] = {
    {"showMessage", {{{Arg::Str, Arg::End}, {Arg::Str, Arg::Bool, Arg::End}}, 2}},
    {nullptr, {{{Arg::End}}, 0}},
};

VYN_LUA_CLASS(EditorPluginFace);

namespace
{
std::vector<VtObject *> levelObjects(const GridDatabase *database)
{
    std::vector<VtObject *> objects;
    if (database)
        for (DatabaseObject *object : *database->getObjectList())
            objects.push_back(static_cast<VtObject *>(object));
    return objects;
}

// Clearing the stack drops the call's arguments and puts the new table at index 1, which
// lua_rawseti relies on. Lua arrays count from 1, hence i + 1.
S32 pushObjectTable(lua_State *L, const std::vector<VtObject *> &objects)
{
    lua_settop(L, 0);
    lua_createtable(L, S32(objects.size()), 0);
    for (size_t i = 0; i < objects.size(); i++)
    {
        pushObjectResult(L, objects[i]);
        lua_rawseti(L, 1, S32(i + 1));
    }
    return 1;
}
} // namespace

// ---- The face ----

EditorPluginFace::~EditorPluginFace()
{
    // Tells whoever holds the flag that this object is gone. The flag belongs to that holder and
    // is null if setProxyFlag was not called.
    if (mPluginProxyFlag) *mPluginProxyFlag = 1;
}

void EditorPluginFace::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 EditorPluginFace::lua_getGridSize(lua_State *L)
{
    return pushFloatResult(L, getGridSize());
}

S32 EditorPluginFace::lua_getSelectedObjects(lua_State *L)
{
    return pushObjectTable(L, EditorModel::selectedObjectsOf(getPluginLevel()));
}

S32 EditorPluginFace::lua_getAllObjects(lua_State *L)
{
    return pushObjectTable(L, levelObjects(getPluginLevel()));
}

S32 EditorPluginFace::lua_showMessage(lua_State *L)
{
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "showMessage");
    // With the text alone, success counts as true, and the short circuit keeps argument 2 from
    // being read when it is absent.
    showMessage(argToString(L, 1), profile == 0 || argToBool(L, 2));
    return 0;
}

// ---- The plugin ----

EditorPlugin::EditorPlugin(const std::string &scriptPath, const std::vector<std::string> &args, F32 gridSize,
                           GridDatabase *levelDatabase, Game *game, MessageSink messageSink)
    : mGridSize(gridSize), mLevelDatabase(levelDatabase), mMessageSink(std::move(messageSink))
{
    setScript(scriptPath, args);
    setGame(game, levelDatabase);
    setScriptContext(PluginContext);
}

EditorPlugin::~EditorPlugin()
{
    TNL::logTyped(TNL::LogLuaObjectLifecycle, "deleted EditorPlugin (%p)\n", static_cast<void *>(this));
}

// The base class must succeed first, since it provides the Lua state used here. The global is set
// in a protected call, so a Lua error ends in the log and a false result.
bool EditorPlugin::prepareEnvironment()
{
    if (!LuaScriptRunner::prepareEnvironment()) return false;
    lua_State *L = getLuaState();
    writeScriptContext(L, PluginContext);
    std::string error;
    const bool prepared = runProtected(
        L,
        [this](lua_State *state) {
            // The script's own table is stored in the registry under its id. Pushing the face
            // moves that table to -2, where lua_setfield expects it.
            lua_getfield(state, LUA_REGISTRYINDEX, getScriptId().c_str());
            EditorPluginFace::push(state);
            lua_setfield(state, -2, "plugin");
        },
        error);
    clearLuaStack(L);
    if (!prepared) logError("%s", error.c_str());
    return prepared;
}

void EditorPlugin::showMessage(const std::string &text, bool success)
{
    if (mMessageSink) mMessageSink(text, success);
}

bool EditorPlugin::load()
{
    return prepareEnvironment() && startScript(false);
}

// The index must be positive, because the keys and values pushed by the loop would shift a
// relative one. Items read before a failure stay in the list.
bool EditorPlugin::readItemTable(lua_State *L, S32 index, MenuItemList &items)
{
    // One owner per item, also when the table names it twice.
    std::map<MenuItem *, std::shared_ptr<MenuItem>> taken;
    const size_t first = items.size();
    for (lua_pushnil(L); lua_next(L, index); lua_pop(L, 1))
    {
        MenuItem *item = toLuaObject<MenuItem>(L, -1);
        // An item held by the program is accepted only if this same table brought it in earlier;
        // the repeat then shares the owner kept in taken.
        if (item && !taken.count(item) && item->isHeldByProgram()) item = nullptr; // another menu has it
        if (!item)
        {
            char message[256];
            // The position is counted from the items read so far: after two good entries the third
            // is reported as index 3, whatever its Lua key.
            std::snprintf(message, sizeof(message), "%s expected a MenuItem at table index %d", ArgsMenuFunction,
                          S32(items.size() - first) + 1);
            lua_pop(L, 2);
            logError("Error running function %s(): %s.  Aborting script.", ArgsMenuFunction, message); // clears the stack
            return false;
        }
        std::shared_ptr<MenuItem> &owner = taken[item];
        if (!owner)
        {
            // Lua gives up the item before the shared pointer takes it, so that it is not deleted
            // twice.
            item->takeOverFromLua();
            owner.reset(item);
        }
        items.push_back(owner);
    }
    return true;
}

bool EditorPlugin::getMenuArgs(std::string &title, MenuItemList &items)
{
    lua_State *L = getLuaState();
    if (!L) return false;
    clearLuaStack(L);
    try
    {
        if (!loadFunction(L, getScriptId().c_str(), ArgsMenuFunction)) return true;
    }
    catch (const LuaException &exception)
    {
        logError("%s", exception.what());
        return false;
    }
    clearLuaStack(L);
    // A true result means the call failed. The four results requested are read below from stack
    // positions 1 to 4.
    if (callScriptFunction(ArgsMenuFunction, 4)) return false;

    bool ok = true;
    if (!lua_isnil(L, 1))
    {
        std::string *texts[] = {&title, &mDescription, &mRequestedKey};
        for (S32 i = 1; i <= 4 && ok; i++)
        {
            if (lua_type(L, i) == LUA_TTABLE)
                ok = readItemTable(L, i, items);
            else if (lua_type(L, i) == LUA_TSTRING || lua_type(L, i) == LUA_TNUMBER)
            {
                // Each text or number fills the first target still empty, so tables may stand
                // anywhere between them. The caller should pass an empty title, or the script's
                // title would land in the description.
                auto empty = std::find_if(std::begin(texts), std::end(texts),
                                          [](const std::string *text) { return text->empty(); });
                if (empty != std::end(texts)) **empty = argToString(L, i);
            }
        }
    }
    clearLuaStack(L);
    return ok;
}

// Keeps the script and replaces its arguments, so load must have run before.
bool EditorPlugin::runMainWith(const std::vector<std::string> &values)
{
    setScript(getScriptName(), values);
    return runMain();
}

} // namespace Vyn
