// The script host of an editor plugin: a Lua script of the plugin folder
// that changes the level being edited. Inside the script the plugin is the
// global "plugin" (grid size, the level's objects, a status message); the
// script may describe itself and the arguments it wants in getArgsMenu, and
// does its work in main. Plugins run in the editor-plugin script context,
// under the same sandbox and limits as every other script.
//
// Made by the editor for one run (or one look at its getArgsMenu); main
// thread only.
#pragma once

#include "scripting/LuaScriptRunner.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vyn
{

class MenuItem;

inline constexpr const char *PluginErrorPrefix = "***PLUGIN ERROR***";
inline constexpr const char *ArgsMenuFunction = "getArgsMenu";

// The "EditorPlugin" face. A script may build one itself: it has no level,
// a grid size of 0 and shows no message.
class EditorPluginFace
{
    VYN_LUA_DECLARE_CLASS(EditorPluginFace);

  public:
    EditorPluginFace() = default;
    explicit EditorPluginFace(lua_State *) {}
    virtual ~EditorPluginFace();
    EditorPluginFace(const EditorPluginFace &) = delete;
    EditorPluginFace &operator=(const EditorPluginFace &) = delete;

    virtual void setProxyFlag(U8 *flag) { mPluginProxyFlag = flag; }
    bool canBeDeletedByLua() const { return true; }
    virtual void push(lua_State *L);

    virtual F32 getGridSize() const { return 0; }
    virtual GridDatabase *getPluginLevel() const { return nullptr; }
    virtual void showMessage(const std::string &, bool) {}

    // ---- Lua methods ----

    S32 lua_getGridSize(lua_State *L);
    // The selected objects, the earliest selected first.
    S32 lua_getSelectedObjects(lua_State *L);
    S32 lua_getAllObjects(lua_State *L);
    // (text) or (text, success).
    S32 lua_showMessage(lua_State *L);

  private:
    U8 *mPluginProxyFlag = nullptr; // not owned
};

class EditorPlugin : public LuaScriptRunner, public EditorPluginFace
{
  public:
    // Shows a status message in the editor: text and success.
    using MessageSink = std::function<void(const std::string &, bool)>;
    using MenuItemList = std::vector<std::shared_ptr<MenuItem>>;

    // No sink: the plugin belongs to no client game and shows nothing.
    EditorPlugin(const std::string &scriptPath, const std::vector<std::string> &args, F32 gridSize,
                 GridDatabase *levelDatabase, Game *game, MessageSink messageSink = {});
    ~EditorPlugin() override;

    // The runner's environment, then context 2 and the global "plugin".
    bool prepareEnvironment() override;
    void terminate() override {}
    const char *getErrorMessagePrefix() const override { return PluginErrorPrefix; }

    F32 getGridSize() const override { return mGridSize; }
    GridDatabase *getPluginLevel() const override { return mLevelDatabase; }
    void showMessage(const std::string &text, bool success) override;

    // The environment, then the script's top level read from its file.
    bool load();
    // Calls getArgsMenu: its tables give the menu items (the program takes
    // them over), its texts the title, the description and the requested
    // key, in that order. True, with nothing read, without the function or
    // when it answers nil first; false when it failed or a table held
    // something other than a menu item.
    bool getMenuArgs(std::string &title, MenuItemList &items);
    // main with the values as its arguments; false when it failed.
    bool runMainWith(const std::vector<std::string> &values);

    const std::string &getDescription() const { return mDescription; }
    const std::string &getRequestedKey() const { return mRequestedKey; }

  private:
    bool readItemTable(lua_State *L, S32 index, MenuItemList &items);

    F32 mGridSize;
    GridDatabase *mLevelDatabase; // not owned
    MessageSink mMessageSink;
    std::string mDescription;
    std::string mRequestedKey;
};

} // namespace Vyn
