// The client's frame: a client game's idle step, its play screen drawn and
// the buffers swapped, full screen at 1280 by 720 under llvmpipe (the
// program restarts itself under an Xvfb of its own). The game is a server
// of this process with 64 players: the client game and 63 headless test
// clients over 127.0.0.1 that fly in circles firing all the time, so that
// ships, shots and their sparks fill the screen. The arena is smaller than
// the view, and a wall between the teams keeps the shots off the other
// team's ships, so that every ship stays in view: the timing starts once
// all 64 are, and each figure reports how many were. Measured in the normal
// view and on the commander map, beside an empty frame (clear and swap
// only) of the same size as the floor. The server's and the test clients'
// steps between frames are left out of the timing. Each figure is the
// median of the repetitions, which run interleaved; the ratios are of
// those medians, and each frame's share of a 16.7 ms (60 Hz) frame is given.
#include "ClientScene.h"
#include "MedianTable.h"
#include "WindowBench.h"

#include "client/ClientGame.h"
#include "client/ClientRoad.h"
#include "client/GameUserInterface.h"
#include "client/MainMenuUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "game/MainLoop.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "media/VideoSystem.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"

#include "TestClient.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 Repetitions = 9;
constexpr S32 PlayerCount = 64;
constexpr U32 FrameMs = 16;
constexpr F64 FrameBudgetMs = 1000.0 / 60;
constexpr U32 ConnectLimitMs = 30000;
constexpr U32 WarmUpMs = 2000;
constexpr U32 StillMenuMs = 1000;
const char *const Screen = "--screen=1280x720x24";

// A walled arena of 700 by 560 inside, within the 1500 by 1200 view from any
// place in it, halved by a wall between the teams' spawns.
const char *const Level = "LevelFormat 2\nGameType 10 8\nLevelName Melee\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                          "BarrierMaker 40 -370 -300 370 -300 370 300 -370 300 -370 -300\n"
                          "BarrierMaker 20 0 -300 0 300\n"
                          "Spawn 0 -175 0\nSpawn 0 -175 140\nSpawn 0 -175 -140\n"
                          "Spawn 1 175 0\nSpawn 1 175 140\nSpawn 1 175 -140\n";

// Each client's own circle, firing all the while.
Move circlingAndFiring(U32 index)
{
    const F32 angle = F32(index) * 0.04f;
    Move move(std::cos(angle), std::sin(angle), angle * 1.5f);
    move.fire = true;
    return move;
}

struct Scene : ClientScene
{
    std::unique_ptr<ServerGame> server;
    std::unique_ptr<ClientGame> game;
    std::vector<std::unique_ptr<TestClient>> clients;
    ClientWindow window;

    ~Scene()
    {
        clients.clear();
        if (game) game->closeConnectionToGameServer();
        game.reset();
        server.reset();
    }

    bool openWindow()
    {
        const auto writeLevel = [](const std::string &dir) { std::ofstream(dir + "/melee.level") << Level; };
        if (!openVideo({"-maxplayers", std::to_string(PlayerCount)}, writeLevel)) return false;
        settings->getIniSettings().settings.setVal<DisplayMode>("WindowMode", DISPLAY_MODE_FULL_SCREEN_STRETCHED);
        VideoSystem::applyDisplayMode(settings.get(), false, false);
        return true;
    }

    bool startGame()
    {
        auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{"melee.level"}, folder);
        server = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), settings, source, false, false);
        server->setHostingPhase(LoadingLevels);
        while (server->getHostingPhase() == LoadingLevels)
            server->loadNextLevelInfo();
        if (!server->startHosting()) return false;

        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
        game->getUIManager()->activate<MainMenuUserInterface>();
        game->joinLocalGame(server->getNetInterface());
        for (S32 i = 1; i < PlayerCount; i++)
        {
            clients.push_back(std::make_unique<TestClient>("Pilot" + std::to_string(i), settings));
            clients.back()->connect(server->getNetInterface()->getLocalAddress());
            clients.back()->moveScript = circlingAndFiring;
        }
        return pump(ConnectLimitMs, [&] {
            return server->getPlayerCount() == PlayerCount && game->getLocalPlayerShip() &&
                   !game->getGameUserInterface()->isLevelLoading();
        });
    }

    bool pump(U32 limitMs, const std::function<bool()> &done)
    {
        std::vector<Game *> games = {server.get(), game.get()};
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        return pumpGames(games, limitMs, done);
    }

    // Ships of the client game inside the normal view round its own.
    S32 shipsInView() const
    {
        const Ship *ship = game->getLocalPlayerShip();
        if (!ship) return 0;
        const VisArea area = game->getScopeRange(ship->hasModule(ModuleSensor));
        const Point centre = ship->getRenderPos();
        Vector<DatabaseObject *> found;
        game->getGameObjDatabase()->findObjects(isShipType, found,
                                                Rect(centre.x - area.halfWidth, centre.y - area.halfHeight,
                                                     centre.x + area.halfWidth, centre.y + area.halfHeight));
        return found.size();
    }

    // Everything but the client game, one frame on.
    void stepOthers()
    {
        server->idle(FrameMs);
        for (const std::unique_ptr<TestClient> &client : clients)
            client->idle(FrameMs);
    }

    void clientFrame()
    {
        game->idle(FrameMs);
        window.beginFrame();
        game->renderCurrentScreen();
        window.endFrame();
        glFinish();
    }

    void emptyFrame()
    {
        window.beginFrame();
        window.endFrame();
        glFinish();
    }
};

