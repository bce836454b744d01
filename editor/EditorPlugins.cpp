/*
 * Keeps the editor's list of Lua plugins and carries one from a key press or dock click to a
 * finished run. findPlugins loads each script briefly to read its title, description and requested
 * key, then settles the keys and the display order. runPlugin loads the chosen script afresh and
 * either runs it at once or opens its argument menu; both ways end in runPluginWithArgs.
 * runningPlugin, pluginMenu and menuIsForRunningPlugin hold the state between those calls.
 * Drawing, hit testing and scrolling of the dock share pluginListTop. The last two methods switch
 * the level generator's items on and off or move them into the level.
 */
#include "editor/EditorPlugins.h"

#include "client/ClientGame.h"
#include "client/MenuSupport.h"
#include "client/ui/UIManager.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "config/ListSections.h"
#include "config/MainIniFile.h"
#include "core/Colors.h"
#include "core/FileUtils.h"
#include "core/StringUtils.h"
#include "editor/EditorUserInterface.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"

#include <algorithm>

namespace Vyn
{

// ---- PluginMenuUI ----

PluginMenuUI::PluginMenuUI(UIClientGame *game, const std::string &title, EditorPlugins &plugins)
    : QuickMenuUI(game), plugins(plugins)
{
    setMenuTitle(title);
    anchorAtCanvasCentre();
}

void PluginMenuUI::doneEditing()
{
    std::vector<std::string> values;
    getMenuResponses(values);
    // The last response belongs to the "Run plugin" item that runPlugin appends after the plugin's
    // own items, so it is dropped before the values become arguments. The emptiness test matters
    // because pop_back on an empty vector is undefined.
    if (!values.empty()) values.pop_back();
    plugins.runPluginWithArgs(values);
}

// ---- The plugin list ----

EditorPlugins::EditorPlugins(EditorUserInterface &editor) : editor(editor) {}

EditorPlugins::~EditorPlugins() = default;

namespace
{
// Used both for the short probe in findPlugins and for real runs. Grid size and level database are
// read at this moment, and the message callback holds the editor by reference, so the plugin must
// not outlive the editor.
std::shared_ptr<EditorPlugin> makePlugin(EditorUserInterface &editor, const std::string &path,
                                         const std::vector<std::string> &args)
{
    EditorModel &model = editor.getModel();
    return std::make_shared<EditorPlugin>(
        path, args, F32(model.getGridSize()), model.getLevelDatabase(), toClientGame(editor.getGame()),
        [&editor](const std::string &text, bool success) { editor.setSaveMessage(text, success); });
}

bool hasKey(const std::vector<PluginInfo> &infos, const std::string &key)
{
    return std::any_of(infos.begin(), infos.end(), [&key](const PluginInfo &info) { return info.key == key; });
}
} // namespace

void EditorPlugins::findPlugins(const FolderManager &folders)
{
    pluginInfos.clear();
    const std::string &folder = folders.getPluginDir();
    const std::string filter = "*.lua";
    Vector<std::string> files;
    getFilesFromFolder(folder, files, &filter, 1);
    // A listing order of our own, so that the same folder gives the same keys.
    std::sort(files.begin(), files.end());
    const std::vector<PluginBinding> &bindings = editor.getSettings()->getPluginBindings();
    // Ctrl+Q saves a screenshot before any screen sees it: a plugin bound to
    // it could never run from the keyboard.
    const std::string screenshotKey = InputCodeManager::inputCodeToString(KEY_CTRL_Q);
    std::string refused;

    for (const std::string &file : files)
    {
        // A script that fails to load or to describe its menu is still listed: its description and
        // requested key stay empty, and the file name stands in for a missing title.
        PluginInfo info;
        info.fileName = file;
        {
            std::shared_ptr<EditorPlugin> plugin = makePlugin(editor, folder + "/" + file, {});
            EditorPlugin::MenuItemList items;
            if (plugin->load() && plugin->getMenuArgs(info.title, items))
            {
                info.description = plugin->getDescription();
                info.requestedKey = plugin->getRequestedKey();
            }
        }
        if (info.title.empty()) info.title = file;

        // An INI binding for this file wins outright, even when its key is empty. Otherwise the
        // script's requested key is granted only if no INI binding uses it, whichever script that
        // binding names, and no plugin handled earlier holds it. With two scripts asking for the
        // same unbound key, the one first by file name gets it.
        auto bound = std::find_if(bindings.begin(), bindings.end(),
                                  [&file](const PluginBinding &binding) { return binding.script == file; });
        if (bound != bindings.end())
            info.key = bound->key;
        else if (!info.requestedKey.empty() &&
                 std::none_of(bindings.begin(), bindings.end(),
                              [&info](const PluginBinding &binding) { return binding.key == info.requestedKey; }) &&
                 !hasKey(pluginInfos, info.requestedKey))
            info.key = info.requestedKey;
        if (info.key == screenshotKey)
        {
            info.key.clear();
            refused = file;
        }
        pluginInfos.push_back(info);
    }
    if (!refused.empty())
        editor.setWarnMessage("Plugin " + refused + " cannot run on " + screenshotKey +
                                  ", which saves a screenshot.",
                              std::string("Bind it to another key in the ") + EditorPluginsSection +
                                  " section of " + MainIniFileName + ".");
    // Sorting by title comes after the keys are settled, so titles have no influence on who wins a
    // key. Case is ignored, and plugins with equal titles stay in file name order.
    std::stable_sort(pluginInfos.begin(), pluginInfos.end(),
                     [](const PluginInfo &a, const PluginInfo &b) { return lcase(a.title) < lcase(b.title); });
    // The new list may be shorter than the old one. With 40 plugins and 28 visible rows the
    // largest allowed top is 12; with 28 or fewer plugins it is 0.
    pluginListTop = std::clamp(pluginListTop, 0, std::max(0, S32(pluginInfos.size()) - getVisibleRowCount()));
}

// ---- Running ----

void EditorPlugins::runPlugin(const FolderManager &folders, const std::string &name,
                              const std::vector<std::string> &args)
{
    std::string path = folders.findPlugin(name);
    // The name is tried exactly as given first, then with the extension, so "maze" also finds
    // "maze.lua".
    if (path.empty()) path = folders.findPlugin(name + ".lua");
    if (path.empty()) return showCouldNotFindScriptMessage(name, folders);

    runningPlugin = makePlugin(editor, path, args);
    // Cleared before anything can fail, since pluginMenu may still hold the menu of an earlier
    // plugin, whose items must not enter this plugin's key.
    menuIsForRunningPlugin = false;
    if (!runningPlugin->load()) return showPluginError(PluginLoadingFailure);

    std::string title;
    EditorPlugin::MenuItemList items;
    if (!runningPlugin->getMenuArgs(title, items)) return showPluginError(PluginMenuFailure);
    if (items.empty()) return runPluginWithArgs({});

    // The old menu may still be the manager's last screen until the new one is up.
    std::unique_ptr<PluginMenuUI> previous = std::move(pluginMenu);
    pluginMenu = std::make_unique<PluginMenuUI>(editor.getGame(), title, *this);
    for (const std::shared_ptr<MenuItem> &item : items)
        pluginMenu->addMenuItem(item);
    // The item is stored inside the menu it calls, so a plain pointer is enough: the callback goes
    // away together with the menu's items.
    PluginMenuUI *menu = pluginMenu.get();
    auto run = std::make_shared<MenuItem>(
        RunPluginLabel, [menu](UIClientGame *, S32) { menu->doneEditingAndReturn(); }, RunPluginHelp, KEY_NONE,
        KEY_NONE);
    run->setSize(MenuItemSizeSmall);
    pluginMenu->addMenuItem(run);
    // Must be set after the last item is added and before getPluginKey is called below. Otherwise
    // the lookup would use a key without the menu's shape and miss the values stored by
    // runPluginWithArgs.
    menuIsForRunningPlugin = true;

    // Saved values go back by position. The run item was left out when they were stored, so it
    // gets none, and the second bound guards against a menu shorter than the saved list.
    if (const std::vector<std::string> *saved = getRememberedValues(getPluginKey()))
        for (size_t i = 0; i < saved->size() && S32(i) < pluginMenu->getMenuItemCount(); i++)
            pluginMenu->getMenuItem(S32(i))->setValue((*saved)[i]);
    editor.getUIManager()->activateScreen(pluginMenu.get());
}

// Builds the script name followed by each menu item's type number and a dash: types 2, 5 and 0
// append "2-5-0-". A plugin whose menu changes shape therefore gets a different key, and old
// values are not put into items of another type. Without a menu the key is the script name alone.
std::string EditorPlugins::getPluginKey() const
{
    if (!runningPlugin) return "";
    std::string key = runningPlugin->getScriptName();
    if (pluginMenu && menuIsForRunningPlugin)
        for (S32 i = 0; i < pluginMenu->getMenuItemCount(); i++)
            key += itos(pluginMenu->getMenuItem(i)->getItemType()) + "-";
    return key;
}

const std::vector<std::string> *EditorPlugins::getRememberedValues(const std::string &key) const
{
    auto found = pluginArgumentMemory.find(key);
    return found == pluginArgumentMemory.end() ? nullptr : &found->second;
}

// Does nothing unless runPlugin has left a plugin waiting. The undo state has to be saved before
// main touches the level, and the values are stored before the run, so they are remembered even
// when it fails.
void EditorPlugins::runPluginWithArgs(const std::vector<std::string> &values)
{
    if (!runningPlugin) return;
    EditorModel &model = editor.getModel();
    model.saveUndoState(false);
    pluginArgumentMemory[getPluginKey()] = values;
    if (!runningPlugin->runMainWith(values)) editor.setSaveMessage(PluginErrorStatus, false);
    // Done after a failed run too, because main may have changed objects before it stopped. The
    // hit vertex is looked up again since the objects under the mouse may have changed.
    model.onDatabaseChanged(model.getLevelDatabase());
    model.findHitVertex();
    // Only the plugin is released. The menu object stays, because this call may have come from its
    // own doneEditing.
    runningPlugin.reset();
    menuIsForRunningPlugin = false;
}

// Goes through the list in display order, so if two INI bindings share a key, the plugin whose
// title sorts first runs. True means the key was matched, even if the plugin then ended in an
// error box.
bool EditorPlugins::checkPluginKeyBindings(const std::string &key)
{
    for (const PluginInfo &info : pluginInfos)
        if (!info.key.empty() && info.key == key)
        {
            // A copy: the run may rebuild nothing, but the name must outlive it.
            const std::string file = info.fileName;
            runPlugin(*GameSettings::getFolderManager(), file, {});
            return true;
        }
    return false;
}

void EditorPlugins::showPluginError(const std::string &what)
{
    editor.queueErrorScreen(PluginProblemTitle, PluginBoxInstructions,
                            "This plugin encountered an error " + what +
                                ".\nIt has probably been misconfigured.\n\nSee the Vantrel logfile or console "
                                "([[/]]) for details.");
}

void EditorPlugins::showCouldNotFindScriptMessage(const std::string &name, const FolderManager &folders)
{
    editor.queueErrorScreen(PluginNotFoundTitle, PluginBoxInstructions,
                            "Could not find the plugin called " + name + "\nI looked in the " +
                                folders.getPluginDir() +
                                " folder.\n\nYou likely have a typo in the [EditorPlugins] section of your INI file.");
}

// ---- The dock ----

bool EditorPlugins::isDockShown() const
{
    return editor.getModel().getDockMode() == EditorModel::DockMode::Plugins;
}

void EditorPlugins::toggleDock()
{
    EditorModel &model = editor.getModel();
    const bool show = !isDockShown();
    model.setDockMode(show ? EditorModel::DockMode::Plugins : EditorModel::DockMode::Items);
    model.setDockWidth(show ? getPluginDockWidth() : EditorModel::DefaultDockWidth);
}

// Adds the widest title and the widest key, even when they belong to different rows, so that the
// two columns cannot run into each other. A widest title of 90 and a widest key of 40 give 90 + 40
// + 30 = 160.
S32 EditorPlugins::getPluginDockWidth() const
{
    if (pluginInfos.empty()) return EmptyDockWidth;
    S32 titles = 0, keys = 0;
    for (const PluginInfo &info : pluginInfos)
    {
        titles = std::max(titles, getStringWidth(DockTextSize, info.title.c_str()));
        keys = std::max(keys, getStringWidth(DockTextSize, info.key.c_str()));
    }
    return titles + keys + EmptyDockWidth;
}

// Counts whole rows only: a canvas 600 high gives (600 - 30) / 20 = 28. A canvas lower than the
// reserved height gives 0, not a negative count.
S32 EditorPlugins::getVisibleRowCount() const
{
    return std::max(0, (editor.getModel().getCanvasHeight() - DockReservedHeight) / DockRowHeight);
}

// Tests only the height of the mouse, so callers must know that it is over the dock. Row 1 covers
// y between 42.5 and 62.5; with the list scrolled to 5, a mouse at y 50 gives index 6. A point
// exactly on a border belongs to no row.
S32 EditorPlugins::getPluginRowUnderMouse() const
{
    const F32 y = editor.getModel().getMousePos().y;
    const S32 rows = std::min(getVisibleRowCount(), S32(pluginInfos.size()) - pluginListTop);
    for (S32 i = 0; i < rows; i++)
        if (y > DockRowsTop + DockRowHeight * i && y < DockRowsTop + DockRowHeight * (i + 1))
            return pluginListTop + i;
    return -1;
}

void EditorPlugins::scrollList(S32 rows)
{
    const S32 last = std::max(0, S32(pluginInfos.size()) - getVisibleRowCount());
    pluginListTop = std::clamp(pluginListTop + rows, 0, last);
}

bool EditorPlugins::clickDock()
{
    const S32 row = getPluginRowUnderMouse();
    if (row < 0) return false;
    const std::string file = pluginInfos[size_t(row)].fileName;
    runPlugin(*GameSettings::getFolderManager(), file, {});
    return true;
}

void EditorPlugins::renderPluginDock()
{
    const EditorModel &model = editor.getModel();
    const F32 width = F32(model.getCanvasWidth());
    const F32 dockWidth = F32(model.getDockWidth());
    // The row lookup ignores x, so without this test a row would light up for a mouse anywhere at
    // its height.
    const S32 hovered = model.isMouseOverDock() ? getPluginRowUnderMouse() : -1;
    const S32 end = std::min(S32(pluginInfos.size()), pluginListTop + getVisibleRowCount());
    for (S32 i = pluginListTop; i < end; i++)
    {
        const PluginInfo &info = pluginInfos[size_t(i)];
        const F32 rowTop = DockRowsTop + F32(DockRowHeight * (i - pluginListTop));
        glColor(Colors::white);
        if (i == hovered)
        {
            drawHollowRect(width - dockWidth - 10, rowTop, width - 20, rowTop + DockRowHeight);
            editor.setHoverText(info.description);
        }
        const F32 textY = F32(DockRowHeight) * (F32(i - pluginListTop) + 0.33f) + DockRowsTop;
        drawString(width - dockWidth - 7, textY, F32(DockTextSize), info.title.c_str());
        // Keys are right-aligned: the text width is subtracted so that each one ends 22.5 from the
        // canvas edge.
        drawString(width - 22.5f - getStringWidth(F32(DockTextSize), info.key.c_str()), textY, F32(DockTextSize),
                   info.key.c_str());
    }
}

} // namespace Vyn

namespace Vyn
{

// ---- The generator's keys ----

void EditorUserInterface::toggleLevelGenScript()
{
    // An empty generator database means nothing is shown, so the script runs; otherwise its items
    // are cleared. Repeated calls alternate between the two, except that a script producing
    // nothing is simply run again.
    if (model.getLevelGenDatabase()->getObjectCount() == 0) return runLevelGenScript();
    model.getLevelGenDatabase()->removeEverythingFromDatabase();
}

void EditorUserInterface::insertLevelGenItems()
{
    if (model.getLevelGenDatabase()->getObjectCount() == 0) return;
    model.insertLevelGenItems();
    // The inserted items now count as part of the level, so its errors and warnings have to be
    // worked out again.
    model.validateLevel();
}

} // namespace Vyn
