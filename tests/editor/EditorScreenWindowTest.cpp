// The editor's screen in the client's own window under Xvfb: reaching it
// from the main menu (the problem screen without a level folder, the
// level-name screen without a file name), the idle step's panning, zoom and
// auto-scroll, key releases, queued error screens, display-mode changes,
// reactivation and team changes; and its drawing, read back from the
// window against a golden image and by the colours of its parts.
#include "ClientWindowFixture.h"
#include "support/GoldenImage.h"
#include "support/TextDrawRecorder.h"

#include "client/MainMenuUserInterface.h"
#include "client/media/VideoSystem.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/TextEntryUserInterface.h"
#include "config/FolderManager.h"
#include "core/FileUtils.h"
#include "core/ScreenInfo.h"
#include "editor/EditorTeam.h"
#include "editor/EditorUserInterface.h"
#include "game/objects/ObjType.h"
#include "server/ServerGame.h"

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Two walls, a turret on the lower one, a resource item and no spawn.
constexpr const char *FixtureLevel = "GameType 10 8\n"
                                     "LevelName Fixture\n"
                                     "GridSize 1\n"
                                     "Team Blue 0 0 1\n"
                                     "BarrierMaker 40 -400 200 400 200\n"
                                     "BarrierMaker 40 -400 -200 -400 200\n"
                                     "Turret 0 0 180\n"
                                     "ResourceItem 150 -50\n";

class EditorScreen : public ClientWindowFixture
{
  protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        registerEditorScreen(manager());
        std::ofstream(scratchDir() + "/fixture.level") << FixtureLevel;
        savedLevelDir = GameSettings::getFolderManager()->getLevelDir();
        GameSettings::getFolderManager()->setLevelDir(scratchDir());
        MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(false);
        manager().activate<MainMenuUserInterface>();
    }

    void TearDown() override
    {
        InputCodeManager::resetStates();
        GameSettings::getFolderManager()->setLevelDir(savedLevelDir);
        ClientWindowFixture::TearDown();
    }

    UIManager &manager() { return *game->getUIManager(); }
    EditorUserInterface *editor()
    {
        return static_cast<EditorUserInterface *>(manager().getScreen(screenKeyOf<EditorUserInterface>()));
    }
    EditorModel &model() { return editor()->getModel(); }
    template <class Screen> bool isCurrent() { return manager().getCurrentScreen() == manager().getScreen<Screen>(); }

    // The main menu's LEVEL EDITOR item on the fixture level.
    void openFixture()
    {
        editor()->setLevelFileName("fixture");
        tapKey(SDLK_e);
        ASSERT_EQ(manager().getCurrentScreen(), editor());
    }

    // Draws one frame (the editor's screen as the main loop draws it) and
    // reads it back.
    Image frame()
    {
        glClear(GL_COLOR_BUFFER_BIT);
        drawFrame();
        return readWindow();
    }

    // The pixel at a canvas point (the windowed canvas is the drawable).
    static const U8 *pixelAt(const Image &image, const Point &canvas)
    {
        return image.pixel(S32(canvas.x), S32(canvas.y));
    }

    // Counts the pixels of the rectangle that are near the colour.
    static S32 countNear(const Image &image, S32 x1, S32 y1, S32 x2, S32 y2, U8 r, U8 g, U8 b)
    {
        S32 count = 0;
        for (S32 y = y1; y < y2; y++)
            for (S32 x = x1; x < x2; x++)
            {
                const U8 *p = pixelAt(image, Point(F32(x), F32(y)));
                count += std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
            }
        return count;
    }

    S32 countOfType(U8 typeNumber)
    {
        S32 n = 0;
        for (DatabaseObject *object : *model().getLevelDatabase()->getObjectList())
            n += object->getObjectTypeNumber() == typeNumber;
        return n;
    }

    static bool anyDrawnContains(const TextDrawRecorder &recorder, const std::string &part)
    {
        for (const DrawnText &text : recorder.drawn)
            if (text.text.find(part) != std::string::npos) return true;
        return false;
    }

    std::string savedLevelDir;
};

// ---- Reaching the editor ----

