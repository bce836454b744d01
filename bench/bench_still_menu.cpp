// A still main menu in the program's own loop at its frame cap (MaxFPS 100),
// under an Xvfb of its own with Mesa's software renderer: the process's CPU
// time (every thread's) over the wall time, as a share of one core, split
// into the main thread and the renderer's threads, and the frames drawn a
// second. Measured in the program's default window (800 by 600) and full
// screen at 1280 by 720, beside a peer: a plain frame-capped loop on the
// same menu, as its careful author would write it, drawing every frame and
// sleeping until the next one is due. A third figure runs the program's loop
// with every frame drawn (each pass counts as a window event), which parts
// the loop's own pacing from the frames a still menu leaves undrawn. Each
// figure is the median of the repetitions, which run interleaved; the ratios
// are of those medians.
#include "ClientScene.h"
#include "MedianTable.h"
#include "WindowBench.h"

#include "client/ClientGame.h"
#include "client/ClientRoad.h"
#include "client/MainMenuUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "game/MainLoop.h"
#include "media/VideoSystem.h"

#include "TestClient.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

using namespace Vyn;

namespace
{

constexpr S32 Repetitions = 9;
constexpr U32 StillMenuMs = 1000;
constexpr U32 WarmUpMs = 300;
const char *const Screen = "--screen=1280x720x24";

F64 cpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return F64(now.tv_sec) * 1e3 + F64(now.tv_nsec) * 1e-6;
}

// Counts the frames the loop draws; can have every pass count as an event.
class CountingWindow : public ClientWindow
{
  public:
    void endFrame() override
    {
        ClientWindow::endFrame();
        frames++;
    }
    bool dispatchEvents() override
    {
        if (drawEveryFrame)
            for (LocalClientGame *client : gClientGames)
                static_cast<ClientGame *>(client)->getUIManager()->redrawNextFrame();
        return ClientWindow::dispatchEvents();
    }
    U32 frames = 0;
    bool drawEveryFrame = false;
};

struct Scene : ClientScene
{
    std::unique_ptr<ClientGame> game;
    CountingWindow window;

    ~Scene()
    {
        gClientGames.clear();
        game.reset();
    }

    bool open()
    {
        if (!openVideo()) return false;
        setMode(DISPLAY_MODE_WINDOWED);
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
        game->getUIManager()->activate<MainMenuUserInterface>();
        gClientGames.push_back(game.get());
        return true;
    }

    void setMode(DisplayMode mode)
    {
        if (settings->getIniSettings().settings.getVal<DisplayMode>("WindowMode") == mode) return;
        settings->getIniSettings().settings.setVal<DisplayMode>("WindowMode", mode);
        VideoSystem::applyDisplayMode(settings.get(), false, false);
        if (game) game->onDisplayModeChange();
    }
};

Scene *gScene = nullptr;

enum class Pacing
{
    Ours,
    OursDrawingEveryFrame,
    Peer,
};

// The peer: events drained, one idle step and one drawn frame, then a sleep
// until the next frame is due.
void peerPass(U32 &due, U32 frameMs)
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
    }
    gScene->game->idle(frameMs);
    gScene->window.beginFrame();
    gScene->game->renderCurrentScreen();
    gScene->window.endFrame();
    due += frameMs;
    const U32 now = SDL_GetTicks();
    if (S32(due - now) > 0)
        SDL_Delay(due - now);
    else
        due = now;
}

void stillMenu(benchmark::State &state, DisplayMode mode, Pacing pacing)
{
    gScene->setMode(mode);
    const U32 frameMs = FramePacer::frameThreshold(gScene->settings->getIniSettings().maxFps);
    LoopClock clock;
    MainLoop loop(clock, &gScene->window);
    gScene->window.drawEveryFrame = pacing == Pacing::OursDrawingEveryFrame;
    U32 due = SDL_GetTicks();
    const auto run = [&](U32 ms)
    {
        const U32 start = clock.getRealMilliseconds();
        while (clock.getRealMilliseconds() - start < ms)
            if (pacing == Pacing::Peer)
                peerPass(due, frameMs);
            else
                loop.runFrame();
        return clock.getRealMilliseconds() - start;
    };
    run(WarmUpMs);
    F64 share = 0, mainShare = 0, fps = 0;
    for (auto _ : state)
    {
        gScene->window.frames = 0;
        const F64 processBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const F64 mainBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const F64 wallMs = F64(run(StillMenuMs));
        // Both clocks count in steps: the process can read a hair below its main thread.
        const F64 main = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainBefore) / wallMs;
        mainShare += main;
        share += std::max(main, (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processBefore) / wallMs);
        fps += F64(gScene->window.frames) * 1e3 / wallMs;
    }
    const F64 n = F64(state.iterations());
    state.counters["cpu_share"] = share / n;
    state.counters["main_thread_share"] = mainShare / n;
    state.counters["renderer_share"] = (share - mainShare) / n;
    state.counters["frames_per_second"] = fps / n;
    gScene->window.drawEveryFrame = false;
}

const struct
{
    const char *name;
    DisplayMode mode;
} Modes[] = {{"Window800x600", DISPLAY_MODE_WINDOWED},
             {"FullScreen1280x720", DISPLAY_MODE_FULL_SCREEN_STRETCHED}};

std::string name(const char *mode, Pacing pacing)
{
    const char *loop = pacing == Pacing::Ours                    ? "StillMenu/"
                       : pacing == Pacing::OursDrawingEveryFrame ? "StillMenuDrawnEveryFrame/"
                                                                 : "PeerLoop/";
    return loop + std::string(mode);
}

} // namespace

int main(int argc, char **argv)
{
    restartUnderXvfb(argv, Screen);
    initializeInterleaved(argc, argv);
    QuietStdoutLog quiet;
    Scene scene;
    if (!scene.open())
    {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    gScene = &scene;

    for (const auto &entry : Modes)
        for (Pacing pacing : {Pacing::Ours, Pacing::OursDrawingEveryFrame, Pacing::Peer})
            benchmark::RegisterBenchmark(name(entry.name, pacing).c_str(),
                                         [mode = entry.mode, pacing](benchmark::State &state)
                                         { stillMenu(state, mode, pacing); })
                ->Repetitions(Repetitions)
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);

    return runBenchmarks(
        [](const MedianTable &table)
        {
            std::printf("\nMedians of %d repetitions of %u ms each, MaxFPS %d:\n", Repetitions, StillMenuMs,
                        gScene->settings->getIniSettings().maxFps);
            for (const auto &entry : Modes)
            {
                const std::string peer = name(entry.name, Pacing::Peer);
                for (Pacing pacing : {Pacing::Ours, Pacing::OursDrawingEveryFrame})
                {
                    const std::string ours = name(entry.name, pacing);
                    std::printf("  %s against %s:\n", ours.c_str(), peer.c_str());
                    for (const char *figure :
                         {"cpu_share", "main_thread_share", "renderer_share", "frames_per_second"})
                        std::printf("    %-18s ours %8.3f  peer %8.3f  ratio %.3f\n", figure,
                                    table.median(ours + " " + figure), table.median(peer + " " + figure),
                                    table.ratio(ours + " " + figure, peer + " " + figure));
                }
            }
        });
}
