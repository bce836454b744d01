// The play screen in a real window under Xvfb, on a level hosted by a server
// game of this process: held keys become the ship's move, the normal view
// draws the stars and the walls around the ship, two quick presses of a
// module key start its second use, and Esc opens the game menu, whose QUIT
// GAME returns to the main menu.
//
// Bounds: the join, the ship's arrival and each awaited change at most 10 s.
#include "ClientWindowFixture.h"

#include "client/GameMenuUserInterface.h"
#include "client/GameUserInterface.h"
#include "client/MainMenuUserInterface.h"
#include "support/TextDrawRecorder.h"
#include "config/FolderManager.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tests/game/support/TestClient.h"

#include <algorithm>
#include <fstream>
#include <utility>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr U32 JoinLimitMs = 10000;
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
        std::ofstream(scratchDir() + "/box.level") << Level;
        std::shared_ptr<GameSettings> shared(mSettings.get(), [](GameSettings *) {});
        GameSettings::getFolderManager()->setLevelDir(scratchDir());
        auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{"box.level"}, scratchDir());
        server = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), shared, source, false, false);
        server->setHostingPhase(LoadingLevels);
        while (server->getHostingPhase() == LoadingLevels)
            server->loadNextLevelInfo();
        ASSERT_TRUE(server->startHosting());
    }

    void TearDown() override
    {
        if (game) game->closeConnectionToGameServer();
        game.reset();
        server.reset();
        ClientWindowFixture::TearDown();
    }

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

// Rows (top and bottom) holding the wall's dark blue fill, right of the
// energy gauge.
std::pair<S32, S32> wallRows(const Image &image)
{
    S32 top = image.height, bottom = -1;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = image.width / 3; x < image.width; x++)
        {
            const U8 *p = image.pixel(x, y);
            if (p[2] > 30 && p[0] < 20 && p[1] < 20)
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
    // 800 of the 1200 units the normal view shows.
    EXPECT_NEAR(normalBottom - normalTop, height * 2 / 3, height / 20);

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
            if (p[2] > 30 && p[0] < 20 && p[1] < 20) (x > centreX ? blueRight : blueLeft)++;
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

} // namespace