TEST_F(EditorScreen, WithoutALevelFolderTheProblemScreenOpensOverThePreviousScreen)
{
    GameSettings::getFolderManager()->setLevelDir("");
    editor()->setLevelFileName("fixture");
    tapKey(SDLK_e);
    ASSERT_TRUE(isCurrent<ErrorMessageUserInterface>());
    EXPECT_EQ(manager().getPrevScreen(), manager().getScreen<MainMenuUserInterface>());
    EXPECT_FALSE(manager().isScreenInStack(screenKeyOf<EditorUserInterface>()));
    EXPECT_EQ(model().getLevelDatabase()->getObjectCount(), 0);

    TextDrawRecorder recorder;
    drawFrame();
    EXPECT_NE(recorder.find(NoLevelFolderTitle), nullptr);
    EXPECT_TRUE(anyDrawnContains(recorder, "No valid level folder was found"));
}

TEST_F(EditorScreen, WithoutAFileNameTheLevelNameScreenComesFirstAndItsNameOpensTheLevel)
{
    tapKey(SDLK_e);
    ASSERT_TRUE(isCurrent<LevelNameEntryUserInterface>());
    type("fixture");
    tapKey(SDLK_RETURN);
    ASSERT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_EQ(editor()->getLevelFileName(), "fixture.level");
    EXPECT_EQ(countOfType(TypeNumber::Turret), 1);
    // The name screen is not remembered: the editor returns to the main menu.
    EXPECT_EQ(manager().getPrevScreen(), manager().getScreen<MainMenuUserInterface>());
    EXPECT_EQ(mSettings->getIniSettings().lastEditorName, "fixture");
}

TEST_F(EditorScreen, EachEntryReloadsAndANewLevelStartsEmptyWithoutTheLastLevelsProblems)
{
    openFixture();
    ASSERT_FALSE(model().getLevelErrors().empty());
    manager().returnToPreviousScreen();
    editor()->setLevelFileName("brandnew");
    tapKey(SDLK_e);
    ASSERT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_EQ(model().getLevelDatabase()->getObjectCount(), 0);
    EXPECT_TRUE(model().getLevelErrors().empty());
    EXPECT_FLOAT_EQ(model().getCurrentScale(), 0.5f);
    EXPECT_EQ(game->getTeamName(0).getString(), std::string("Blue"));
}

TEST_F(EditorScreen, ReturningFromAnotherScreenKeepsTheLevelAndFitsTheCurrentTeam)
{
    openFixture();
    model().saveUndoState(false);
    model().setNeedsSave(true);
    model().setCurrentTeam(3);
    const S32 objects = model().getLevelDatabase()->getObjectCount();

    manager().activate<ErrorMessageUserInterface>();
    manager().returnToPreviousScreen();
    ASSERT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_EQ(model().getLevelDatabase()->getObjectCount(), objects);
    EXPECT_TRUE(model().getNeedsSave());
    EXPECT_EQ(model().getCurrentTeam(), 0); // one team only
}

// ---- The idle step ----

TEST_F(EditorScreen, HeldKeysPanAndZoomAndOpposedKeysCancel)
{
    openFixture();
    struct Case
    {
        const char *title;
        EditorUserInterface::HeldKeys keys;
        Point pan;
        F32 zoom;
    };
    EditorUserInterface::HeldKeys left, up, leftRight, zoomIn, zoomBoth;
    left.panLeft = true;
    up.panUp = true;
    leftRight.panLeft = leftRight.panRight = true;
    zoomIn.zoomingIn = true;
    zoomBoth.zoomingIn = zoomBoth.zoomingOut = true;
    const Case cases[] = {
        {"left", left, Point(50, 0), 1},
        {"up", up, Point(0, 50), 1},
        {"left and right", leftRight, Point(0, 0), 1},
        {"zoom in", zoomIn, Point(0, 0), 1.2f},
        {"zoom in and out", zoomBoth, Point(0, 0), 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.title);
        model().setView(1, Point(400, 300));
        model().setMousePos(Point(400, 300));
        editor()->getHeldKeys() = c.keys;
        editor()->idle(100);
        EXPECT_EQ(model().getViewOffset(), Point(400, 300) + c.pan);
        EXPECT_FLOAT_EQ(model().getCurrentScale(), c.zoom);
    }
}

