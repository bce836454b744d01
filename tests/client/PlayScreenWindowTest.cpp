// The play screen in a real window under Xvfb, on a level hosted by a server
// game of this process: held keys become the ship's move, the normal view
// draws the stars and the walls around the ship, two quick presses of a
// module key start its second use, Esc opens the game menu, whose QUIT
// GAME returns to the main menu, and Ctrl+/ opens the text console, where a
// typed Lua line runs.
//
// Bounds: the join, the ship's arrival and each awaited change at most 20 s.
#include "ClientWindowFixture.h"

#include "client/ClientRoad.h"
#include "client/EngineerHelper.h"
#include "client/GameMenuUserInterface.h"
#include "client/GameUserInterface.h"
#include "client/HelpItemManager.h"
#include "client/LoadoutIndicator.h"
#include "client/MainMenuUserInterface.h"
#include "client/ui/MenuUserInterface.h"
#include "client/ui/OglConsole.h"
#include "client/ui/OglConsoleWindow.h"
#include "support/TextDrawRecorder.h"
#include "config/FolderManager.h"
#include "media/Cursor.h"
#include "game/objects/Barrier.h"
#include "game/objects/ObjType.h"
#include "game/objects/ResourceItem.h"
#include "game/ship/EngineerDeployer.h"
#include "game/ship/Ship.h"
#include "media/render/FxTrail.h"
#include "scripting/Console.h"
#include "scripting/EventManager.h"
#include "scripting/LuaState.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "game/MainLoop.h"
#include "tnl/tnlPlatform.h"
#include "tests/game/support/TestClient.h"

#include <GL/gl.h>

#include <cstdlib>
#include <limits>
#include <regex>
#include <set>

#include <algorithm>
#include <fstream>
#include <utility>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr U32 JoinLimitMs = 20000;
// A walled box with its spawn at the centre, a wall 200 units right of it.
const char *const Level = "LevelFormat 2\nGameType 10 8\nLevelName Box\nTeam Blue 0 0 1\n"
                          "BarrierMaker 50 200 -400 200 400\nSpawn 0 0 0\n";

class PlayScreenWindow : public ClientWindowFixture
{
  protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        server = hostLevel("box.level", levelText());
        ASSERT_NE(server, nullptr);
    }

    void TearDown() override
    {
        if (game) game->closeConnectionToGameServer();
        game.reset();
        server.reset();
        ClientWindowFixture::TearDown();
    }

    virtual const char *levelText() const { return Level; }

    bool pump(const std::function<bool()> &done, U32 limitMs = JoinLimitMs)
    {
        return pumpGames({server.get(), game.get()}, limitMs, done);
    }

    void press(S32 binding, Uint32 type)
    {
        const InputCode code = UserInterface::getInputCode(mSettings.get(), binding);
        push(makeKey(type, InputCodeManager::toSdlKey(code)));
        pumpEvents();
    }

    GameUserInterface *play() { return game->getGameUserInterface(); }

    // A key with a modifier held, as the window system sends it.
    void tapWithModifier(SDL_Keycode modifier, Uint16 mod, SDL_Keycode key)
    {
        push(makeKey(SDL_KEYDOWN, modifier, mod));
        pumpEvents();
        tapKey(key, mod);
        push(makeKey(SDL_KEYUP, modifier, KMOD_NONE));
        pumpEvents();
    }

    void joinAndSpawn()
    {
        // As the host menu leaves it: the main menu below the play screen.
        game->getUIManager()->activate<MainMenuUserInterface>();
        game->joinLocalGame(server->getNetInterface());
        ASSERT_TRUE(pump([&] { return game->getLocalPlayerShip() != nullptr && !play()->isLevelLoading(); }));
        ASSERT_EQ(game->getUIManager()->getCurrentScreen(), play());
    }

    std::unique_ptr<ServerGame> server;
};

size_t countPixels(const Image &image, const std::function<bool(const U8 *)> &test)
{
    size_t count = 0;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = 0; x < image.width; x++)
            if (test(image.pixel(x, y))) count++;
    return count;
}

// The walls' dark blue fill (not their bright edges, nor a blue ship's
// scoped area on the map).
bool isWallFill(const U8 *p)
{
    return p[2] > 30 && p[2] < 60 && p[0] < 20 && p[1] < 20;
}

// Rows (top and bottom) holding the wall's dark blue fill, right of the
// energy gauge.
std::pair<S32, S32> wallRows(const Image &image)
{
    S32 top = image.height, bottom = -1;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = image.width / 3; x < image.width; x++)
        {
            const U8 *p = image.pixel(x, y);
            if (isWallFill(p))
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    return {top, bottom};
}

