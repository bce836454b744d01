// The editor's screen in the client's own window under Xvfb: left unmade
// while the player is elsewhere; reaching it from the main menu (the problem screen without a level folder, the
// level-name screen without a file name), the idle step's panning, zoom and
// auto-scroll, key releases, queued error screens, display-mode changes,
// reactivation and team changes; and its drawing, read back from the
// window against a golden image and by the colours of its parts.
#include "EditorScreenFixture.h"
#include "game/objects/WallSegmentManager.h"

#include "client/GameMenuUserInterface.h"
#include "client/GameUserInterface.h"
#include "game/Team.h"
#include "tests/game/support/TestClient.h"
#include "tests/tnl/LogCapture.h"

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// ---- Reaching the editor ----

// The menus' music asks whether the editor is in use without making it:
// made, the editor's teams would become the client game's.
TEST_F(EditorScreen, IdlingOutsideTheEditorLeavesItUnmadeAndTheGameItsOwnTeams)
{
    // The game gets one team of its own before it idles, so the count of 1 at the end shows that
    // nothing took that team's place.
    game->addTeam(new Team());
    for (S32 i = 0; i < 3; i++)
        game->idle(10);
    // The lookup gives null for a screen that was never made, so this check does not itself bring
    // the editor into being.
    EXPECT_EQ(manager().findScreen(screenKeyOf<EditorUserInterface>()), nullptr);
    EXPECT_EQ(manager().getMusicLocation(), MusicLocationMenus);
    EXPECT_EQ(game->getTeamCount(), 1);
}

TEST_F(EditorScreen, WithoutALevelFolderTheProblemScreenOpensOverThePreviousScreen)
{
    GameSettings::getFolderManager()->setLevelDir("");
    tapKey(SDLK_e);
    ASSERT_TRUE(isCurrent<ErrorMessageUserInterface>());
    EXPECT_EQ(manager().getPrevScreen(), manager().getScreen<MainMenuUserInterface>());
    // Being absent from the stack matters as much as not being current: leaving the problem screen
    // must lead to the main menu, not into an editor without a level.
    EXPECT_FALSE(manager().isScreenInStack(screenKeyOf<EditorUserInterface>()));
    EXPECT_EQ(model().getLevelDatabase()->getObjectCount(), 0);

    // The recorder has to exist before the frame is drawn, because it is the drawing that fills
    // it.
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
    // The name is typed without an extension; the editor adds ".level" for the file, while the
    // setting checked below keeps the bare name.
    EXPECT_EQ(editor()->getLevelFileName(), "fixture.level");
    EXPECT_EQ(countOfType(TypeNumber::Turret), 1);
    // The name screen is not remembered: the editor returns to the main menu.
    EXPECT_EQ(manager().getPrevScreen(), manager().getScreen<MainMenuUserInterface>());
    EXPECT_EQ(mSettings->getIniSettings().lastEditorName, "fixture");
}

TEST_F(EditorScreen, EachEntryReloadsAndANewLevelStartsEmptyWithoutTheLastLevelsProblems)
{
    openFixture();
    // The fixture must have problems of its own, or the empty list after opening the second level
    // would prove nothing.
    ASSERT_FALSE(model().getLevelErrors().empty());
    manager().returnToPreviousScreen();
    openEditorFromMainMenu("brandnew");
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
    // Team 3 does not exist in this one-team level. It stands for a choice that went out of range
    // while another screen was open, and the return has to bring it back to 0.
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
        std::vector<SDL_Keycode> keys;
        Point pan;
        F32 zoom;
    };
    // The numbers belong to one idle step of 100 ms: a pan moves the view offset by 50, and
    // zooming in takes the scale from 1 to 1.2. Panning left makes x grow, since the offset moves
    // the level and not the eye. Opposed keys must leave both values as they were, even when one
    // is an arrow and the other a letter.
    const Case cases[] = {
        {"left", {SDLK_a}, Point(50, 0), 1},
        {"up", {SDLK_w}, Point(0, 50), 1},
        {"left and right", {SDLK_LEFT, SDLK_d}, Point(0, 0), 1},
        {"zoom in", {SDLK_e}, Point(0, 0), 1.2f},
        {"zoom in and out", {SDLK_e, SDLK_c}, Point(0, 0), 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.title);
        model().setView(1, Point(400, 300));
        // The mouse sits where the view offset puts the level's origin. A zoom that holds the
        // point under the mouse therefore leaves the offset alone, which is why the zoom cases
        // expect a pan of 0, 0.
        model().setMousePos(Point(400, 300));
        for (SDL_Keycode key : c.keys)
            keyDown(key);
        editor()->idle(100);
        for (SDL_Keycode key : c.keys)
            keyUp(key);
        EXPECT_EQ(model().getViewOffset(), Point(400, 300) + c.pan);
        EXPECT_FLOAT_EQ(model().getCurrentScale(), c.zoom);
    }
}

