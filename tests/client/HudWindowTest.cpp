// The play screen's heads-up display in a real window under Xvfb, on a level
// hosted by a server game of this process with headless test clients as
// further players: the scoreboard while its key is held, the frame-rate
// panel, the time-left box and the level-information panel, read back
// through the strings they draw.
//
// Bounds: each join and each awaited change at most 20 s.
#include "ClientWindowFixture.h"

#include "client/GameMenuUserInterface.h"
#include "client/GameUserInterface.h"
#include "client/HudPanels.h"
#include "client/MainMenuUserInterface.h"
#include "config/FolderManager.h"
#include "core/Colors.h"
#include "game/gametypes/GameType.h"
#include "media/VideoSystem.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "support/TextDrawRecorder.h"
#include "tests/game/support/TestClient.h"
#include "tests/media/support/TestWindow.h"

#include <fstream>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr U32 JoinLimitMs = 20000;
const char *const TwoTeams = "LevelFormat 2\nGameType 10 8\nLevelName Duel\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                             "Spawn 0 0 0\nSpawn 1 0 0\n";
const char *const ThreeTeams = "LevelFormat 2\nGameType 10 8\nLevelName Trio\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                               "Team Green 0 1 0\nSpawn 0 0 0\nSpawn 1 0 0\nSpawn 2 0 0\n";
const char *const NoTeams = "LevelFormat 2\nGameType 10 8\nLevelName Solo\nLevelDescription Alone\n"
                            "LevelCredits Me\nTeam Blue 0 0 1\nSpawn 0 0 0\n";

class HudWindow : public ClientWindowFixture
{
  protected:
    void prepareSettings() override { mSettings->setLoginCredentials("Host", "", false); }

    void TearDown() override
    {
        if (game) game->closeConnectionToGameServer();
        clients.clear();
        game.reset();
        server.reset();
        ClientWindowFixture::TearDown();
    }

    // The host and guests more players on the level, everyone synced.
    void hostAndJoin(const char *level, S32 guests)
    {
        std::ofstream(scratchDir() + "/hud.level") << level;
        std::shared_ptr<GameSettings> shared(mSettings.get(), [](GameSettings *) {});
        GameSettings::getFolderManager()->setLevelDir(scratchDir());
        auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{"hud.level"}, scratchDir());
        server = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), shared, source, false, false);
        server->setHostingPhase(LoadingLevels);
        while (server->getHostingPhase() == LoadingLevels)
            server->loadNextLevelInfo();
        ASSERT_TRUE(server->startHosting());

        game->getUIManager()->activate<MainMenuUserInterface>();
        game->joinLocalGame(server->getNetInterface());
        for (S32 i = 0; i < guests; i++)
        {
            clients.push_back(std::make_unique<TestClient>("Guest" + std::to_string(i), shared));
            clients.back()->connect(server->getNetInterface()->getLocalAddress());
        }
        ASSERT_TRUE(pump([&] {
            for (const auto &client : clients)
                if (client->countLines("s2cSyncMessagesComplete") == 0) return false;
            return game->getClientCount() == guests + 1 && game->getLocalRemoteClientInfo() &&
                   !play()->isLevelLoading() && game->getGameType();
        }));
    }

    bool pump(const std::function<bool()> &done, U32 limitMs = JoinLimitMs)
    {
        std::vector<Game *> games = {server.get(), game.get()};
        for (const auto &client : clients)
            games.push_back(client.get());
        return pumpGames(games, limitMs, done);
    }

    void press(S32 binding, Uint32 type)
    {
        const InputCode code = UserInterface::getInputCode(mSettings.get(), binding);
        push(makeKey(type, InputCodeManager::toSdlKey(code)));
        pumpEvents();
    }

    // The strings one frame draws.
    std::vector<DrawnText> drawRecorded()
    {
        TextDrawRecorder recorder;
        drawFrame();
        return recorder.drawn;
    }

    static std::vector<const DrawnText *> all(const std::vector<DrawnText> &drawn, const std::string &text)
    {
        std::vector<const DrawnText *> found;
        for (const DrawnText &item : drawn)
            if (item.text == text) found.push_back(&item);
        return found;
    }

    static const DrawnText *first(const std::vector<DrawnText> &drawn, const std::string &text)
    {
        const auto found = all(drawn, text);
        return found.empty() ? nullptr : found.front();
    }

    GameUserInterface *play() { return game->getGameUserInterface(); }

    std::unique_ptr<ServerGame> server;
    std::vector<std::unique_ptr<TestClient>> clients;
};