TEST_F(PlayScreenWindow, TheCommanderMapZoomsOutToTheWholeLevelAndBack)
{
    joinAndSpawn();
    if (HasFatalFailure()) return;
    // The level panel's blue frame goes first.
    play()->getLevelInfoDisplayer().close();
    play()->idle(UI::SlideAnimationMs);
    drawFrame();
    const auto [normalTop, normalBottom] = wallRows(readWindow());
    const S32 height = getDrawableHeight();
    // 800 of the 900 units the normal view shows.
    EXPECT_NEAR(normalBottom - normalTop, height * 8 / 9, height / 20);

    press(BINDING_SHOWCMDRMAP, SDL_KEYDOWN);
    press(BINDING_SHOWCMDRMAP, SDL_KEYUP);
    EXPECT_TRUE(play()->isShowingCommanderMap());
    play()->idle(CommanderMapZoomMs);
    EXPECT_FLOAT_EQ(play()->getCommanderZoomFraction(), 1);
    drawFrame();
    // The level (850 units tall with the wall's round ends, its fill 800)
    // fills the canvas but for the 15-unit margins.
    const auto [mapTop, mapBottom] = wallRows(readWindow());
    EXPECT_NEAR(mapBottom - mapTop, height * 570 / 600 * 800 / 850, height / 40);

    press(BINDING_SHOWCMDRMAP, SDL_KEYDOWN);
    press(BINDING_SHOWCMDRMAP, SDL_KEYUP);
    play()->idle(CommanderMapZoomMs);
    EXPECT_FALSE(play()->isShowingCommanderMap());
}

// A level far wider than the ship's view: halfway through the zoom the
// map shows much sky beside the ship's scoped area.
class WideLevelWindow : public PlayScreenWindow
{
  protected:
    const char *levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Wide\nTeam Blue 0 0 1\n"
               "BarrierMaker 50 -3000 -2000 3000 -2000\nBarrierMaker 50 -3000 2000 3000 2000\nSpawn 0 0 0\n";
    }
};

// Most stars are (0.8, 0.8, 1); halfway through the zoom they show at half
// their brightness over the black sky, and none at full.
TEST_F(WideLevelWindow, StarsFadeAsTheCommanderMapZoomsOut)
{
    joinAndSpawn();
    if (HasFatalFailure()) return;
    play()->getLevelInfoDisplayer().close();
    play()->idle(UI::SlideAnimationMs);
    const auto near = [](const U8 *p, S32 r, S32 g, S32 b) {
        return std::abs(p[0] - r) <= 1 && std::abs(p[1] - g) <= 1 && std::abs(p[2] - b) <= 1;
    };
    const auto full = [&](const U8 *p) { return near(p, 204, 204, 255); };
    const auto half = [&](const U8 *p) { return near(p, 102, 102, 128); };
    glClear(GL_COLOR_BUFFER_BIT);
    drawFrame();
    const Image normal = readWindow();
    EXPECT_GT(countPixels(normal, full), 20u);

    press(BINDING_SHOWCMDRMAP, SDL_KEYDOWN);
    press(BINDING_SHOWCMDRMAP, SDL_KEYUP);
    play()->idle(CommanderMapZoomMs / 2);
    ASSERT_NEAR(play()->getCommanderZoomFraction(), 0.5f, 0.01f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawFrame();
    const Image map = readWindow();
    EXPECT_GT(countPixels(map, half), 50u);
    EXPECT_EQ(countPixels(map, full), 0u);
}

// Every live trail is drawn in the normal view: a trail in view beside the
// ship shows, and the same frame without it lacks those pixels.
TEST_F(PlayScreenWindow, TheNormalViewDrawsTheLiveTrails)
{
    joinAndSpawn();
    if (HasFatalFailure()) return;
    const Point at = game->getLocalPlayerShip()->getRenderPos();
    FxTrail trail;
    for (S32 i = 0; i < TrailMaxNodes; i++)
        trail.update(at + Point(-200 + 10 * F32(i), 100), TrailNormal);
    glClear(GL_COLOR_BUFFER_BIT);
    drawFrame();
    const Image withTrail = readWindow();
    trail.reset();
    glClear(GL_COLOR_BUFFER_BIT);
    drawFrame();
    const Image without = readWindow();

    ASSERT_EQ(withTrail.width, without.width);
    size_t changed = 0, bluish = 0;
    for (S32 y = 0; y < without.height; y++)
        for (S32 x = 0; x < without.width; x++)
        {
            const U8 *a = withTrail.pixel(x, y), *b = without.pixel(x, y);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
            changed++;
            // Blue-white at its head, blue where it fades.
            if (a[2] > b[2] && a[2] >= a[0]) bluish++;
        }
    EXPECT_GT(changed, 20u);
    EXPECT_GT(bluish, changed / 2);
}

TEST_F(PlayScreenWindow, KeysMoveTheShipTheViewDrawsAndEscapeOpensTheGameMenu)
{
    mSettings->getIniSettings().settings.setVal<RelAbs>("ControlMode", RelAbs::Absolute);
    joinAndSpawn();
    if (HasFatalFailure()) return;

    // Held keys are the move of each frame until they are released.
    press(BINDING_SHIPRIGHT, SDL_KEYDOWN);
    press(BINDING_SHIPUP, SDL_KEYDOWN);
    Move move = play()->getCurrentMove();
    EXPECT_EQ(move.x, 1);
    EXPECT_EQ(move.y, -1);
    press(BINDING_SHIPUP, SDL_KEYUP);
    // Fire is the left mouse button.
    push(makeMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100));
    pumpEvents();
    move = play()->getCurrentMove();
    EXPECT_EQ(move.y, 0);
    EXPECT_TRUE(move.fire);
    push(makeMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 100));
    pumpEvents();
    press(BINDING_SHIPRIGHT, SDL_KEYUP);
    move = play()->getCurrentMove();
    EXPECT_EQ(move.x, 0);
    EXPECT_FALSE(move.fire);

    // Two presses within 200 ms start the module's second use; a third
    // after the double-tap time does not.
    press(BINDING_ACTIVATEMODULE1, SDL_KEYDOWN);
    press(BINDING_ACTIVATEMODULE1, SDL_KEYUP);
    play()->idle(100);
    press(BINDING_ACTIVATEMODULE1, SDL_KEYDOWN);
    EXPECT_TRUE(play()->getCurrentMove().moduleSecondary[0]);
    press(BINDING_ACTIVATEMODULE1, SDL_KEYUP);
    play()->idle(300);
    press(BINDING_ACTIVATEMODULE1, SDL_KEYDOWN);
    move = play()->getCurrentMove();
    EXPECT_TRUE(move.modulePrimary[0]);
    EXPECT_FALSE(move.moduleSecondary[0]);
    press(BINDING_ACTIVATEMODULE1, SDL_KEYUP);

    // The view: stars all over, the wall's dark blue fill right of the centre.
    drawFrame();
    const Image image = readWindow();
    const S32 centreX = image.width / 2;
    EXPECT_GT(countPixels(image, [](const U8 *p) { return p[0] > 100 && p[1] > 100 && p[2] > 100; }), 20u);
    size_t blueRight = 0, blueLeft = 0;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = 0; x < image.width; x++)
        {
            const U8 *p = image.pixel(x, y);
            if (isWallFill(p)) (x > centreX ? blueRight : blueLeft)++;
        }
    EXPECT_GT(blueRight, 2000u);
    EXPECT_LT(blueLeft, blueRight / 10);

    // Esc: the game menu; its QUIT GAME: the main menu, the connection closed.
    tapKey(SDLK_ESCAPE);
    ASSERT_NE(dynamic_cast<GameMenuUserInterface *>(game->getUIManager()->getCurrentScreen()), nullptr);
    tapKey(SDLK_q);
    EXPECT_TRUE(pump([&] {
        return dynamic_cast<MainMenuUserInterface *>(game->getUIManager()->getCurrentScreen()) != nullptr;
    }));
    EXPECT_FALSE(game->isConnectedToServer());
}