Scene *gScene = nullptr;

// Every thread's, the renderer's included.
F64 processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return F64(now.tv_sec) * 1e3 + F64(now.tv_nsec) * 1e-6;
}

enum class View
{
    Empty,
    Normal,
    CommanderMap,
};

void frames(benchmark::State &state, View view)
{
    GameUserInterface *play = gScene->game->getGameUserInterface();
    if (play->isShowingCommanderMap() != (view == View::CommanderMap))
    {
        play->toggleCommanderMap();
        play->idle(CommanderMapZoomMs);
    }
    S64 shipsSeen = 0;
    F64 cpuMs = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        gScene->stepOthers();
        shipsSeen += gScene->shipsInView();
        const F64 cpuBefore = processCpuMs();
        state.ResumeTiming();
        if (view == View::Empty)
            gScene->emptyFrame();
        else
            gScene->clientFrame();
        state.PauseTiming();
        cpuMs += processCpuMs() - cpuBefore;
        state.ResumeTiming();
    }
    state.counters["ships_in_view"] = F64(shipsSeen) / F64(state.iterations());
    state.counters["process_cpu_ms"] = cpuMs / F64(state.iterations());
}

// The program's own loop, pacing and sleeps included, on a main menu that
// nothing changes: each iteration is StillMenuMs of wall time, and the
// figure is the process's CPU time over that (every thread's) as a share of
// one core.
void stillMenu(benchmark::State &state)
{
    static std::unique_ptr<ClientGame> menu;
    if (!menu)
    {
        menu = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), gScene->settings, new UIManager());
        menu->getUIManager()->activate<MainMenuUserInterface>();
    }
    gClientGames.push_back(menu.get());
    LoopClock clock;
    MainLoop loop(clock, &gScene->window);
    F64 share = 0;
    for (auto _ : state)
    {
        const U32 start = clock.getRealMilliseconds();
        const F64 cpuBefore = processCpuMs();
        while (clock.getRealMilliseconds() - start < StillMenuMs)
            loop.runFrame();
        share += (processCpuMs() - cpuBefore) / F64(clock.getRealMilliseconds() - start);
    }
    gClientGames.clear();
    state.counters["cpu_share"] = share / F64(state.iterations());
}

std::string figure(const char *name)
{
    return std::string(name) + " real_time";
}

void printShare(const MedianTable &table, const char *name)
{
    const F64 ms = table.median(figure(name));
    std::printf("  %-14s %.3f ms a frame, %.1f%% of a 16.7 ms frame\n", name, ms, 100 * ms / FrameBudgetMs);
}

} // namespace

int main(int argc, char **argv)
{
    restartUnderXvfb(argv, Screen);
    initializeInterleaved(argc, argv);
    QuietStdoutLog quiet;
    Scene scene;
    if (!scene.openWindow())
    {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    if (!scene.startGame())
    {
        std::fprintf(stderr, "the %d players did not all join\n", PlayerCount);
        return 1;
    }
    gScene = &scene;
    scene.pump(WarmUpMs, [] { return false; });
    if (!scene.pump(ConnectLimitMs, [&] { return scene.shipsInView() == PlayerCount; }))
    {
        std::fprintf(stderr, "only %d of the %d ships came into view\n", scene.shipsInView(), PlayerCount);
        return 1;
    }
    Vector<DatabaseObject *> ships, shots;
    scene.game->getGameObjDatabase()->findObjects(isShipType, ships);
    scene.game->getGameObjDatabase()->findObjects(isProjectileType, shots);
    std::printf("The client game holds %d ships and %d shots.\n", ships.size(), shots.size());

    const struct
    {
        const char *name;
        View view;
    } figures[] = {{"NormalView", View::Normal}, {"CommanderMap", View::CommanderMap}, {"EmptyFrame", View::Empty}};
    for (const auto &entry : figures)
        benchmark::RegisterBenchmark(entry.name, [view = entry.view](benchmark::State &state) { frames(state, view); })
            ->Repetitions(Repetitions)
            ->UseRealTime() // llvmpipe draws on threads of its own
            ->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("StillMenu", stillMenu)
        ->Repetitions(Repetitions)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

    return runBenchmarks([](const MedianTable &table) {
        std::printf("\nMedians of %d repetitions, %d players, %dx%d:\n", Repetitions, PlayerCount,
                    VideoSystem::getScreenInfo().getWindowWidth(), VideoSystem::getScreenInfo().getWindowHeight());
        table.printAgainst(figure("NormalView"), figure("EmptyFrame"), "ms");
        table.printAgainst(figure("CommanderMap"), figure("EmptyFrame"), "ms");
        table.printAgainst(figure("CommanderMap"), figure("NormalView"), "ms");
        for (const char *name : {"NormalView", "CommanderMap", "EmptyFrame"})
            printShare(table, name);
        for (const char *name : {"NormalView", "CommanderMap"})
            std::printf("  %-14s %.1f ships in view (median of the repetitions' means)\n", name,
                        table.median(std::string(name) + " ships_in_view"));
        std::printf("  StillMenu      %.1f%% of one core in the program's loop at its frame cap\n",
                    100 * table.median("StillMenu cpu_share"));
    });
}
