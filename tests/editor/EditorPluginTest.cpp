// The plugin script host on an editor level without a window: what
// getArgsMenu answers (items, title, description and key in any order; the
// failures of tables holding other things and of raising), the "plugin"
// global's methods, main's arguments and changes to the level, and the
// sandbox every plugin runs in.
#include "client/ui/CounterMenuItem.h"
#include "editor/EditorPlugin.h"
#include "game/objects/ObjType.h"
#include "tests/editor/EditorFixture.h"
#include "tests/scripting/ScriptTestFolder.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace Vyn;

namespace
{

// Runs small Lua plugins against a loaded level and checks what comes back to the program. The
// fixture's make turns a script text into a loaded plugin bound to the editor's database and game,
// and the tests then ask it for its menu or run its main. Results are read from the returned items
// and texts, from globals the script sets, from the level itself or from the captured error log. A
// plugin must not outlive the editor whose level it works on.
constexpr const char *Level = "GameType 10 8\nGridSize 1\nTeam Blue 0 0 1\nSpawn 0 0 0\n"
                              "ResourceItem 100 0\nResourceItem 200 0\nResourceItem 300 0\n";

class EditorPluginHost : public ScriptTestFolder
{
  protected:
    void SetUp() override
    {
        // The base class goes first here and last in TearDown, so the script folder is there for
        // as long as the editor and the plugin are.
        ScriptTestFolder::SetUp();
        editor = std::make_unique<EditorFixture>(Level);
    }
    void TearDown() override
    {
        // The plugin goes before the editor, because it was given pointers to the editor's
        // database and game.
        plugin.reset();
        editor.reset();
        ScriptTestFolder::TearDown();
    }

    // A loaded plugin of the text; messages go to the two fields below.
    EditorPlugin &make(const std::string &text)
    {
        // Replaces the plugin made before, so a reference from an earlier call is no longer valid
        // after this one. The callback keeps a pointer to the fixture.
        plugin = std::make_unique<EditorPlugin>(script("plugin.lua", text), std::vector<std::string>{}, 25.0f,
                                                editor->model.getLevelDatabase(), &editor->game,
                                                [this](const std::string &message, bool success) {
                                                    shown = message;
                                                    shownSuccess = success;
                                                });
        EXPECT_TRUE(plugin->load());
        return *plugin;
    }