TEST_F(PlayScreenWindow, WhileSpawnDelayedChatKeysLeaveTheDelayAndFireEndsIt)
{
    joinAndSpawn();
    if (HasFatalFailure()) return;
    game->requestSpawnDelayed(false);
    ASSERT_TRUE(pump([&] { return game->getLocalClientInfo()->isSpawnDelayed(); }));
    {
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find("PRESS ANY"), nullptr);
    }

    press(BINDING_GLOBALCHAT, SDL_KEYDOWN);
    press(BINDING_GLOBALCHAT, SDL_KEYUP);
    pump([] { return false; }, 300); // an undelay request, were one sent, would arrive
    EXPECT_TRUE(game->getLocalClientInfo()->isSpawnDelayed());
    // The key opened the chat entry; closing it keeps the delay too.
    EXPECT_TRUE(play()->getHelperManager().isHelperActive());
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(play()->getHelperManager().isHelperActive());
    pump([] { return false; }, 300);
    EXPECT_TRUE(game->getLocalClientInfo()->isSpawnDelayed());

    push(makeMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100));
    pumpEvents();
    EXPECT_FALSE(play()->getCurrentMove().fire); // consumed by the undelay
    push(makeMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 100));
    pumpEvents();
    EXPECT_TRUE(pump([&] { return !game->getLocalClientInfo()->isSpawnDelayed(); }));
}

TEST_F(PlayScreenWindow, EscapeDismissesOrCancelsAShutdownNoticeWhoseReasonStaysPlainText)
{
    joinAndSpawn();
    if (HasFatalFailure()) return;

    // Started by another player: the box shows the reason as it came; Esc dismisses it.
    play()->onShutdownInitiated(30, "Admin %s", "Going down %s%n", false);
    {
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find("SHUTDOWN INITIATED"), nullptr);
        EXPECT_NE(recorder.find("Going down %s%n"), nullptr);
        EXPECT_NE(recorder.find("Shutdown sequence initiated by Admin %s."), nullptr);
    }
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(play()->getShutdownState(), ShutdownNone);
    EXPECT_EQ(game->getUIManager()->getCurrentScreen(), play());

    // Started by me: Esc cancels (the server is asked), the next Esc dismisses.
    play()->onShutdownInitiated(30, "", "", true);
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(play()->getShutdownState(), ShutdownCanceled);
    {
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find("SHUTDOWN CANCELED"), nullptr);
    }
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(play()->getShutdownState(), ShutdownNone);
    EXPECT_EQ(game->getUIManager()->getCurrentScreen(), play());
}