TEST_F(EditorScreen, KeyReleasesEndHeldKeysPreviewAndSnapping)
{
    openFixture();
    // True while at least one of the six flags is set, so a single flag left behind fails the
    // check after the releases.
    auto anyHeld = [&]
    {
        const EditorUserInterface::HeldKeys &held = editor()->getHeldKeys();
        return held.panLeft || held.panRight || held.panUp || held.panDown || held.zoomingIn ||
               held.zoomingOut;
    };
    for (SDL_Keycode key : {SDLK_a, SDLK_d, SDLK_UP, SDLK_DOWN})
        keyDown(key);
    // The Ctrl arrows zoom; releasing the arrow ends both its pan and zoom.
    push(makeKey(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL));
    push(makeKey(SDL_KEYDOWN, SDLK_UP, KMOD_LCTRL));
    push(makeKey(SDL_KEYDOWN, SDLK_DOWN, KMOD_LCTRL));
    // Ctrl goes up before the arrows do, so the arrow releases below arrive without the modifier.
    // They must still end the zoom that began with it.
    push(makeKey(SDL_KEYUP, SDLK_LCTRL));
    pumpEvents();
    const EditorUserInterface::HeldKeys &held = editor()->getHeldKeys();
    EXPECT_TRUE(held.panLeft && held.panRight && held.panUp && held.panDown && held.zoomingIn &&
                held.zoomingOut);
    for (SDL_Keycode key : {SDLK_a, SDLK_d, SDLK_UP, SDLK_DOWN})
        keyUp(key);
    // Four releases have to clear six flags, because each arrow here stands for a pan and a zoom.
    EXPECT_FALSE(anyHeld());

    keyDown(SDLK_TAB);
    EXPECT_TRUE(editor()->isPreviewMode());
    keyUp(SDLK_TAB);
    EXPECT_FALSE(editor()->isPreviewMode());

    // Space then Shift: no snapping; Shift released while Space stays down:
    // back to vertex snapping; Space released: the grid again.
    keyDown(SDLK_SPACE);
    // The modes read here are 0 for the grid, 1 for vertices and 2 for no snapping.
    EXPECT_EQ(model().getSnappingMode(), 1);
    keyUp(SDLK_SPACE);
    // These events carry the Shift modifier themselves, as the mode depends on Shift being down at
    // the moment Space is pressed.
    push(makeKey(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT));
    push(makeKey(SDL_KEYDOWN, SDLK_SPACE, KMOD_LSHIFT));
    pumpEvents();
    EXPECT_EQ(model().getSnappingMode(), 2);
    keyUp(SDLK_LSHIFT);
    EXPECT_EQ(model().getSnappingMode(), 1);
    keyUp(SDLK_SPACE);
    EXPECT_EQ(model().getSnappingMode(), 0);
}