    std::unique_ptr<EditorFixture> editor;
    std::unique_ptr<EditorPlugin> plugin;
    std::string shown;
    // Starts as true, so that a false passed by a script can be noticed.
    bool shownSuccess = true;
};

TEST_F(EditorPluginHost, ArgsMenuResultsGiveItemsAndTextsInAnyOrder)
{
    // Tables give items, and texts fill title, description and key in the order they come. In the
    // fourth row true is passed over, 7 becomes the title "7" and 'd' the description, while 'k'
    // is the fifth result and is not read. A nil in first place leaves everything empty, and an
    // item listed twice counts twice.
    const struct
    {
        const char *body; // of getArgsMenu, or "" for a plugin without it
        size_t items;
        const char *title, *description, *key;
    } cases[] = {
        {"", 0, "", "", ""},
        {"return nil, 'ignored'", 0, "", "", ""},
        {"return 'Grid', {CounterMenuItem('Count', 3)}, 'Adds items', 'Ctrl+G'", 1, "Grid", "Adds items", "Ctrl+G"},
        {"return {CounterMenuItem('a', 1), TextEntryMenuItem('b')}, true, 7, 'd', 'k'", 2, "7", "d", ""}, // 4 results
        {"return 'a', 'b', 'c', 'd'", 0, "a", "b", "c"},
        {"local c = CounterMenuItem('a', 1) return {c, c}, 'Twice'", 2, "Twice", "", ""},
        {"return {}, {YesNoMenuItem('y')}, 'T'", 1, "T", "", ""},
    };
    for (const auto &c : cases)
    {
        const std::string body = c.body;
        // An empty body leaves getArgsMenu undefined, which must count as success with no items.
        EditorPlugin &host = make(body.empty() ? "function main() end" : "function getArgsMenu() " + body + " end");
        std::string title;
        EditorPlugin::MenuItemList items;
        EXPECT_TRUE(host.getMenuArgs(title, items)) << c.body;
        EXPECT_EQ(items.size(), c.items) << c.body;
        EXPECT_EQ(title, c.title) << c.body;
        EXPECT_EQ(host.getDescription(), c.description) << c.body;
        EXPECT_EQ(host.getRequestedKey(), c.key) << c.body;
        for (const auto &item : items)
            EXPECT_TRUE(item->isHeldByProgram());
    }
}

TEST_F(EditorPluginHost, ArgsMenuTablesOfOtherThingsAndRaisingFail)
{
    // The index in the message counts from 1 within the table, as in Lua. A table inside the table
    // is not unpacked but refused as an entry, and a constructor that raises ends the whole
    // function.
    const struct
    {
        const char *body;
        const char *logged; // part of an error line; "" for none in particular
    } cases[] = {
        {"return {5}", "Error running function getArgsMenu(): getArgsMenu expected a MenuItem at table index 1.  "
                       "Aborting script."},
        {"return {CounterMenuItem('a', 1), true}", "getArgsMenu expected a MenuItem at table index 2"},
        {"return 'T', {CounterMenuItem('a', 1), {CounterMenuItem('b', 1)}}", "at table index 2"},
        {"error('no menu today')", "no menu today"},
        {"return {CounterMenuItem('a')}", "Error constructing CounterMenuItem"},
    };
    for (const auto &c : cases)
    {
        EditorPlugin &host = make(std::string("function getArgsMenu() ") + c.body + " end");
        // Set up after the plugin has loaded, so it holds just what getMenuArgs logs.
        LogCapture errors(TNL::LogError);
        std::string title;
        EditorPlugin::MenuItemList items;
        EXPECT_FALSE(host.getMenuArgs(title, items)) << c.body;
        bool found = false;
        for (const std::string &line : errors.lines)
            found = found || line.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.body;
    }
}

TEST_F(EditorPluginHost, ThePluginGlobalReadsTheLevelAndShowsMessages)
{
    // Selected second, but with the lower serial number: time comes first.
    VtObject *second = editor->first(TypeNumber::ResourceItem);
    // The loop has no break, so it ends on the last item in the database, and the assertions below
    // make sure that this differs from the other one and has the higher serial number.
    VtObject *first = nullptr;
    for (DatabaseObject *object : *editor->model.getLevelDatabase()->getObjectList())
        if (object->getObjectTypeNumber() == TypeNumber::ResourceItem) first = static_cast<VtObject *>(object);
    ASSERT_NE(first, second);
    ASSERT_GT(first->getSerialNumber(), second->getSerialNumber());
    first->setSelected(true);
    // Gives the two selections different times. With equal times the serial numbers could decide,
    // and the order would come out reversed.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    second->setSelected(true);

    // The results go into globals, where scriptGlobal can still read them after main has returned.
    EditorPlugin &host = make("function main()\n"
                              "  local selected = plugin:getSelectedObjects()\n"
                              "  order = tostring(selected[1]:getPos().x) .. ',' .. tostring(selected[2]:getPos().x)\n"
                              "  count = #selected\n"
                              "  all = #plugin:getAllObjects()\n"
                              "  grid = plugin:getGridSize()\n"
                              "  made = EditorPlugin():getGridSize()\n"
                              "  plugin:showMessage('Careful', false)\n"
                              "end\n");
    ASSERT_TRUE(host.runMainWith({}));
    // Lua writes a whole number without decimals, hence the S32: to_string on the float would add
    // ".000000".
    EXPECT_EQ(scriptGlobal(host, "order"),
              std::to_string(S32(first->getPos().x)) + "," + std::to_string(S32(second->getPos().x)));
    EXPECT_EQ(scriptGlobal(host, "count"), "2");
    EXPECT_EQ(scriptGlobal(host, "all"), std::to_string(editor->model.getLevelDatabase()->getObjectCount()));
    EXPECT_EQ(scriptGlobal(host, "grid"), "25");
    // An EditorPlugin constructed by the script itself does not take over the host's grid size of
    // 25.
    EXPECT_EQ(scriptGlobal(host, "made"), "0");
    EXPECT_EQ(shown, "Careful");
    EXPECT_FALSE(shownSuccess);

    // showMessage holds its arguments to its two profiles.
    EditorPlugin &strict = make("function main() plugin:showMessage('x', 'y') end");
    LogCapture errors(TNL::LogError);
    EXPECT_FALSE(strict.runMainWith({}));
    // The second argument is no boolean, so the call fails before it reaches the callback and the
    // earlier message stays.
    EXPECT_EQ(shown, "Careful");
}

TEST_F(EditorPluginHost, MainGetsTheValuesAndAddsToTheLevel)
{
    EditorPlugin &host = make("function main()\n"
                              "  for i = 1, tonumber(arg[1]) do\n"
                              "    vt:addItem(ResourceItem.new(point.new(i * 50, 400)))\n"
                              "  end\n"
                              "  name = arg[2]\n"
                              "end\n");
    // Saved before the run, so that one undo takes back everything main adds.
    editor->model.saveUndoState(false);
    ASSERT_TRUE(host.runMainWith({"4", "rocks"}));
    // The level's three items plus four from the loop. Arguments arrive as strings, which is why
    // the script puts "4" through tonumber.
    EXPECT_EQ(editor->count(TypeNumber::ResourceItem), 7);
    EXPECT_EQ(scriptGlobal(host, "name"), "rocks");

    // The undo deletes what the plugin made while its handles wait for
    // collection: they are defunct, not dangling.
    editor->model.undoLastChange();
    EXPECT_EQ(editor->count(TypeNumber::ResourceItem), 3);
    // A full collection here makes Lua finalise the leftover handles now, while the editor still
    // exists, and not at some later point.
    lua_gc(L(), LUA_GCCOLLECT, 0);
}

TEST_F(EditorPluginHost, PluginsRunInTheSandbox)
{
    LogCapture errors(TNL::LogError);
    EXPECT_FALSE(make("function main() io.write('x') end").runMainWith({}));
    EXPECT_FALSE(make("function main() os.execute('true') end").runMainWith({}));
    // An endless loop has to be stopped by the host and reported as a failure, in main and in
    // getArgsMenu alike. Otherwise the test would hang here.
    EXPECT_FALSE(make("function main() while true do end end").runMainWith({}));
    EditorPlugin::MenuItemList items;
    EXPECT_FALSE(make("function getArgsMenu() while true do end end").getMenuArgs(shown, items));
}

} // namespace