TEST_F(PlayScreenWindow, PresetDropLevelInfoFpsAndRobotSteppingKeys)
{
    joinAndSpawn();
    if (HasFatalFailure()) return;
    const auto drawnLine = [&](const std::string &text) {
        TextDrawRecorder recorder;
        drawFrame();
        return recorder.find(text) != nullptr;
    };

    // The walls' edges were rebuilt when the level's objects had arrived.
    EXPECT_GT(Barrier::getBarrierEdges().size(), 0);

    // Alt+1 before Ctrl+1 defined the preset; then Ctrl+1 keeps the ship's
    // loadout, and Alt+1 asks for the design the ship already flies.
    tapWithModifier(SDLK_LALT, KMOD_LALT, SDLK_1);
    EXPECT_TRUE(drawnLine("Preset 1 is undefined -- to define it, try Ctrl+1"));
    tapWithModifier(SDLK_LCTRL, KMOD_LCTRL, SDLK_1);
    EXPECT_TRUE(drawnLine("Current loadout saved as preset 1"));
    EXPECT_EQ(LoadoutTracker(mSettings->getLoadoutPreset(0)), game->getLocalPlayerShip()->getLoadout());
    tapWithModifier(SDLK_LALT, KMOD_LALT, SDLK_1);
    EXPECT_TRUE(drawnLine("Preset same as the current design"));

    press(BINDING_DROPITEM, SDL_KEYDOWN);
    press(BINDING_DROPITEM, SDL_KEYUP);
    EXPECT_TRUE(drawnLine("You don't have any items to drop!"));

    // The level information is out while its key is held.
    press(BINDING_MISSION, SDL_KEYDOWN);
    EXPECT_TRUE(play()->isLevelInfoShownByKey());
    press(BINDING_MISSION, SDL_KEYUP);
    EXPECT_FALSE(play()->isLevelInfoShownByKey());

    const bool fps = play()->getFpsRenderer().isVisible();
    press(BINDING_FPS, SDL_KEYDOWN);
    press(BINDING_FPS, SDL_KEYUP);
    EXPECT_NE(play()->getFpsRenderer().isVisible(), fps);

    // Paused robots step once on Alt+], ten times on Ctrl+]; the pause sign shows.
    EventManager::get()->setPaused(true);
    tapWithModifier(SDLK_LALT, KMOD_LALT, SDLK_RIGHTBRACKET);
    EXPECT_EQ(EventManager::get()->getStepCount(), RobotSingleSteps);
    tapWithModifier(SDLK_LCTRL, KMOD_LCTRL, SDLK_RIGHTBRACKET);
    EXPECT_EQ(EventManager::get()->getStepCount(), RobotManySteps);
    EXPECT_TRUE(drawnLine("STEP: Alt-], Ctrl-]"));
    EventManager::get()->setPaused(false);
    EXPECT_FALSE(drawnLine("STEP: Alt-], Ctrl-]"));
}

TEST_F(PlayScreenWindow, TheCursorHidesOnEachEntryAndAPresetSavesTheLoadoutTheStripShows)
{
    Cursor::showCursor();
    joinAndSpawn();
    if (HasFatalFailure()) return;
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    // The game menu shows the cursor for a mouse move; back in the game it hides.
    tapKey(SDLK_ESCAPE);
    ASSERT_NE(dynamic_cast<GameMenuUserInterface *>(game->getUIManager()->getCurrentScreen()), nullptr);
    push(makeMouseMotion(100, 100));
    pumpEvents();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    tapKey(SDLK_ESCAPE);
    ASSERT_EQ(game->getUIManager()->getCurrentScreen(), play());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    // Between lives the strip still shows the last loadout: Ctrl+2 saves it.
    const std::string flown = game->getLocalPlayerShip()->getLoadout().toString();
    mSettings->setLoadoutPreset(LoadoutTracker("Shield,Turbo,Phaser,Bouncer,Burst").toString(), 1);
    ASSERT_NE(mSettings->getLoadoutPreset(1), flown);
    server->getClientInfo(0)->getShip<VtObject>()->deleteObject();
    ASSERT_TRUE(pump([&] { return game->getLocalPlayerShip() == nullptr; }));
    tapWithModifier(SDLK_LCTRL, KMOD_LCTRL, SDLK_2);
    EXPECT_EQ(mSettings->getLoadoutPreset(1), flown);

    // Before any loadout has arrived there is nothing to save over a preset.
    play()->saveLoadoutPreset(1, LoadoutTracker());
    EXPECT_EQ(mSettings->getLoadoutPreset(1), flown);
}

