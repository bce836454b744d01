// The editor's plugins: the list of the plugin folder's scripts (title,
// file, key, description) rebuilt at each activation of the editor, running
// one from the dock, a key or the list, its argument menu with the values
// remembered per plugin and menu shape, and the plugin dock that F9 shows
// in place of the item dock. Failures end in the editor's queued message
// boxes or its status message; one undo takes back what a run did.
//
// Owned by the editor's screen; main thread only.
#pragma once

#include "editor/EditorPlugin.h"
#include "editor/QuickMenuUI.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vyn
{

class EditorUserInterface;
class FolderManager;

inline constexpr const char *RunPluginLabel = "Run plugin";
inline constexpr const char *RunPluginHelp = "Saves values and runs plugin";
inline constexpr const char *PluginErrorStatus = "Plugin Error: press [/] for details";
inline constexpr const char *PluginProblemTitle = "Problem With Plugin";
inline constexpr const char *PluginNotFoundTitle = "Plugin not Found";
inline constexpr const char *PluginBoxInstructions = "Press [[Esc]] to return to the editor";
inline constexpr const char *PluginLoadingFailure = "during loading";
inline constexpr const char *PluginMenuFailure = "configuring its options menu.";

struct PluginInfo
{
    std::string title;
    std::string fileName;
    std::string key; // the key string that runs it; may be empty
    std::string description;
    std::string requestedKey;
};

class EditorPlugins;

// A plugin's argument menu over the editor; "Run plugin" runs it with the
// values of every other item.
class PluginMenuUI : public QuickMenuUI
{
  public:
    // Anchored at the canvas centre.
    PluginMenuUI(UIClientGame *game, const std::string &title, EditorPlugins &plugins);

    std::string getTitle() const override { return getMenuTitle(); }
    // The values of all items but the last into the plugin's run.
    void doneEditing() override;

  private:
    EditorPlugins &plugins;
};

class EditorPlugins
{
  public:
    static constexpr S32 DockRowHeight = 20;
    static constexpr F32 DockRowsTop = 22.5f;
    static constexpr S32 DockTextSize = 9;
    static constexpr S32 DockReservedHeight = 30;
    static constexpr S32 EmptyDockWidth = 30;

    explicit EditorPlugins(EditorUserInterface &editor);
    ~EditorPlugins();

    // Rebuilds the list from the plugin folder and the INI bindings.
    void findPlugins(const FolderManager &folders);
    const std::vector<PluginInfo> &getPluginInfos() const { return pluginInfos; }

    // A run from the dock or a key: the plugin's menu, or the plugin at
    // once when it asks for no arguments.
    void runPlugin(const FolderManager &folders, const std::string &name, const std::vector<std::string> &args);
    // One undo state, the values remembered, then main; the level's walls
    // and mounts follow.
    void runPluginWithArgs(const std::vector<std::string> &values);
    // The first plugin bound to the key runs; false when none is.
    bool checkPluginKeyBindings(const std::string &key);
    void showPluginError(const std::string &what);
    void showCouldNotFindScriptMessage(const std::string &name, const FolderManager &folders);
    // The running plugin's script and its menu's item types.
    std::string getPluginKey() const;
    const std::vector<std::string> *getRememberedValues(const std::string &key) const;
    PluginMenuUI *getPluginMenu() const { return pluginMenu.get(); }
    EditorPlugin *getRunningPlugin() const { return runningPlugin.get(); }

    // ---- The plugin dock ----

    bool isDockShown() const;
    // F9: the plugin dock and back; the dock width follows.
    void toggleDock();
    S32 getPluginDockWidth() const;
    // The list index of the row under the mouse, -1 for none.
    S32 getPluginRowUnderMouse() const;
    // Inside the dock's box, which the editor draws.
    void renderPluginDock();
    // The wheel over the dock: up is -1.
    void scrollList(S32 rows);
    S32 getListTop() const { return pluginListTop; }
    // A left click over the dock runs the row's plugin; false when the
    // mouse is over no row.
    bool clickDock();

  private:
    S32 getVisibleRowCount() const;

    EditorUserInterface &editor;
    std::vector<PluginInfo> pluginInfos;
    std::map<std::string, std::vector<std::string>> pluginArgumentMemory;
    std::shared_ptr<EditorPlugin> runningPlugin;
    std::unique_ptr<PluginMenuUI> pluginMenu;
    bool menuIsForRunningPlugin = false;
    S32 pluginListTop = 0;
};

} // namespace Vyn
