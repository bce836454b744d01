// Editor plugins in the client's own window under Xvfb: the plugin list
// from a folder of fixture plugins, the plugin dock, a click opening a
// plugin's argument menu, a run changing the level as one undo step and
// its values shown again (an item a script kept from the old menu is
// defunct), the failure boxes, the generator keys and the help pages.
#include "EditorScreenFixture.h"

#include "client/ui/CounterMenuItem.h"
#include "editor/EditorInstructionsUserInterface.h"
#include "editor/EditorPlugins.h"
#include "scripting/LuaState.h"

#include <functional>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr const char *PluginLevel = "GameType 10 8\nGridSize 1\nTeam Blue 0 0 1\nScript gen.lua\n"
                                     "Spawn 0 0 0\nResourceItem 150 -50\n";

// A counter of rocks, and a main that adds that many.
// It keeps its item where every script can reach it.
constexpr const char *RockPlugin = "function getArgsMenu()\n"
                                   "  kept.item = CounterMenuItem('Rocks', 3, 1, 1, 20)\n"
                                   "  return 'Rock Row', {kept.item}, 'Adds rocks in a row'\n"
                                   "end\n"
                                   "function main()\n"
                                   "  for i = 1, tonumber(arg[1]) do\n"
                                   "    vt:addItem(ResourceItem.new(point.new(i * 40, 300)))\n"
                                   "  end\n"
                                   "end\n";

constexpr const char *TeleporterGenerator =
    "function main()\n"
    "  vt:addItem(Teleporter.new(point.new(0, 0), point.new(100, 0), point.new(200, 0), point.new(300, 0)))\n"
    "end\n";

class EditorPluginWindow : public EditorScreen
{
  protected:
    void SetUp() override
    {
        EditorScreen::SetUp();
        if (HasFatalFailure()) return;
        setScriptsFolder(VANTREL_TEST_SCRIPTS_DIR);
        ASSERT_TRUE(startLua());
        // Where the rock plugin keeps its item for the test to see: a table
        // every environment shares (the library tables are read-only).
        lua_newtable(getLuaState());
        lua_setglobal(getLuaState(), "kept");
        std::filesystem::create_directories(pluginDir());
        writeFile(scratchDir() + "/plugin_test.level", PluginLevel);
        writeFile(scratchDir() + "/gen.lua", TeleporterGenerator);
        writeFile(pluginDir() + "/rocks.lua", RockPlugin);
        writeFile(pluginDir() + "/broken.lua", "function getArgsMenu() return {CounterMenuItem('n', 1), 5} end\n");
        savedPluginDir = GameSettings::getFolderManager()->getPluginDir();
        GameSettings::getFolderManager()->setPluginDir(pluginDir());
        openEditorFromMainMenu("plugin_test");
        ASSERT_EQ(manager().getCurrentScreen(), editor());
    }

    void TearDown() override
    {
        game.reset();
        shutdownLua();
        GameSettings::getFolderManager()->setPluginDir(savedPluginDir);
        EditorScreen::TearDown();
    }

    static void writeFile(const std::string &path, const std::string &text) { std::ofstream(path) << text; }
    std::string pluginDir() { return scratchDir() + "/plugins"; }
    EditorPlugins &plugins() { return editor()->getPlugins(); }

    S32 countOf(GridDatabase *database, U8 typeNumber)
    {
        S32 n = 0;
        for (DatabaseObject *object : *database->getObjectList())
            n += object->getObjectTypeNumber() == typeNumber;
        return n;
    }

    // The mouse over the plugin dock's row.
    void pointAtRow(S32 row)
    {
        model().setMousePos(Point(F32(model().getCanvasWidth() - 20), 32.5f + 20 * row));
    }

    // The title of the error box the editor's next idle step shows.
    std::string nextErrorTitle()
    {
        editor()->idle(1);
        auto *box = manager().getScreen<ErrorMessageUserInterface>();
        if (manager().getCurrentScreen() != box) return "";
        TextDrawRecorder recorder;
        drawFrame();
        for (const char *title : {PluginProblemTitle, PluginNotFoundTitle})
            if (recorder.find(title)) return title;
        return "?";
    }

    // A reference to the item the rock plugin kept last.
    static int referToKeptItem()
    {
        lua_State *L = getLuaState();
        lua_getglobal(L, "kept");
        lua_getfield(L, -1, "item");
        const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_settop(L, 0);
        return reference;
    }
    static bool isLiveItem(int reference)
    {
        lua_State *L = getLuaState();
        lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
        const bool live = toLuaObject<MenuItem>(L, -1) != nullptr;
        lua_settop(L, 0);
        return live;
    }

    std::string savedPluginDir;
};