TEST_F(PlayScreenWindow, NoticesFadeAndObjectIdsShowOnRequest)
{
    joinAndSpawn();
    if (HasFatalFailure()) return;
    const auto drawn = [&](const std::function<bool(const std::string &)> &test) {
        TextDrawRecorder recorder;
        drawFrame();
        return std::any_of(recorder.drawn.begin(), recorder.drawn.end(),
                           [&](const DrawnText &text) { return test(text.text); });
    };
    const auto line = [](const char *want) { return [want](const std::string &text) { return text == want; }; };

    // The input mode changed while the game menu was open: an alert on return.
    tapKey(SDLK_ESCAPE);
    ASSERT_NE(dynamic_cast<GameMenuUserInterface *>(game->getUIManager()->getCurrentScreen()), nullptr);
    mSettings->getInputCodeManager().setInputMode(INPUT_MODE_JOYSTICK);
    tapKey(SDLK_ESCAPE);
    ASSERT_EQ(game->getUIManager()->getCurrentScreen(), play());
    EXPECT_TRUE(drawn(line("Input mode changed to Joystick")));
    play()->idle(InputModeChangeAlertMs);
    EXPECT_FALSE(drawn(line("Input mode changed to Joystick")));
    // A frame that draws the level panel ends the alert.
    play()->setInputModeChangeAlert(InputModeChangeAlertMs);
    press(BINDING_MISSION, SDL_KEYDOWN);
    drawFrame();
    press(BINDING_MISSION, SDL_KEYUP);
    play()->idle(UI::SlideAnimationMs);
    EXPECT_FALSE(drawn(line("Input mode changed to Joystick")));

    const auto isId = [](const std::string &text) { return std::regex_match(text, std::regex("\\[-?[0-9]+\\]")); };
    EXPECT_FALSE(drawn(isId));
    play()->toggleShowingIds();
    EXPECT_TRUE(drawn(isId));
    play()->toggleShowingIds();

    // A stick player pressing a movement key is told about joystick mode.
    press(BINDING_SHIPUP, SDL_KEYDOWN);
    press(BINDING_SHIPUP, SDL_KEYUP);
    EXPECT_TRUE(drawn(line("You are in joystick mode.")));
    play()->idle(JoystickNoticeMs);
    EXPECT_FALSE(drawn(line("You are in joystick mode.")));
    mSettings->getInputCodeManager().setInputMode(INPUT_MODE_KEYBOARD);
}

// Bright green, as the help items draw.
bool isHelpGreen(const U8 *p)
{
    return p[1] > 150 && p[0] < 90 && p[2] < 90;
}

size_t greenInRows(const Image &image, S32 top, S32 bottom)
{
    size_t count = 0;
    for (S32 y = std::max(top, 0); y < std::min(bottom, image.height); y++)
        for (S32 x = 0; x < image.width; x++)
            if (isHelpGreen(image.pixel(x, y))) count++;
    return count;
}

TEST_F(PlayScreenWindow, TheLoadoutHelpItemDrawsItsTextAndCalloutThenFadesAway)
{
    std::string seen(UI::HelpItemCount, 'Y');
    seen[UI::LoadoutIndicatorHelpItem] = 'N';
    mSettings->getIniSettings().settings.setVal<std::string>("HelpItemsAlreadySeenList", seen);
    joinAndSpawn();
    if (HasFatalFailure()) return;
    UI::HelpItemManager &help = play()->getHelpItemManager();
    // Past the level-information panel and the start delay, on the fake clock.
    for (U32 ms = 0; ms < 20000 && help.getDisplayedItems().empty(); ms += 50)
        play()->idle(50);
    ASSERT_EQ(help.getDisplayedItems(), std::vector<U32>{UI::LoadoutIndicatorHelpItem});

    TextDrawRecorder recorder;
    glClear(GL_COLOR_BUFFER_BIT);
    drawFrame();
    const Image shown = readWindow();
    EXPECT_TRUE(std::any_of(recorder.drawn.begin(), recorder.drawn.end(), [](const DrawnText &text) {
        return text.text == "in the upper left corner of the screen.";
    }));
    // The text below the middle, and the bracket under the loadout strip at
    // canvas row 42, as window rows.
    const F32 scale = F32(shown.height) / F32(mScreen.getGameCanvasHeight());
    const auto row = [scale](S32 canvasY) { return S32(F32(canvasY) * scale); };
    const S32 textTop = mScreen.getGameCanvasHeight() / 2 + 40 - 24;
    for (U32 ms = 0; ms < 10000 && !help.getDisplayedItems().empty(); ms += 50)
        play()->idle(50);
    EXPECT_TRUE(help.getDisplayedItems().empty());
    glClear(GL_COLOR_BUFFER_BIT);
    drawFrame();
    const Image gone = readWindow();
    EXPECT_GT(greenInRows(shown, row(textTop), row(textTop + 72)),
              greenInRows(gone, row(textTop), row(textTop + 72)) + 300);
    EXPECT_GT(greenInRows(shown, row(38), row(46)), greenInRows(gone, row(38), row(46)) + 20);
}

