// The play screen's pictures against golden images, joined to a real
// dedicated server process: the normal view of a fixture level with the
// ship at its spawn, the respawn box, and the lost-connection box while the
// server is stopped (SIGSTOP), gone again once it runs on (SIGCONT).
//
// The star field is random, so the stars of two runs differ: every lone
// lit pixel (a star, or what shows of one through a box) is blacked out
// before the comparison, and the golden images hold no stars. The level's
// time is unlimited, so that the time box shows no running clock.
//
// Bounds: the server start 20 s, the join and each awaited change 20 s.
#include "ClientWindowFixture.h"

#include "client/GameUserInterface.h"
#include "client/MainMenuUserInterface.h"
#include "client/ui/SlideOutWidget.h"
#include "support/GoldenImage.h"
#include "support/TextDrawRecorder.h"
#include "tests/game/support/TestClient.h"
#include "tests/game/support/VantrelProcess.h"

#include <GL/gl.h>

#include <csignal>
#include <filesystem>
#include <fstream>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr U32 EventLimitMs = 20000;
constexpr int ServerStartLimitMs = 20000;
// Beyond the 2000 ms of silence after which contact counts as lost.
constexpr U32 SilenceMs = 2600;
// Longer than the loading bar's fade and a teleport swirl.
constexpr U32 SettleMs = 1500;

// Walls on two sides of the spawn, a loadout zone and a repair item in
// view; no time limit.
const char *const Level = "LevelFormat 2\nGameType 0 8\nLevelName Gallery\nTeam Red 1 0 0\n"
                          "BarrierMaker 40 300 -250 300 250\n"
                          "BarrierMaker 40 -400 -250 -200 -250\n"
                          "LoadoutZone 0 -350 100 -250 100 -250 200 -350 200\n"
                          "RepairItem -150 150 20\n"
                          "Spawn 0 0 0\n";

bool isLit(const U8 *p)
{
    return p[0] > 24 || p[1] > 24 || p[2] > 24;
}

// The image with every lit pixel whose eight neighbours are all dark made black.
Image withoutLonePoints(const Image &image)
{
    Image result = image;
    for (S32 y = 1; y + 1 < image.height; y++)
        for (S32 x = 1; x + 1 < image.width; x++)
        {
            if (!isLit(image.pixel(x, y))) continue;
            bool alone = true;
            for (S32 dy = -1; dy <= 1 && alone; dy++)
                for (S32 dx = -1; dx <= 1 && alone; dx++)
                    if ((dx || dy) && isLit(image.pixel(x + dx, y + dy))) alone = false;
            if (!alone) continue;
            U8 *p = &result.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 0;
        }
    return result;
}

// The bottom-left quarter of the bottom tenth black: what the energy gauge
// shows of a ship that has just died depends on timing.
Image withoutEnergyGauge(Image image)
{
    for (S32 y = image.height * 9 / 10; y < image.height; y++)
        for (S32 x = 0; x < image.width / 4; x++)
        {
            U8 *p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 0;
        }
    return image;
}

class PlayScreenGolden : public ClientWindowFixture
{
  protected:
    // The help items run on the real clock here: what they show would
    // differ from run to run.
    void prepareSettings() override { mSettings->setShowingInGameHelp(false); }

    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        const std::string root = scratchDir() + "/server";
        std::filesystem::create_directories(root + "/levels");
        std::ofstream(root + "/levels/gallery.level") << Level;
        mAddress = "IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort());
        server = std::make_unique<VantrelProcess>(
            std::vector<std::string>{"-dedicated", "-leveldir", root + "/levels", "-hostaddr", mAddress}, root,
            root + "/output.txt");
        ASSERT_TRUE(VantrelProcess::waitForText(root + "/Vantrel/vantrel_server.log", "Done. [", ServerStartLimitMs))
            << server->output();
    }

    void TearDown() override
    {
        if (server) server->signal(SIGCONT);
        if (game) game->closeConnectionToGameServer();
        game.reset();
        if (server)
        {
            server->signal(SIGTERM);
            EXPECT_EQ(server->wait(), 0);
        }
        ClientWindowFixture::TearDown();
    }

    bool pump(const std::function<bool()> &done, U32 limitMs = EventLimitMs)
    {
        return pumpGames({game.get()}, limitMs, done);
    }

    GameUserInterface *play() { return game->getGameUserInterface(); }

    // The random sparks of an explosion would not match from run to run.
    Image frame()
    {
        play()->clearSparks();
        glClear(GL_COLOR_BUFFER_BIT);
        drawFrame();
        return withoutLonePoints(readWindow());
    }

    std::string mAddress;
    std::unique_ptr<VantrelProcess> server;
};

TEST_F(PlayScreenGolden, NormalViewRespawnBoxAndLostConnectionBox)
{
    game->getUIManager()->activate<MainMenuUserInterface>();
    game->joinRemoteGame(TNL::Address(mAddress.c_str()), false);
    ASSERT_TRUE(pump([&] { return game->getLocalPlayerShip() != nullptr && !play()->isLevelLoading(); }));
    // The loading bar and the ship's arrival swirl fade first; the camera is
    // the ship at the spawn.
    pump([] { return false; }, SettleMs);
    play()->getMessageArea().clear();
    play()->getLevelInfoDisplayer().close();
    play()->idle(UI::SlideAnimationMs);
    EXPECT_TRUE(matchesGolden(frame(), VANTREL_GOLDEN_DIR, "play_normal_view"));

    game->requestSpawnDelayed(false);
    ASSERT_TRUE(pump([&] { return game->getLocalClientInfo()->isSpawnDelayed(); }));
    pump([] { return false; }, SettleMs);
    play()->getMessageArea().clear();
    EXPECT_TRUE(matchesGolden(withoutEnergyGauge(frame()), VANTREL_GOLDEN_DIR, "play_respawn_box"));
    tapKey(SDLK_SPACE);
    ASSERT_TRUE(pump([&] { return !game->getLocalClientInfo()->isSpawnDelayed() && game->getLocalPlayerShip(); }));

    // A silent server: the box shows after 2000 ms and goes when packets return.
    server->signal(SIGSTOP);
    pump([] { return false; }, SilenceMs);
    GameConnection *connection = game->getConnectionToServerGame();
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->lostContact());
    play()->getMessageArea().clear();
    {
        TextDrawRecorder recorder;
        const Image lost = frame();
        EXPECT_NE(recorder.find("SERVER CONNECTION PROBLEMS"), nullptr);
        EXPECT_TRUE(matchesGolden(lost, VANTREL_GOLDEN_DIR, "play_lost_connection"));
    }
    server->signal(SIGCONT);
    EXPECT_TRUE(pump([&] { return !connection->lostContact(); }));
    TextDrawRecorder recorder;
    drawFrame();
    EXPECT_EQ(recorder.find("SERVER CONNECTION PROBLEMS"), nullptr);
}

} // namespace