TEST_F(EditorPluginWindow, APluginRunsFromTheDockAsOneUndoStepAndItsValuesAreKept)
{
    ASSERT_EQ(plugins().getPluginInfos().size(), 2u);
    EXPECT_EQ(plugins().getPluginInfos()[0].title, "broken.lua"); // its menu failed: the file name
    EXPECT_EQ(plugins().getPluginInfos()[1].title, "Rock Row");
    EXPECT_EQ(plugins().getPluginInfos()[1].description, "Adds rocks in a row");

    plugins().toggleDock();
    EXPECT_EQ(model().getDockWidth(), plugins().getPluginDockWidth());
    pointAtRow(1);
    {
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find("Rock Row"), nullptr);
        EXPECT_NE(recorder.find("broken.lua"), nullptr);
        EXPECT_EQ(editor()->getHoverText(), "Adds rocks in a row");
    }

    ASSERT_TRUE(plugins().clickDock());
    PluginMenuUI *menu = plugins().getPluginMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(manager().getCurrentScreen(), menu);
    ASSERT_EQ(menu->getMenuItemCount(), 2);
    EXPECT_EQ(menu->getMenuItem(1)->getLabel(), RunPluginLabel);
    EXPECT_EQ(menu->getMenuItem(1)->getHelp(), RunPluginHelp);
    menu->getMenuItem(0)->setIntValue(5);

    const S32 rocksBefore = countOf(model().getLevelDatabase(), TypeNumber::ResourceItem);
    menu->getMenuItem(1)->handleKey(KEY_ENTER);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_EQ(countOf(model().getLevelDatabase(), TypeNumber::ResourceItem), rocksBefore + 5);
    EXPECT_TRUE(model().getNeedsSave());
    EXPECT_EQ(plugins().getRunningPlugin(), nullptr);

    model().undoLastChange();
    EXPECT_EQ(countOf(model().getLevelDatabase(), TypeNumber::ResourceItem), rocksBefore);

    // Opened again, the menu shows the value last used; the item a script
    // kept from the menu before is defunct.
    const int kept = referToKeptItem();
    EXPECT_TRUE(isLiveItem(kept));
    pointAtRow(1);
    ASSERT_TRUE(plugins().clickDock());
    ASSERT_NE(plugins().getPluginMenu(), nullptr);
    lua_gc(getLuaState(), LUA_GCCOLLECT, 0);
    EXPECT_FALSE(isLiveItem(kept));
    EXPECT_TRUE(isLiveItem(referToKeptItem())); // the new menu's own
    EXPECT_EQ(plugins().getPluginMenu()->getMenuItem(0)->getValue(), "5");
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(manager().getCurrentScreen(), editor());

    plugins().toggleDock();
    EXPECT_EQ(model().getDockWidth(), EditorModel::DefaultDockWidth);
}

TEST_F(EditorPluginWindow, FailuresShowTheirBoxesAndStatus)
{
    plugins().toggleDock();
    pointAtRow(0);
    ASSERT_TRUE(plugins().clickDock()); // the table holds a number
    EXPECT_EQ(nextErrorTitle(), PluginProblemTitle);
    manager().returnToScreen(editor());

    // The default INI binding names a script the folder does not have.
    plugins().runPlugin(*GameSettings::getFolderManager(), "draw_arcs.lua", {});
    EXPECT_EQ(nextErrorTitle(), PluginNotFoundTitle);
    manager().returnToScreen(editor());

    writeFile(pluginDir() + "/crash.lua", "function main() error('oops') end\n");
    plugins().runPlugin(*GameSettings::getFolderManager(), "crash", {});
    EXPECT_EQ(editor()->getSaveMessage(), PluginErrorStatus);
    EXPECT_TRUE(editor()->isSaveMessageShown());
    EXPECT_TRUE(model().canUndo()); // the run's undo state stays

    // Bound keys run the first plugin of the list that has them.
    writeFile(pluginDir() + "/asks.lua", "function getArgsMenu() return 'Asks', nil, 'd', 'Alt+Q' end\n"
                                         "function main() plugin:showMessage('first') end\n");
    writeFile(pluginDir() + "/asks_too.lua", "function getArgsMenu() return 'Asks too', nil, 'd', 'Alt+Q' end\n"
                                             "function main() plugin:showMessage('second') end\n");
    plugins().findPlugins(*GameSettings::getFolderManager());
    EXPECT_TRUE(plugins().checkPluginKeyBindings("Alt+Q"));
    EXPECT_EQ(editor()->getSaveMessage(), "first");
    EXPECT_FALSE(plugins().checkPluginKeyBindings("Ctrl+J"));
}