TEST_F(PlayScreenWindow, TheEngineerKeySaysWhatTheShipLacks)
{
    joinAndSpawn();
    if (HasFatalFailure()) return;
    Ship *serverShip = server->getClientInfos()[0]->getShip();
    ASSERT_NE(serverShip, nullptr);
    serverShip->setLoadout(LoadoutTracker("Engineer, Shield, Phaser, Mine, Burst"), true);
    ASSERT_TRUE(pump([&] { return game->getLocalPlayerShip()->getLoadout().getModule(0) == ModuleEngineer; }));

    // Without a resource item the module's key says so and starts nothing.
    press(BINDING_ACTIVATEMODULE1, SDL_KEYDOWN);
    EXPECT_FALSE(play()->getCurrentMove().modulePrimary[0]);
    press(BINDING_ACTIVATEMODULE1, SDL_KEYUP);
    TextDrawRecorder recorder;
    drawFrame();
    EXPECT_NE(recorder.find(NeedResourceMessage), nullptr);
}

TEST_F(PlayScreenWindow, AShipAtNaNInfiniteOrHugePlacesDrawsWithoutHarm)
{
    joinAndSpawn();
    if (HasFatalFailure()) return;
    Ship *ship = game->getLocalPlayerShip();
    const F32 nan = std::numeric_limits<F32>::quiet_NaN(), inf = std::numeric_limits<F32>::infinity();
    for (const Point &place : {Point(nan, 0), Point(inf, -inf), Point(1e30f, -1e30f), Point(0, 0)})
    {
        ship->setRenderPos(place);
        play()->onMouseMoved();
        drawFrame();
        play()->toggleCommanderMap();
        play()->idle(CommanderMapZoomMs / 2); // halfway, then all the way
        drawFrame();
        play()->idle(CommanderMapZoomMs);
        drawFrame();
        play()->toggleCommanderMap();
        play()->idle(CommanderMapZoomMs);
    }
    // Back at the spawn the walls show again.
    drawFrame();
    EXPECT_GT(countPixels(readWindow(), isWallFill), 1000u);
}

// The host road: HOST GAME, then START HOSTING over the shipped levels; the
// main loop reads their headers, showing a line for each, and then the host
// plays on a local connection.
class HostRoadWindow : public ClientWindowFixture
{
  protected:
    void prepareSettings() override
    {
        mSettings->readCmdLineParams({"-hostaddr", "IP:127.0.0.1:0"});
        mSettings->onFinishedLoading();
    }

    void TearDown() override
    {
        if (game) game->closeConnectionToGameServer();
        delete static_cast<ServerGame *>(gServerGame);
        gServerGame = nullptr;
        gClientGames.clear();
        ClientWindowFixture::TearDown();
    }
};

TEST_F(HostRoadWindow, StartHostingShowsTheLoadedLevelsThenThePlayScreen)
{
    const char *resources = std::getenv("VANTREL_RESOURCE_DIR");
    ASSERT_NE(resources, nullptr);
    GameSettings::getFolderManager()->setLevelDir(std::string(resources) + "/levels");
    gClientGames.push_back(game.get());
    MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(false);
    game->getUIManager()->activate<MainMenuUserInterface>();
    tapKey(SDLK_h); // HOST GAME
    tapKey(SDLK_h); // START HOSTING
    ASSERT_NE(gServerGame, nullptr);

    LoopClock clock;
    ClientWindow window;
    MainLoop loop(clock, &window);
    std::set<std::string> loadedLines;
    const U32 start = TNL::getRealMilliseconds();
    while (TNL::getRealMilliseconds() - start < JoinLimitMs * 2)
    {
        TextDrawRecorder recorder;
        loop.runFrame();
        for (const DrawnText &text : recorder.drawn)
            if (text.text.rfind("Loaded level ", 0) == 0) loadedLines.insert(text.text);
        if (game->getLocalPlayerShip() && !game->getGameUserInterface()->isLevelLoading()) break;
    }
    EXPECT_GE(loadedLines.size(), 2u);
    ASSERT_NE(game->getLocalPlayerShip(), nullptr);
    EXPECT_EQ(game->getUIManager()->getCurrentScreen(), game->getGameUserInterface());
    ASSERT_NE(game->getConnectionToServerGame(), nullptr);
    EXPECT_TRUE(game->getConnectionToServerGame()->isLocalConnection());
}

} // namespace