TEST_F(EditorScreen, MiddleClickTogglesAutoScrollAndMiddleDragPansWithoutToggling)
{
    openFixture();
    model().setView(1, Point(400, 300));
    // Presses at the first point and releases at the second. Equal points send no motion in
    // between and make a click; different points make a drag.
    auto middleClick = [&](const Point &from, const Point &to)
    {
        moveMouse(from);
        mouseButton(SDL_BUTTON_MIDDLE, true, from);
        if (to != from) moveMouse(to);
        mouseButton(SDL_BUTTON_MIDDLE, false, to);
    };
    middleClick(Point(300, 300), Point(300, 300));
    EXPECT_TRUE(editor()->isAutoScrolling());
    // While scrolling, the view drifts away from the mouse's side.
    moveMouse(Point(200, 300));
    // Scrolling began at x = 300 and the mouse is now at 200, left of that point, so the offset's
    // x must grow. Only the direction is checked, not the speed.
    const Point before = model().getViewOffset();
    editor()->idle(128);
    EXPECT_GT(model().getViewOffset().x, before.x);
    middleClick(Point(200, 300), Point(200, 300));
    EXPECT_FALSE(editor()->isAutoScrolling());

    // Auto-scroll is off again by now, so the whole change of the offset comes from the drag: from
    // (300, 300) to (340, 280) is (40, -20).
    const Point start = model().getViewOffset();
    middleClick(Point(300, 300), Point(340, 280));
    EXPECT_FALSE(editor()->isAutoScrolling());
    EXPECT_EQ(model().getViewOffset(), start + Point(40, -20));
}

// While scrolling, a white four-way arrow, one cross of lines through the
// point where the middle button went down, marks that point.
TEST_F(EditorScreen, TheAutoScrollMarkerIsAFourWayArrowThroughItsOrigin)
{
    openFixture();
    model().setView(1, Point(5000, 5000)); // the level and its axes off the canvas: only grid lines here
    const Point origin(300, 200);
    // Looks in a small box around the centre and around the points 5 pixels out on each of the
    // four arms. A box adds one however many white pixels it holds, so the result runs from 0 to
    // 5, and the box size leaves room for a line that falls a pixel to the side.
    const auto whiteCount = [this, &origin]
    {
        const Image image = frame();
        S32 white = 0;
        for (const Point &offset : {Point(0, 0), Point(5, 0), Point(-5, 0), Point(0, 5), Point(0, -5)})
            white += countNear(image, S32(origin.x + offset.x) - 1, S32(origin.y + offset.y) - 1,
                               S32(origin.x + offset.x) + 2, S32(origin.y + offset.y) + 2, 255, 255, 255) > 0;
        return white;
    };
    moveMouse(origin);
    // The zero before the click shows that neither the grid nor anything else at this spot is
    // white, so the later 5 can only come from the marker.
    EXPECT_EQ(whiteCount(), 0);
    mouseButton(SDL_BUTTON_MIDDLE, true, origin);
    mouseButton(SDL_BUTTON_MIDDLE, false, origin);
    ASSERT_TRUE(editor()->isAutoScrolling());
    EXPECT_EQ(whiteCount(), 5); // the centre and both axes of the cross near it
}

TEST_F(EditorScreen, QueuedErrorScreensShowOnePerIdleStepInOrder)
{
    openFixture();
    editor()->queueErrorScreen("FIRST", "", "one");
    editor()->queueErrorScreen("SECOND", "", "two");
    // Both screens are queued by now, yet this step may open just the first; the second has to
    // wait until the editor is current and idles again.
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
    // Without this first call the change below would be measured from whatever size the editor
    // last knew, and the centre point could shift for that reason alone.
    editor()->onDisplayModeChange(); // the size the editor starts from
    const Point centre = model().canvasToLevel(Point(F32(width / 2), F32(height / 2)));

    screen.setGameCanvasSize(width + 200, height);
    editor()->onDisplayModeChange();
    const Point moved = model().canvasToLevel(Point(F32((width + 200) / 2), F32(height / 2)));
    // The tolerance is one canvas pixel expressed in level units: at a scale of 0.5 that is 2
    // units.
    EXPECT_NEAR(moved.x, centre.x, 1 / model().getCurrentScale());
    EXPECT_NEAR(moved.y, centre.y, 1 / model().getCurrentScale());
    // The dock hangs on the right edge, so its first item moves with the width and stays 40 pixels
    // from that edge.
    EXPECT_EQ(model().getDockItems()[0]->getPos(), Point(F32(width + 200 - 40), 35));
    // The screen info is shared by the whole process; left changed, the wider canvas would reach
    // the tests that run afterwards.
    screen.resetGameCanvasSize();
}