TEST_F(HudWindow, TheScoreboardShowsTwoTeamsTheRampagingAdminAndTheLegend)
{
    hostAndJoin(TwoTeams, 3);
    if (HasFatalFailure()) return;
    // The host is the owner; five kills in a row make a rampage.
    for (S32 i = 0; i < RampageKillStreak; i++)
        game->getLocalRemoteClientInfo()->incrementKillStreak();

    EXPECT_EQ(first(drawRecorded(), "Threat Level"), nullptr);
    press(BINDING_SHOWSCOREBOARD, SDL_KEYDOWN);
    EXPECT_TRUE(play()->isShowingScoreboard());
    const std::vector<DrawnText> drawn = drawRecorded();

    const DrawnText *blue = first(drawn, "Blue"), *red = first(drawn, "Red");
    ASSERT_NE(blue, nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_FLOAT_EQ(blue->y, red->y); // one row, two sections
    EXPECT_LT(blue->x, red->x);
    EXPECT_EQ(all(drawn, "Threat Level").size(), 2u);
    EXPECT_EQ(first(drawn, "Score"), nullptr); // teams show no score column

    const DrawnText *admin = first(drawn, "@");
    ASSERT_NE(admin, nullptr);
    EXPECT_FLOAT_EQ(admin->color.r, 0.8f);
    EXPECT_FLOAT_EQ(admin->color.g, 0);
    EXPECT_EQ(all(drawn, "@").size(), 1u);
    EXPECT_NE(first(drawn, "4 Humans"), nullptr);
    for (S32 i = 0; i < 3; i++)
        EXPECT_NE(first(drawn, "Guest" + std::to_string(i)), nullptr) << i;

    press(BINDING_SHOWSCOREBOARD, SDL_KEYUP);
    EXPECT_FALSE(play()->isShowingScoreboard());
    EXPECT_EQ(first(drawRecorded(), "Threat Level"), nullptr);
}

TEST_F(HudWindow, ThreeTeamsLayTwoSectionsThenOne)
{
    hostAndJoin(ThreeTeams, 2);
    if (HasFatalFailure()) return;
    press(BINDING_SHOWSCOREBOARD, SDL_KEYDOWN);
    const std::vector<DrawnText> drawn = drawRecorded();
    const DrawnText *blue = first(drawn, "Blue"), *red = first(drawn, "Red"), *green = first(drawn, "Green");
    ASSERT_TRUE(blue && red && green);
    EXPECT_FLOAT_EQ(blue->y, red->y);
    EXPECT_GT(green->y, blue->y);
    EXPECT_FLOAT_EQ(green->x, blue->x);
    // Names never taller than the 30-unit line allows.
    const DrawnText *host = first(drawn, game->getLocalRemoteClientInfo()->getName().getString());
    ASSERT_NE(host, nullptr);
    EXPECT_LE(host->size, 22);
    EXPECT_NE(first(drawn, "3 Humans"), nullptr);
    press(BINDING_SHOWSCOREBOARD, SDL_KEYUP);
}

TEST_F(HudWindow, AGameWithoutTeamsShowsOneSectionWithScoresAndTheLeaders)
{
    hostAndJoin(NoTeams, 1);
    if (HasFatalFailure()) return;
    // The leaders beside the time box: nobody has scored, so both lines.
    auto leaderLine = [](const std::vector<DrawnText> &drawn, const std::string &name) {
        for (const DrawnText &text : drawn)
            if (text.text == name && text.size == 12) return true;
        return false;
    };
    std::vector<DrawnText> drawn = drawRecorded();
    EXPECT_TRUE(leaderLine(drawn, "Host"));
    EXPECT_TRUE(leaderLine(drawn, "Guest0"));

    press(BINDING_SHOWSCOREBOARD, SDL_KEYDOWN);
    EXPECT_TRUE(pump([&] { return server->getClientInfo(0)->getConnection()->getWantsScoreboardUpdates(); }));
    drawn = drawRecorded();
    EXPECT_EQ(all(drawn, "Threat Level").size(), 1u);
    EXPECT_EQ(all(drawn, "Score").size(), 1u);
    EXPECT_EQ(first(drawn, "Blue"), nullptr); // no team box
    EXPECT_FALSE(leaderLine(drawn, "Guest0")); // the scoreboard shows instead
    press(BINDING_SHOWSCOREBOARD, SDL_KEYUP);
    EXPECT_TRUE(pump([&] { return !server->getClientInfo(0)->getConnection()->getWantsScoreboardUpdates(); }));
}

TEST_F(HudWindow, AScoreboardHeldThroughALevelChangeAsksTheNewLevelForUpdates)
{
    hostAndJoin(NoTeams, 0);
    if (HasFatalFailure()) return;
    GameConnection *connection = server->getClientInfo(0)->getConnection();
    press(BINDING_SHOWSCOREBOARD, SDL_KEYDOWN);
    ASSERT_TRUE(pump([&] { return connection->getWantsScoreboardUpdates(); }));

    // The new level forgets the request; the host's own record, arriving
    // while the key is still held, asks again.
    server->switchLevel(ReplayLevel);
    EXPECT_FALSE(connection->getWantsScoreboardUpdates());
    EXPECT_TRUE(pump([&] { return connection->getWantsScoreboardUpdates(); }));
    EXPECT_TRUE(play()->isShowingScoreboard());
    press(BINDING_SHOWSCOREBOARD, SDL_KEYUP);
}

TEST_F(HudWindow, TheFpsKeySlidesThePanelInWithItsFirstFigures)
{
    hostAndJoin(NoTeams, 0);
    if (HasFatalFailure()) return;
    EXPECT_EQ(first(drawRecorded(), "20 fps"), nullptr);
    press(BINDING_FPS, SDL_KEYDOWN);
    press(BINDING_FPS, SDL_KEYUP);
    play()->idle(10);
    const S32 width = VideoSystem::getScreenInfo().getGameCanvasWidth();
    std::vector<DrawnText> drawn = drawRecorded();
    const DrawnText *fps = first(drawn, "20 fps");
    ASSERT_NE(fps, nullptr);
    EXPECT_GT(fps->x, width); // still beyond the right edge
    EXPECT_NE(first(drawn, "100 ms"), nullptr);

    play()->idle(UI::SlideAnimationMs);
    drawn = drawRecorded();
    fps = first(drawn, "20 fps");
    ASSERT_NE(fps, nullptr);
    EXPECT_LT(fps->x, width - 10);
    EXPECT_GT(fps->x, width - 200);
    EXPECT_NE(first(drawn, "0 vts"), nullptr);
}

TEST_F(HudWindow, TheTimeBoxKeepsItsWidthAndShowsUnlimitedLevels)
{
    hostAndJoin(NoTeams, 0);
    if (HasFatalFailure()) return;
    auto *gameType = game->getGameType<GameType>();
    auto timeX = [&](U32 ms) {
        gameType->setTimeRemaining(ms, false);
        const std::vector<DrawnText> drawn = drawRecorded();
        const DrawnText *time = first(drawn, timeLeftText(false, ms));
        return time ? time->x : -1.0f;
    };
    const F32 at959 = timeX(599000);
    ASSERT_GT(at959, 0);
    EXPECT_FLOAT_EQ(timeX(600000), at959);
    EXPECT_FLOAT_EQ(timeX(540000), at959);
    EXPECT_EQ(timeLeftLayoutWidth(false, 599000), timeLeftLayoutWidth(false, 600000));
    const HudSize timed = play()->getTimeLeftSize();
    EXPECT_GT(timed.width, 0);
    EXPECT_GT(timed.height, 0);

    gameType->setTimeRemaining(0, true);
    std::vector<DrawnText> drawn = drawRecorded();
    EXPECT_NE(first(drawn, "Unlim."), nullptr);
    EXPECT_NE(first(drawn, gameType->getShortName()), nullptr);
    EXPECT_NE(first(drawn, "8"), nullptr); // the score to win
}

// Pixels of one pure colour channel in the lower right of the frame, where
// the team scores stand above the time box.
S32 countTeamColouredBottomRight(const Image &image, S32 channel)
{
    S32 count = 0;
    for (S32 y = image.height * 11 / 20; y < image.height * 19 / 20; y++)
        for (S32 x = image.width * 3 / 5; x < image.width; x++)
        {
            const U8 *p = image.pixel(x, y);
            bool only = p[channel] > 150;
            for (S32 c = 0; c < 3; c++)
                if (c != channel && p[c] > 80) only = false;
            if (only) count++;
        }
    return count;
}

TEST_F(HudWindow, EveryTeamScoreHasItsMarkerInTheTeamColourAndNoStarWithoutAFlag)
{
    hostAndJoin(TwoTeams, 1);
    if (HasFatalFailure()) return;
    const std::vector<DrawnText> drawn = drawRecorded();
    EXPECT_EQ(first(drawn, "*"), nullptr);

    game->getUIManager()->renderCurrentScreen();
    const Image frame = readBackBuffer(getDrawableWidth(), getDrawableHeight());
    presentFrame();
    EXPECT_GT(countTeamColouredBottomRight(frame, 0), 20) << "the red team's marker";
    EXPECT_GT(countTeamColouredBottomRight(frame, 2), 20) << "the blue team's marker";
}

TEST_F(HudWindow, TheLevelPanelShowsItsTextsAndTheRatings)
{
    hostAndJoin(NoTeams, 0);
    if (HasFatalFailure()) return;
    play()->idle(UI::SlideAnimationMs);
    std::vector<DrawnText> drawn = drawRecorded();
    EXPECT_NE(first(drawn, "Solo"), nullptr);
    EXPECT_NE(first(drawn, "Alone"), nullptr);
    EXPECT_NE(first(drawn, "Designed By:"), nullptr);
    EXPECT_NE(first(drawn, "Me"), nullptr);
    EXPECT_NE(first(drawn, "Score to Win:"), nullptr);
    EXPECT_EQ(first(drawn, "Your rating"), nullptr); // not in the level database

    game->setLevelDatabaseId(12);
    drawn = drawRecorded();
    EXPECT_NE(first(drawn, "? / ?"), nullptr);
    EXPECT_NE(first(drawn, "Your rating"), nullptr);
    game->setPlayerLevelRating(1);
    game->setTotalLevelRating(UnratedLevel);
    EXPECT_NE(first(drawRecorded(), "+1 / Unrated"), nullptr);

    // The panel closes when its 6000 ms have run.
    play()->idle(LevelInfoDisplayMs);
    play()->idle(UI::SlideAnimationMs);
    EXPECT_EQ(first(drawRecorded(), "Score to Win:"), nullptr);
}

// The right part slides in from the right edge in its frame: four fifths of
// the way in (half-way it is still beyond the canvas edge) it is framed as
// when it is out.
TEST_F(HudWindow, TheLevelPanelsRightPartKeepsItsFrameWhileItSlides)
{
    hostAndJoin(NoTeams, 0);
    if (HasFatalFailure()) return;
    LevelInfoDisplayer &panel = play()->getLevelInfoDisplayer();
    panel.close();
    play()->idle(UI::SlideAnimationMs);
    panel.open(0);
    const auto blueBorder = [this] {
        fillCanvas(Color(0.0f, 0.0f, 0.0f));
        drawFrame();
        const Image image = readWindow();
        S32 count = 0;
        for (S32 y = 270; y < 390; y++) // the part's rows, right of the ship
            for (S32 x = image.width * 3 / 4; x < image.width; x++)
            {
                const U8 *p = image.pixel(x, y);
                count += p[2] > 200 && p[0] < 60 && p[1] < 60;
            }
        return count;
    };
    play()->idle(UI::SlideAnimationMs * 4 / 5);
    ASSERT_TRUE(panel.isAnimating());
    EXPECT_GT(blueBorder(), 40);
    play()->idle(UI::SlideAnimationMs);
    ASSERT_FALSE(panel.isAnimating());
    EXPECT_GT(blueBorder(), 40);
}

// At a level start the panel is out: the messages move below it rather than
// lie under it, and a menu opened over the game hides it, so that the menu's
// title is not drawn over the level's.
TEST_F(HudWindow, TheLevelPanelPushesTheMessagesDownAndHidesUnderAMenu)
{
    hostAndJoin(NoTeams, 0);
    if (HasFatalFailure()) return;
    play()->idle(UI::SlideAnimationMs);
    play()->getMessageArea().clear();
    play()->displayMessage(Colors::magenta, "A magenta message");
    constexpr S32 PanelBottom = 70 + 28 + 28; // with a description and credits

    // Magenta left of the panel's frame, in the rows of the panel and below it.
    const auto magentaRows = [this](S32 top, S32 bottom)
    {
        fillCanvas(Color(0.0f, 0.0f, 0.0f));
        drawFrame();
        const Image image = readWindow();
        S32 count = 0;
        for (S32 y = top; y < bottom; y++)
            for (S32 x = 0; x < 30; x++)
            {
                const U8 *p = image.pixel(x, y);
                count += p[0] > 200 && p[1] < 60 && p[2] > 200;
            }
        return count;
    };
    EXPECT_EQ(magentaRows(35, PanelBottom), 0); // above, the loadout strip
    EXPECT_GT(magentaRows(PanelBottom, PanelBottom + 40), 0);
    EXPECT_NE(first(drawRecorded(), "Solo"), nullptr);

    game->getUIManager()->activate<GameMenuUserInterface>();
    const std::vector<DrawnText> drawn = drawRecorded();
    EXPECT_NE(first(drawn, "GAME MENU:"), nullptr);
    EXPECT_EQ(first(drawn, "Solo"), nullptr);
    EXPECT_EQ(first(drawn, "Score to Win:"), nullptr);
}

} // namespace