TEST_F(PlayScreenWindow, CtrlSlashOpensTheConsoleWhereATypedLuaLineRunsAndPrints)
{
    joinAndSpawn();
    if (HasFatalFailure()) return;
    setScriptsFolder(VANTREL_TEST_SCRIPTS_DIR);
    ASSERT_TRUE(startLua());
    gConsole.setWindowFactory(makeOglConsoleWindow);
    gConsole.initialize();
    ASSERT_TRUE(gConsole.isReady());

    auto ctrlSlash = [&] {
        push(makeKey(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL));
        tapKey(SDLK_SLASH, KMOD_LCTRL);
        push(makeKey(SDL_KEYUP, SDLK_LCTRL));
        pumpEvents();
    };
    ctrlSlash();
    EXPECT_TRUE(gConsole.isVisible());
    type("print(6*7)");
    tapKey(SDLK_RETURN);
    drawFrame();

    const OglConsole *console = OglConsole::getUserConsole();
    ASSERT_NE(console, nullptr);
    auto line = [&](S32 back) {
        return std::string(console->lines + size_t((console->currentLine - back + 256) % 256) * size_t(console->columns + 1));
    };
    EXPECT_EQ(line(1), "print(6*7)");
    EXPECT_EQ(line(0), "42");
    EXPECT_FALSE(play()->getHelperManager().isHelperActive()) << "the typed T opened no chat";

    // The level panel's key still works over the console; the module key of
    // an Engineer ship (a blank typed into the console) does nothing.
    press(BINDING_MISSION, SDL_KEYDOWN);
    EXPECT_TRUE(play()->isLevelInfoShownByKey());
    press(BINDING_MISSION, SDL_KEYUP);
    EXPECT_FALSE(play()->isLevelInfoShownByKey());
    server->getClientInfos()[0]->getShip()->setLoadout(LoadoutTracker("Engineer, Shield, Phaser, Mine, Burst"), true);
    ASSERT_TRUE(pump([&] { return game->getLocalPlayerShip()->getLoadout().getModule(0) == ModuleEngineer; }));
    press(BINDING_ACTIVATEMODULE1, SDL_KEYDOWN);
    press(BINDING_ACTIVATEMODULE1, SDL_KEYUP);
    for (const ChatMessageDisplayer::Line &shown : play()->getMessageArea().getLines())
        EXPECT_NE(shown.text, NeedResourceMessage);
    EXPECT_FALSE(play()->getHelperManager().isHelperActive());

    ctrlSlash();
    for (S32 frame = 0; frame < 9; frame++)
        drawFrame();
    EXPECT_FALSE(gConsole.isVisible());
    gConsole.quit();
    gConsole.setWindowFactory(nullptr);
    shutdownLua();
}

namespace
{

// Pixels of one pure colour (the marker's green or red, the strip's darker
// ones) inside a rectangle of the window.
size_t countInBox(const Image &image, S32 left, S32 top, S32 right, S32 bottom, bool red)
{
    size_t count = 0;
    for (S32 y = std::max(top, 0); y < std::min(bottom, image.height); y++)
        for (S32 x = std::max(left, 0); x < std::min(right, image.width); x++)
        {
            const U8 *p = image.pixel(x, y);
            const U8 main = red ? p[0] : p[1], other = red ? p[1] : p[0];
            if (main > 150 && other < 60 && p[2] < 60) count++;
        }
    return count;
}

constexpr U32 SwirlEndMs = 2000;

// The box level, but a wall's face 75 units right of the spawn and the Engineer allowed.
class EngineerWindow : public PlayScreenWindow
{
  protected:
    // The help items' green text would count as marker pixels.
    void prepareSettings() override { mSettings->setShowingInGameHelp(false); }

    const char *levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Workshop\nSpecials Engineer\nTeam Blue 0 0 1\n"
               "BarrierMaker 50 100 -400 100 400\nSpawn 0 0 0\n";
    }

    // The ship an engineer with a resource item.
    void makeEngineer()
    {
        joinAndSpawn();
        if (HasFatalFailure()) return;
        Ship *serverShip = server->getClientInfos()[0]->getShip();
        ASSERT_NE(serverShip, nullptr);
        serverShip->setLoadout(LoadoutTracker("Engineer, Shield, Phaser, Mine, Burst"), true);
        mResource = new ResourceItem();
        mResource->addToGame(server.get(), server->getGameObjDatabase());
        mResource->mountToShip(serverShip);
        ASSERT_TRUE(pump([&] { return checkEngineerResources(game->getLocalPlayerShip()).empty(); }));
        play()->getLevelInfoDisplayer().close();
        play()->getMessageArea().clear();
        play()->idle(SwirlEndMs); // the ship's arrival swirl ends
    }

    // The ship aims right (+1) or left (-1).
    void aim(S32 side)
    {
        const S32 width = getDrawableWidth(), height = getDrawableHeight();
        push(makeMouseMotion(width / 2 + side * width / 4, height / 2));
        pumpEvents();
        ASSERT_TRUE(pump([&] { return std::cos(game->getLocalPlayerShip()->getActualAngle()) * F32(side) > 0.999f; }));
    }