TEST_F(EditorScreen, KeyReleasesEndHeldKeysPreviewAndSnapping)
{
    openFixture();
    EditorUserInterface::HeldKeys all;
    all.panUp = all.panDown = all.panLeft = all.panRight = all.zoomingIn = all.zoomingOut = true;
    editor()->getHeldKeys() = all;
    for (InputCode code : {KEY_A, KEY_D, KEY_UP, KEY_DOWN})
        editor()->onKeyUp(code);
    const EditorUserInterface::HeldKeys &held = editor()->getHeldKeys();
    EXPECT_FALSE(held.panLeft || held.panRight || held.panUp || held.panDown || held.zoomingIn || held.zoomingOut);

    editor()->setPreviewMode(true);
    editor()->onKeyUp(KEY_TAB);
    EXPECT_FALSE(editor()->isPreviewMode());

    // Shift released while Space stays down: back to vertex snapping.
    InputCodeManager::setState(KEY_SPACE, true);
    model().setSnappingMode(2);
    editor()->onKeyUp(KEY_SHIFT);
    EXPECT_EQ(model().getSnappingMode(), 1);
    InputCodeManager::setState(KEY_SPACE, false);
    editor()->onKeyUp(KEY_SPACE);
    EXPECT_EQ(model().getSnappingMode(), 0);
}

TEST_F(EditorScreen, MiddleClickTogglesAutoScrollAndMiddleDragPansWithoutToggling)
{
    openFixture();
    model().setView(1, Point(400, 300));
    // A move is handled once a frame: each starts a new frame.
    auto moveMouse = [&](const Point &to)
    {
        drawFrame();
        push(makeMouseMotion(S32(to.x), S32(to.y)));
        pumpEvents();
    };
    auto middleClick = [&](const Point &from, const Point &to)
    {
        moveMouse(from);
        InputCodeManager::setState(MOUSE_MIDDLE, true);
        editor()->onMiddleMouseDown();
        if (to != from) moveMouse(to);
        InputCodeManager::setState(MOUSE_MIDDLE, false);
        editor()->onKeyUp(MOUSE_MIDDLE);
    };
    middleClick(Point(300, 300), Point(300, 300));
    EXPECT_TRUE(editor()->isAutoScrolling());
    // While scrolling, the view drifts away from the mouse's side.
    moveMouse(Point(200, 300));
    const Point before = model().getViewOffset();
    editor()->idle(128);
    EXPECT_GT(model().getViewOffset().x, before.x);
    middleClick(Point(200, 300), Point(200, 300));
    EXPECT_FALSE(editor()->isAutoScrolling());

    const Point start = model().getViewOffset();
    middleClick(Point(300, 300), Point(340, 280));
    EXPECT_FALSE(editor()->isAutoScrolling());
    EXPECT_EQ(model().getViewOffset(), start + Point(40, -20));
}

TEST_F(EditorScreen, QueuedErrorScreensShowOnePerIdleStepInOrder)
{
    openFixture();
    editor()->queueErrorScreen("FIRST", "", "one");
    editor()->queueErrorScreen("SECOND", "", "two");
    editor()->idle(10);
    ASSERT_TRUE(isCurrent<ErrorMessageUserInterface>());
    {
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find("FIRST"), nullptr);
    }
    manager().returnToPreviousScreen();
    ASSERT_EQ(manager().getCurrentScreen(), editor());
    editor()->idle(10);
    TextDrawRecorder recorder;
    drawFrame();
    EXPECT_NE(recorder.find("SECOND"), nullptr);
}

TEST_F(EditorScreen, DisplayModeChangeKeepsTheCentredLevelPointAndMovesTheDock)
{
    openFixture();
    ScreenInfo &screen = VideoSystem::getScreenInfo();
    const S32 width = screen.getGameCanvasWidth(), height = screen.getGameCanvasHeight();
    editor()->onDisplayModeChange(); // the size the editor starts from
    const Point centre = model().canvasToLevel(Point(F32(width / 2), F32(height / 2)));

    screen.setGameCanvasSize(width + 200, height);
    editor()->onDisplayModeChange();
    const Point moved = model().canvasToLevel(Point(F32((width + 200) / 2), F32(height / 2)));
    EXPECT_NEAR(moved.x, centre.x, 1 / model().getCurrentScale());
    EXPECT_NEAR(moved.y, centre.y, 1 / model().getCurrentScale());
    EXPECT_EQ(model().getDockItems()[0]->getPos(), Point(F32(width + 200 - 40), 35));
    screen.resetGameCanvasSize();
}