TEST_F(EditorPluginWindow, GeneratorOutputTogglesAndMovesInAsOneUndoStep)
{
    editor()->toggleLevelGenScript();
    EXPECT_EQ(countOf(model().getLevelGenDatabase(), TypeNumber::Teleporter), 3);
    editor()->toggleLevelGenScript();
    EXPECT_EQ(model().getLevelGenDatabase()->getObjectCount(), 0);
    editor()->toggleLevelGenScript();

    editor()->insertLevelGenItems();
    EXPECT_EQ(model().getLevelGenDatabase()->getObjectCount(), 0);
    EXPECT_EQ(countOf(model().getLevelDatabase(), TypeNumber::Teleporter), 3);
    model().undoLastChange();
    EXPECT_EQ(countOf(model().getLevelDatabase(), TypeNumber::Teleporter), 0);
}

TEST_F(EditorPluginWindow, HelpHasFourPagesAndAFifthWithAPluginBinding)
{
    using Help = EditorInstructionsUserInterface;
    std::vector<PluginBinding> &bindings = game->getSettings()->getPluginBindings();
    bindings.clear();
    Help four(game.get());
    four.onActivate();
    EXPECT_EQ(four.getPageCount(), 4);
    EXPECT_TRUE(four.onKeyDown(KEY_LEFT));
    EXPECT_EQ(four.getPage(), 3);
    EXPECT_STREQ(Help::getPageTitle(four.getPage()), "SCRIPTING CONSOLE");
    EXPECT_TRUE(four.onKeyDown(KEY_ENTER));
    EXPECT_EQ(four.getPage(), 0);
    EXPECT_FALSE(four.onKeyDown(KEY_Q));

    // The animation starts again at frame 0 on every page change.
    four.nextPage();
    for (S32 i = 0; i < 3; i++)
        four.idle(Help::AnimationFrameMs);
    EXPECT_EQ(four.getAnimationFrame(), 3);
    four.prevPage();
    four.nextPage();
    EXPECT_EQ(four.getAnimationFrame(), 0);
    for (S32 i = 0; i < Help::AnimationFrames; i++)
        four.idle(Help::AnimationFrameMs);
    EXPECT_EQ(four.getAnimationFrame(), 0);

    bindings.push_back({"Ctrl+;", "rocks.lua", "Rocks"});
    Help five(game.get());
    EXPECT_EQ(five.getPageCount(), 5);
    // The plugin page lists the plugins known when the screen was made.
    const S32 lines = five.getPluginSet().getItemCount();
    EXPECT_EQ(lines, 4 + S32(plugins().getPluginInfos().size()));
    writeFile(pluginDir() + "/later.lua", "function main() end\n");
    plugins().findPlugins(*GameSettings::getFolderManager());
    EXPECT_EQ(five.getPluginSet().getItemCount(), lines);
    five.onActivate();
    for (S32 page = 0; page < 5; page++, five.nextPage())
        five.render(); // every page draws
    five.nextPage();
    five.nextPage();
    for (S32 frame = 0; frame < 12; frame++, five.idle(Help::AnimationFrameMs))
        five.render(); // the wall appears, its third vertex moves
}

TEST_F(EditorPluginWindow, EveryHelpPageDrawsItsKeyCapsAndNoUnknownSymbol)
{
    using Help = EditorInstructionsUserInterface;
    game->getSettings()->getPluginBindings().assign({{"Ctrl+;", "rocks.lua", "Rocks"}});
    Help help(game.get());
    help.onActivate();
    ASSERT_EQ(help.getPageCount(), 5);
    for (S32 page = 0; page < help.getPageCount(); page++, help.nextPage())
    {
        TextDrawRecorder recorder;
        help.render();
        EXPECT_FALSE(anyDrawnContains(recorder, "Unknown Symbol")) << Help::getPageTitle(page);
        if (page == 2)
        {
            EXPECT_NE(recorder.find("\\"), nullptr) << "the split key's cap";
        }
    }
}

TEST(EditorHelpAnimation, TheWallIsDrawnVertexByVertex)
{
    using Help = EditorInstructionsUserInterface;
    const struct
    {
        S32 frame;
        size_t count;
        S32 index;
        Point vertex;
    } cases[] = {
        {0, 2, 1, Point(220, 210)}, {1, 3, 2, Point(350, 100)}, {9, 6, 2, Point(350, 100)},
        {10, 6, 2, Point(350, 170)}, {11, 6, 2, Point(350, 220)}, {4, 6, 5, Point(650, 120)},
        {5, 6, 5, Point(690, 150)}, {6, 6, 5, Point(650, 190)}, {3, 5, 4, Point(550, 140)},
    };
    for (const auto &c : cases)
    {
        const std::vector<Point> vertices = Help::getWallVertices(c.frame);
        ASSERT_EQ(vertices.size(), c.count) << c.frame;
        EXPECT_EQ(vertices[size_t(c.index)], c.vertex) << c.frame;
    }
}