    // Marker-coloured pixels on the aimed side of the ship, in a band around
    // the ship's row below the placing instruction, clear of the ship itself.
    size_t markerPixels(S32 side, bool red)
    {
        play()->idle(UI::SlideAnimationMs);
        glClear(GL_COLOR_BUFFER_BIT);
        drawFrame();
        const Image image = readWindow();
        const S32 middle = image.width / 2, clearance = image.width / 40;
        const S32 left = side > 0 ? middle + clearance : 0, right = side > 0 ? image.width : middle - clearance;
        return countInBox(image, left, image.height * 23 / 60, right, image.height * 42 / 60, red);
    }

    ResourceItem *mResource = nullptr;
};

TEST_F(EngineerWindow, TheMarkerIsGreenWhereTheItemCanBeBuiltAndRedWhereNot)
{
    makeEngineer();
    if (HasFatalFailure()) return;
    aim(1);
    if (HasFatalFailure()) return;
    const size_t greenBefore = markerPixels(1, false), redBefore = markerPixels(1, true);

    // A turret on the wall ahead.
    press(BINDING_ACTIVATEMODULE1, SDL_KEYDOWN);
    press(BINDING_ACTIVATEMODULE1, SDL_KEYUP);
    tapKey(SDLK_1);
    ASSERT_EQ(static_cast<EngineerHelper *>(play()->getHelperManager().getCurrentHelper())->getSelectedObject(),
              EngineerTurret);
    {
        TextDrawRecorder recorder;
        EXPECT_GT(markerPixels(1, false), greenBefore + 6);
        EXPECT_NE(recorder.find("Placing Turret."), nullptr);
    }
    EXPECT_LE(markerPixels(1, true), redBefore + 2);

    // No resource item: the same spot is red.
    mResource->dismount(DismountSilent);
    mResource->deleteObject();
    ASSERT_TRUE(pump([&] { return !game->getLocalPlayerShip()->isCarryingItem(TypeNumber::ResourceItem); }));
    EXPECT_GT(markerPixels(1, true), redBefore + 6);
    EXPECT_LE(markerPixels(1, false), greenBefore + 2);

    // In open space a turret has no spot: no marker at all.
    aim(-1);
    if (HasFatalFailure()) return;
    const size_t openGreen = markerPixels(-1, false), openRed = markerPixels(-1, true);
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(markerPixels(-1, false), openGreen);
    EXPECT_EQ(markerPixels(-1, true), openRed);
}

TEST_F(EngineerWindow, TheTeleporterRingIsGreenInOpenSpaceAndRedAgainstAWall)
{
    makeEngineer();
    if (HasFatalFailure()) return;
    for (S32 side : {-1, 1})
    {
        aim(side);
        if (HasFatalFailure()) return;
        const size_t greenBefore = markerPixels(side, false), redBefore = markerPixels(side, true);
        press(BINDING_ACTIVATEMODULE1, SDL_KEYDOWN);
        press(BINDING_ACTIVATEMODULE1, SDL_KEYUP);
        tapKey(SDLK_3);
        const bool open = side < 0;
        EXPECT_GT(markerPixels(side, !open), (open ? greenBefore : redBefore) + 40) << side;
        EXPECT_LE(markerPixels(side, open), (open ? redBefore : greenBefore) + 2) << side;
        tapKey(SDLK_ESCAPE);
        EXPECT_FALSE(play()->getHelperManager().isHelperActive());
    }
}

TEST_F(PlayScreenWindow, TheLoadoutStripShowsModulesInUseUnlessTurnedOff)
{
    joinAndSpawn();
    if (HasFatalFailure()) return;
    play()->getLevelInfoDisplayer().close();
    auto strip = [&](bool red)
    {
        play()->getMessageArea().clear();
        play()->idle(UI::SlideAnimationMs + LoadoutIndicatorTransitionMs);
        glClear(GL_COLOR_BUFFER_BIT);
        drawFrame();
        const Image image = readWindow();
        return countInBox(image, 0, 0, image.width / 2, image.height / 15, red);
    };
    // Phaser (active) red, the other labels green.
    const size_t green = strip(false), red = strip(true);
    EXPECT_GT(green, 100u);
    EXPECT_GT(red, 20u);

    // Turbo held: its label turns red, and back.
    press(BINDING_ACTIVATEMODULE1, SDL_KEYDOWN);
    EXPECT_TRUE(play()->getLoadoutIndicator().getLoadout().isModulePrimaryActive(ModuleTurbo));
    EXPECT_GT(strip(true), red + 20);
    EXPECT_LT(strip(false), green);
    press(BINDING_ACTIVATEMODULE1, SDL_KEYUP);
    EXPECT_FALSE(play()->getLoadoutIndicator().getLoadout().isModulePrimaryActive(ModuleTurbo));
    EXPECT_EQ(strip(true), red);
}

} // namespace