TEST_F(EditorScreen, ChangedTeamsMarkTheLevelUnsavedAndUnchangedTeamsDoNot)
{
    openFixture();
    editor()->recordTeamsBeforeEdit();
    editor()->onTeamsChanged();
    EXPECT_FALSE(model().getNeedsSave());
    EXPECT_EQ(model().getSavedUndoIndex(), model().getUndoCurrent());

    game->addTeam(new EditorTeam(TeamPresets[1]));
    editor()->onTeamsChanged();
    EXPECT_TRUE(model().getNeedsSave());
    EXPECT_EQ(model().getSavedUndoIndex(), -1);
    EXPECT_EQ(readFile(scratchDir() + "/auto.save"), editor()->getLevelText());
}

// Walls after other objects, and a wall drawn as a polygon.
constexpr const char *MixedLevel = "GameType 10 8\n"
                                   "LevelName Mixed\n"
                                   "Team Blue 0 0 1\n"
                                   "ResourceItem 150 -50\n"
                                   "BarrierMaker 40 -400 200 400 200\n"
                                   "Spawn 0 -100 -100\n"
                                   "PolyWall 0 0 100 0 100 100\n";

TEST_F(EditorScreen, LevelTextIsHeaderRobotsWallsThenOtherObjectsAndReloadsTheSame)
{
    std::ofstream(scratchDir() + "/mixed.level") << MixedLevel;
    editor()->setLevelFileName("mixed");
    tapKey(SDLK_e);
    ASSERT_EQ(manager().getCurrentScreen(), editor());
    model().addRobotLine("Robot 0 s_bot.lua");
    const std::string header = game->toLevelCode();
    const std::string written = editor()->getLevelText();
    ASSERT_EQ(written.compare(0, header.size(), header), 0);

    std::vector<std::string> lines;
    for (size_t start = header.size(); start < written.size();)
    {
        const size_t end = written.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the last line has no line end";
        lines.push_back(written.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Robot 0 s_bot.lua");
    EXPECT_EQ(lines[1].rfind("BarrierMaker 40 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("PolyWall ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("ResourceItem ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("Spawn ", 0), 0u) << lines[4];
    EXPECT_EQ(written.find('\r'), std::string::npos);

    // Saved and read again: the same objects and robot lines give the same
    // text.
    ASSERT_TRUE(editor()->saveLevel(false, false));
    const std::string saved = readFile(scratchDir() + "/mixed.level");
    EXPECT_EQ(saved, written);
    model().loadLevel(scratchDir());
    EXPECT_EQ(editor()->getLevelText(), saved);
    EXPECT_FALSE(model().getNeedsSave());
}

TEST_F(EditorScreen, SavingWritesTheLevelAndTellsHowItWent)
{
    openFixture();
    model().saveUndoState(false);
    model().setNeedsSave(true);
    ASSERT_TRUE(editor()->saveLevel(true, true));
    EXPECT_EQ(readFile(scratchDir() + "/fixture.level"), editor()->getLevelText());
    EXPECT_FALSE(model().getNeedsSave());
    EXPECT_EQ(model().getSavedUndoIndex(), model().getUndoCurrent());
    EXPECT_EQ(editor()->getSaveMessage(), "Saved fixture.level");
    EXPECT_TRUE(editor()->isSaveMessageShown());
    {
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find("Saved fixture.level"), nullptr);
        EXPECT_NE(recorder.find("Filename: fixture"), nullptr);
    }

    // A folder that is gone: nothing changes but the message, and only when asked for.
    const std::string saved = readFile(scratchDir() + "/fixture.level");
    editor()->setLevelFileName("gone/fixture");
    model().saveUndoState(false);
    model().setNeedsSave(true);
    editor()->clearSaveMessage();
    EXPECT_FALSE(editor()->saveLevel(false, true));
    EXPECT_FALSE(editor()->isSaveMessageShown());
    EXPECT_FALSE(editor()->saveLevel(true, true));
    EXPECT_EQ(editor()->getSaveMessage(), "Error Saving: Could not open file for writing");
    EXPECT_TRUE(model().getNeedsSave());
    EXPECT_NE(model().getSavedUndoIndex(), model().getUndoCurrent());
    EXPECT_EQ(readFile(scratchDir() + "/fixture.level"), saved);
}

TEST_F(EditorScreen, MovingTheMouseOverAnObjectHighlightsItAndNamesItBelowThePanel)
{
    openFixture();
    model().setView(1, Point(400, 300));
    const Point item = model().levelToCanvas(Point(150, -50)); // the resource item
    drawFrame();
    push(makeMouseMotion(S32(item.x), S32(item.y)));
    pumpEvents();
    ASSERT_NE(model().getHitItem(), nullptr);
    EXPECT_EQ(model().getHitItem()->getObjectTypeNumber(), TypeNumber::ResourceItem);
    EXPECT_TRUE(model().getHitItem()->isLitUp());
    TextDrawRecorder recorder;
    drawFrame();
    EXPECT_NE(recorder.find("Hover: ResourceItem"), nullptr);

    // Over a dock item the dock item is hovered instead.
    const Point dockItem = model().getDockItems()[3]->getPos();
    push(makeMouseMotion(S32(dockItem.x), S32(dockItem.y)));
    pumpEvents();
    EXPECT_EQ(model().getHoverDockItem(), model().getDockItems()[3].get());
}

TEST_F(EditorScreen, SelectionStatusNamesTheSelectionAndItsAttributes)
{
    openFixture();
    std::vector<VtObject *> turretAndItem;
    for (DatabaseObject *object : *model().getLevelDatabase()->getObjectList())
        if (object->getObjectTypeNumber() == TypeNumber::Turret ||
            object->getObjectTypeNumber() == TypeNumber::ResourceItem)
            turretAndItem.push_back(static_cast<VtObject *>(object));
    ASSERT_EQ(turretAndItem.size(), 2u);

    turretAndItem[0]->setSelected(true);
    {
        TextDrawRecorder recorder;
        drawFrame();
        const std::string name = turretAndItem[0]->getOnScreenName();
        EXPECT_NE(recorder.find("Selected " + name), nullptr);
        EXPECT_NE(recorder.find("Id: "), nullptr);
        EXPECT_NE(recorder.find("Unassigned"), nullptr);
        EXPECT_TRUE(anyDrawnContains(recorder, "[#] to edit Id"));
    }
    turretAndItem[1]->setSelected(true);
    TextDrawRecorder recorder;
    drawFrame();
    EXPECT_NE(recorder.find("Multiple object types selected (2)"), nullptr);
    EXPECT_FALSE(anyDrawnContains(recorder, "[#] to edit Id"));
}

TEST_F(EditorScreen, SaveMessageShowsInItsColourAndFadesInItsLastSecond)
{
    openFixture();
    editor()->setSaveMessage("Saved fixture", true);
    {
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find("Saved fixture"), nullptr);
    }
    editor()->idle(EditorUserInterface::SaveMessageMs - 1);
    EXPECT_TRUE(editor()->isSaveMessageShown());
    editor()->idle(1);
    EXPECT_FALSE(editor()->isSaveMessageShown());
    TextDrawRecorder recorder;
    drawFrame();
    EXPECT_EQ(recorder.find("Saved fixture"), nullptr);
}

TEST_F(EditorScreen, TestingHostsTheSavedLevelAloneAndReturningRemovesIt)
{
    openFixture();
    GameTypeFace *gameType = game->getGameType<GameTypeFace>();
    editor()->testLevel();
    ASSERT_NE(gServerGame, nullptr);
    auto *server = static_cast<ServerGame *>(gServerGame);
    EXPECT_TRUE(editor()->isTesting());
    EXPECT_EQ(readFile(scratchDir() + "/editor.tmp"), editor()->getLevelText());
    ASSERT_EQ(server->getLevelSource().getLevelCount(), 1);
    EXPECT_EQ(server->getLevelSource().getLevelFileName(0), "editor.tmp");

    game->setGameType(nullptr); // what joining the test game does to it
    editor()->onReactivate();
    EXPECT_FALSE(editor()->isTesting());
    EXPECT_EQ(game->getGameType<GameTypeFace>(), gameType);
    EXPECT_FALSE(fileExists(scratchDir() + "/editor.tmp"));
    delete server;
    gServerGame = nullptr;

    // A test file that cannot be written: no hosting, back under the editor.
    std::filesystem::create_directory(scratchDir() + "/editor.tmp");
    editor()->testLevel();
    EXPECT_EQ(gServerGame, nullptr);
    EXPECT_FALSE(editor()->isTesting());
    EXPECT_EQ(editor()->getSaveMessage(), "Error Saving: Could not open file for writing");
}

// ---- Drawing ----

TEST_F(EditorScreen, FixtureLevelMatchesItsGoldenImage)
{
    openFixture();
    model().setView(0.5f, Point(400, 300));
    model().setMousePos(Point(100, 100));
    TextDrawRecorder recorder;
    const Image image = frame();
    EXPECT_TRUE(matchesGolden(image, VANTREL_GOLDEN_DIR, "editor_fixture"));

    for (const char *text : {"Filename: fixture", "Zoom Scale: 0.50", "Team Count: 1",
                             "ERROR: Need spawn point for team 1", "Turret", "PolyWall", "Bug", "Goal"})
        EXPECT_NE(recorder.find(text), nullptr) << text;
}

TEST_F(EditorScreen, FileNameTurnsFromGreenToRedWithAStarAfterAChange)
{
    openFixture();
    const S32 height = VideoSystem::getScreenInfo().getGameCanvasHeight();
    // The file name line of the information panel.
    const S32 top = height - 19 - 13 * 4, bottom = top + 10;
    Image image = frame();
    EXPECT_GT(countNear(image, 19, top, 190, bottom, 0, 255, 0), 20);
    EXPECT_EQ(countNear(image, 19, top, 190, bottom, 255, 0, 0), 0);

    model().saveUndoState(false);
    model().setNeedsSave(true);
    TextDrawRecorder recorder;
    image = frame();
    EXPECT_NE(recorder.find("Filename: *fixture"), nullptr);
    EXPECT_GT(countNear(image, 19, top, 190, bottom, 255, 0, 0), 20);
    EXPECT_EQ(countNear(image, 19, top, 190, bottom, 0, 255, 0), 0);
}

TEST_F(EditorScreen, GridLinesAreGrey40AndHalfAsBrightWithSnappingOff)
{
    openFixture();
    // Scale 0.1 draws no fine grid; main lines every 0.1 * 255 = 25.5 units.
    model().setView(0.1f, Point(400.25f, 300.25f));
    model().setMousePos(Point(100, 100));
    const Point onLine(400 + 25.5f * 4, 100); // a main vertical line, away from the axes
    const U8 bright = pixelAt(frame(), onLine)[0];
    EXPECT_NEAR(bright, 102, 12);
    model().setSnappingMode(2);
    const U8 dim = pixelAt(frame(), onLine)[0];
    EXPECT_NEAR(dim, 51, 12);
}

TEST_F(EditorScreen, PreviewDrawsTheSelectedTurretsRangeSquare)
{
    openFixture();
    model().setView(0.25f, Point(400, 300));
    model().setMousePos(Point(60, 60));
    VtObject *turret = nullptr;
    for (DatabaseObject *object : *model().getLevelDatabase()->getObjectList())
        if (object->getObjectTypeNumber() == TypeNumber::Turret) turret = static_cast<VtObject *>(object);
    ASSERT_NE(turret, nullptr);
    // Inside the range square (half-size 800 level units), outside the walls and the ship's box.
    const Point probe = model().levelToCanvas(turret->getPos() + Point(700, -700));
    const U8 blueWithout = pixelAt(frame(), probe)[2];

    turret->setSelected(true);
    editor()->setPreviewMode(true);
    EXPECT_GT(pixelAt(frame(), probe)[2], blueWithout + 30); // the blue team's colour at a quarter
    turret->setSelected(false);
    EXPECT_LT(pixelAt(frame(), probe)[2], blueWithout + 10);
}

} // namespace