TEST_F(EditorScreen, ChangedTeamsMarkTheLevelUnsavedAndUnchangedTeamsDoNot)
{
    openFixture();
    // The teams recorded here are what onTeamsChanged compares with, so the order of the two calls
    // matters. With nothing edited in between, the level stays saved.
    editor()->recordTeamsBeforeEdit();
    editor()->onTeamsChanged();
    EXPECT_FALSE(model().getNeedsSave());
    EXPECT_EQ(model().getSavedUndoIndex(), model().getUndoCurrent());

    game->addTeam(new EditorTeam(TeamPresets[1]));
    editor()->onTeamsChanged();
    EXPECT_TRUE(model().getNeedsSave());
    // No undo state has index -1, so after a team change no amount of undoing makes the level
    // count as saved. Teams are compared apart from the undo states.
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
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before the editor reads it.
    std::ofstream(scratchDir() + "/mixed.level") << MixedLevel;
    openEditorFromMainMenu("mixed");
    ASSERT_EQ(manager().getCurrentScreen(), editor());
    model().addRobotLine("Robot 0 s_bot.lua");
    const std::string header = game->toLevelCode();
    const std::string written = editor()->getLevelText();
    // The level text must begin with the game's own header, character for character; what follows
    // it is split into lines below.
    ASSERT_EQ(written.compare(0, header.size(), header), 0);

    std::vector<std::string> lines;
    // Starts just after the header and takes one line per turn. A missing final line end would
    // leave find without a result, so the assertion stops the loop before that value is used.
    for (size_t start = header.size(); start < written.size();)
    {
        const size_t end = written.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the last line has no line end";
        lines.push_back(written.substr(start, end - start));
        start = end + 1;
    }
    // One robot line, two walls and two other objects. The file had ResourceItem, BarrierMaker,
    // Spawn, PolyWall; the text moves the walls forward and keeps the order inside each group,
    // giving BarrierMaker, PolyWall, ResourceItem, Spawn.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Robot 0 s_bot.lua");
    // Searching backwards from position 0 can only match at the start, which makes this a test for
    // a prefix. The coordinates are left out of the comparison.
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

// 393 zig-zag wall lines, 93 KB, as a downloaded level may hold them: the
// outline of every wall is merged once for the whole level, not once per
// wall as each is read (which took minutes).
TEST_F(EditorScreen, ManyZigZagWallLinesAreMergedOnceForTheLevel)
{
    // Each wall has 25 corners with x from -1000 to 1160 and y jumping between 0 and 700. The next
    // wall lies 3 units further along y, so the walls overlap heavily and merging their outlines
    // is costly.
    constexpr int Lines = 393;
    constexpr int Vertices = 25;
    std::string level = "LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\n";
    for (int line = 0; line < Lines; line++)
    {
        level += "BarrierMaker 40";
        for (int vertex = 0; vertex < Vertices; vertex++)
            level += " " + std::to_string(vertex * 90 - 1000) + " " +
                     std::to_string((vertex % 2) * 700 + line * 3);
        level += "\n";
    }
    ASSERT_GT(level.size(), 90000u);
    openFixture();
    std::ofstream(scratchDir() + "/zig.level") << level;
    model().setLevelFileName("zig");
    const WallSegmentManager *walls = WallSegmentManager::of(model().getLevelDatabase());
    ASSERT_NE(walls, nullptr);
    // The counter is read after the fixture is open and just before the load, so that only the
    // rebuilds of this load are counted.
    const U32 rebuildsBefore = walls->getEdgeRebuildCount();
    ASSERT_TRUE(model().loadLevel(scratchDir()));
    S32 wallCount = 0;
    for (DatabaseObject *object : *model().getLevelDatabase()->getObjectList())
        wallCount += object->getObjectTypeNumber() == TypeNumber::WallItem;
    EXPECT_EQ(wallCount, Lines);
    // Counting rebuilds keeps the test independent of the machine's speed. Merging once per wall
    // would give some 393 instead of at most 2.
    EXPECT_LE(walls->getEdgeRebuildCount() - rebuildsBefore, 2u);
    // A load that skipped the merging altogether would also pass the count above; the edge points
    // show that it took place.
    EXPECT_FALSE(walls->getWallEdgePoints().empty());
}

TEST_F(EditorScreen, SavingWritesTheLevelAndTellsHowItWent)
{
    openFixture();
    // The undo state and the unsaved mark give the save something to clear, so the checks after it
    // cannot pass on the values a fresh load leaves.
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
    // The name points into a subfolder that does not exist, so the file cannot be opened for
    // writing.
    editor()->setLevelFileName("gone/fixture");
    model().saveUndoState(false);
    model().setNeedsSave(true);
    editor()->clearSaveMessage();
    // The first argument decides whether a failure is told: false here leaves the message hidden,
    // true in the next call shows it. Both calls report the failure through their result.
    EXPECT_FALSE(editor()->saveLevel(false, true));
    EXPECT_FALSE(editor()->isSaveMessageShown());
    EXPECT_FALSE(editor()->saveLevel(true, true));
    EXPECT_EQ(editor()->getSaveMessage(), "Error Saving: Could not open file for writing");
    EXPECT_TRUE(model().getNeedsSave());
    EXPECT_NE(model().getSavedUndoIndex(), model().getUndoCurrent());
    // The name was changed before the failed saves, and the file saved earlier must still hold its
    // old text.
    EXPECT_EQ(readFile(scratchDir() + "/fixture.level"), saved);
}

TEST_F(EditorScreen, MovingTheMouseOverAnObjectHighlightsItAndNamesItBelowThePanel)
{
    openFixture();
    model().setView(1, Point(400, 300));
    // The conversion uses the current scale and offset, so the view has to be set before it;
    // otherwise the mouse would be sent to a place where the item is not drawn.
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
    // The dock's list holds its items by smart pointer, while the hovered item is a plain pointer
    // to the same object, so identity is compared.
    EXPECT_EQ(model().getHoverDockItem(), model().getDockItems()[3].get());
}

TEST_F(EditorScreen, SelectionStatusNamesTheSelectionAndItsAttributes)
{
    openFixture();
    // The list may hold these two in either order. The checks below work with both, as the
    // expected name is read from the object itself.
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
    // The first object stays selected, so two different types are selected now. An Id belongs to a
    // single object, and the hint for editing it must go.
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
    // Checks the exact end of the message: one millisecond before the full time it is still shown,
    // and the next millisecond removes it.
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
    // Kept for comparison: after the test the game must have this same object back, not one that
    // is merely equal.
    GameTypeFace *gameType = game->getGameType<GameTypeFace>();
    editor()->testLevel();
    ASSERT_NE(gServerGame, nullptr);
    auto *server = static_cast<ServerGame *>(gServerGame);
    EXPECT_TRUE(editor()->isTesting());
    EXPECT_EQ(readFile(scratchDir() + "/editor.tmp"), editor()->getLevelText());
    // The host offers just the file written for the test, although the level folder holds the
    // fixture's own file too.
    ASSERT_EQ(server->getLevelSource().getLevelCount(), 1);
    EXPECT_EQ(server->getLevelSource().getLevelFileName(0), "editor.tmp");

    game->setGameType(nullptr); // what joining the test game does to it
    editor()->setSaveMessage("Saved fixture.level", true);
    editor()->onReactivate();
    EXPECT_FALSE(editor()->isTesting());
    EXPECT_FALSE(editor()->isSaveMessageShown()) << "a message from before the test is not shown again";
    EXPECT_EQ(game->getGameType<GameTypeFace>(), gameType);
    EXPECT_FALSE(fileExists(scratchDir() + "/editor.tmp"));
    // The host is deleted here and the pointer cleared, so that a null pointer after the next
    // attempt shows that no new host was made.
    delete server;
    gServerGame = nullptr;

    // A test file that cannot be written: no hosting, back under the editor.
    std::filesystem::create_directory(scratchDir() + "/editor.tmp");
    // A directory now bears the test file's name, so opening that name for writing fails and
    // testLevel has to undo its start.
    editor()->testLevel();
    EXPECT_EQ(gServerGame, nullptr);
    EXPECT_FALSE(editor()->isTesting());
    EXPECT_EQ(editor()->getSaveMessage(), "Error Saving: Could not open file for writing");
}

TEST_F(EditorScreen, TestedLevelIsPlayedAndReturnToEditorEndsTheTest)
{
    // The fixture level lacks a spawn point for its team; the added one gives the player's ship a
    // place to appear.
    std::ofstream(scratchDir() + "/played.level") << FixtureLevel << "Spawn 0 0 -100\n";
    openEditorFromMainMenu("played");
    ASSERT_EQ(manager().getCurrentScreen(), editor());
    GameTypeFace *gameType = game->getGameType<GameTypeFace>();
    editor()->testLevel();
    ASSERT_NE(gServerGame, nullptr);
    auto *server = static_cast<ServerGame *>(gServerGame);
    // What the main loop does with a new host: the level's header, then the local join.
    while (server->getHostingPhase() == LoadingLevels)
        server->loadNextLevelInfo();
    // Hosting can start only when the loop above has left the loading phase, and the local join
    // needs a host that is already running.
    ASSERT_TRUE(server->startHosting());
    game->joinLocalGame(server->getNetInterface());
    // Both games have to be advanced together, since joining takes messages in both directions.
    // The local ship is the sign that play has begun.
    ASSERT_TRUE(pumpGames({server, game.get()}, 10000, [&] { return game->getLocalPlayerShip() != nullptr; }));
    EXPECT_EQ(manager().getCurrentScreen(), game->getGameUserInterface());
    EXPECT_TRUE(fileExists(scratchDir() + "/editor.tmp"));

    // Esc, then RETURN TO EDITOR: the game ends and the editor comes back,
    // and the server that goes loads no level on its way out.
    LogCapture log(TNL::LogAllTypes);
    tapKey(SDLK_ESCAPE);
    ASSERT_TRUE(isCurrent<GameMenuUserInterface>());
    tapKey(SDLK_q); // R is the robots' menu here
    EXPECT_EQ(gServerGame, nullptr);
    // The capture began before the Esc key, so it covers the whole end of the server. A level
    // loaded on the way out would show as a line naming the test file.
    for (const std::string &line : log.lines)
        EXPECT_EQ(line.find("editor.tmp"), std::string::npos) << line;
    // Only the client is advanced now, as the server is already gone; the editor returns after
    // some idle steps and not at once.
    ASSERT_TRUE(pumpGames({game.get()}, 5000, [&] { return manager().getCurrentScreen() == editor(); }));
    EXPECT_FALSE(editor()->isTesting());
    EXPECT_EQ(game->getGameType<GameTypeFace>(), gameType);
    EXPECT_FALSE(fileExists(scratchDir() + "/editor.tmp"));
    EXPECT_EQ(model().getLevelFileName(), "played.level");
}

// ---- Drawing ----

TEST_F(EditorScreen, FixtureLevelMatchesItsGoldenImage)
{
    openFixture();
    // The view and the mouse are fixed because both influence the picture, the scale even as text.
    // A golden image needs the same values in each run.
    model().setView(0.5f, Point(400, 300));
    model().setMousePos(Point(100, 100));
    TextDrawRecorder recorder;
    const Image image = frame();
    EXPECT_TRUE(matchesGolden(image, VANTREL_GOLDEN_DIR, "editor_fixture"));

    // These texts come from the frame compared above. Checked by name, a missing one is reported
    // directly instead of as a mere difference between images.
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
    // The wanted colour needs more than 20 pixels, enough for text and not for a stray dot, while
    // the other colour must be absent entirely.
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
    // One channel is enough for a grey. Grey 40 is 0.4 * 255 = 102, and half of that is the 51
    // expected below; the tolerance of 12 keeps the two ranges apart.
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
    // The same pixel is read before the turret is selected, so the grid and background under it do
    // not influence the comparison.
    const U8 blueWithout = pixelAt(frame(), probe)[2];

    turret->setSelected(true);
    keyDown(SDLK_TAB);
    EXPECT_GT(pixelAt(frame(), probe)[2], blueWithout + 30); // the blue team's colour at a quarter
    turret->setSelected(false);
    // Tab is still down, so the preview is still on and only the selection has changed: the square
    // must go with it.
    EXPECT_LT(pixelAt(frame(), probe)[2], blueWithout + 10);
}

} // namespace