TEST_F(EditorPluginWindow, TheEditorsKeysReachPluginsGeneratorAndHelp)
{
    press(SDLK_F9);
    ASSERT_TRUE(plugins().isDockShown());
    click(SDL_BUTTON_LEFT, Point(F32(model().getCanvasWidth() - 20), 52.5f)); // the rock plugin's row
    ASSERT_NE(plugins().getPluginMenu(), nullptr);
    EXPECT_EQ(manager().getCurrentScreen(), plugins().getPluginMenu());
    tapKey(SDLK_ESCAPE);
    ASSERT_EQ(manager().getCurrentScreen(), editor());
    press(SDLK_F9);
    EXPECT_FALSE(plugins().isDockShown());

    press(SDLK_k, {SDLK_LCTRL});
    EXPECT_EQ(countOf(model().getLevelGenDatabase(), TypeNumber::Teleporter), 3);
    press(SDLK_i, {SDLK_LCTRL});
    EXPECT_EQ(countOf(model().getLevelDatabase(), TypeNumber::Teleporter), 3);

    writeFile(pluginDir() + "/asks.lua", "function getArgsMenu() return 'Asks', nil, 'd', 'Alt+U' end\n"
                                         "function main() plugin:showMessage('asked') end\n");
    plugins().findPlugins(*GameSettings::getFolderManager());
    press(SDLK_u, {SDLK_LALT});
    EXPECT_EQ(editor()->getSaveMessage(), "asked");

    press(SDLK_F1);
    EXPECT_TRUE(isCurrent<EditorInstructionsUserInterface>());
}

TEST_F(EditorPluginWindow, TheDockIsFilledByWhatItShows)
{
    const struct
    {
        bool pluginList;
        U8 r, g, b; // the fill at 0.7 over the black background
    } cases[] = {{false, 54, 0, 0}, {true, 0, 0, 71}, {false, 54, 0, 0}};
    moveMouse(Point(100, 100)); // off the dock, whose border would turn yellow
    for (const auto &c : cases)
    {
        if (plugins().isDockShown() != c.pluginList) press(SDLK_F9);
        ASSERT_EQ(plugins().isDockShown(), c.pluginList);
        const S32 w = model().getCanvasWidth(), h = model().getCanvasHeight();
        // Below the last template item and the plugin rows.
        EXPECT_EQ(countNear(frame(), w - 35, h - 30, w - 25, h - 20, c.r, c.g, c.b), 100) << c.pluginList;
    }
}

TEST_F(EditorPluginWindow, ScriptsRunInTheEditorMayNameTheLevelsTeamsAfterEachEntry)
{
    writeFile(scratchDir() + "/gen.lua", "function main()\n"
                                         "  local spawn = Spawn.new(point.new(0, 0))\n"
                                         "  spawn:setTeam(1)\n"
                                         "  vt:addItem(spawn)\n"
                                         "end\n");
    const struct
    {
        const char *entry;
        std::function<void()> enter;
    } cases[] = {
        {"activation",
         [&] {
             manager().returnToPreviousScreen();
             openEditorFromMainMenu("plugin_test");
         }},
        {"reactivation",
         [&] {
             manager().activate<ErrorMessageUserInterface>();
             manager().returnToPreviousScreen();
         }},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.entry);
        game->clearAddTarget(); // as a test game that has ended leaves it
        c.enter();
        ASSERT_EQ(manager().getCurrentScreen(), editor());
        EXPECT_EQ(Game::getAddTarget(), game.get());
        ASSERT_TRUE(model().runLevelGenScript());
        const Vector<DatabaseObject *> &made = *model().getLevelGenDatabase()->getObjectList();
        ASSERT_EQ(made.size(), 1);
        ASSERT_EQ(made[0]->getObjectTypeNumber(), TypeNumber::ShipSpawn);
        EXPECT_EQ(static_cast<VtObject *>(made[0])->getTeam(), 0); // the first team
    }
}

// Ctrl+Q saves a screenshot before any screen sees it: a plugin bound to it
// gets no key, and the editor says what to do.
TEST_F(EditorPluginWindow, APluginBoundToTheScreenshotKeyIsRefusedWithAMessage)
{
    game->getSettings()->getPluginBindings() = {{"Ctrl+Q", "rocks.lua", "Rocks"}};
    plugins().findPlugins(*GameSettings::getFolderManager());
    for (const PluginInfo &info : plugins().getPluginInfos())
        EXPECT_NE(info.key, "Ctrl+Q") << info.fileName;
    TextDrawRecorder recorder;
    drawFrame();
    EXPECT_NE(recorder.find("Plugin rocks.lua cannot run on Ctrl+Q, which saves a screenshot."), nullptr);
    EXPECT_NE(recorder.find("Bind it to another key in the EditorPlugins section of vantrel.ini."), nullptr);
    EXPECT_FALSE(plugins().checkPluginKeyBindings("Ctrl+Q"));
}

} // namespace
