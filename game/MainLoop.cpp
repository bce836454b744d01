#include "game/MainLoop.h"

#include "config/CmdLineParams.h"
#include "config/GameSettings.h"
#include "game/Game.h"
#include "game/GameNetInterface.h"
#include "game/LogConsumers.h"
#include "stats/InsertStatsToDatabaseThread.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlPlatform.h"

#include <algorithm>
#include <csignal>

namespace Vyn
{

HostingGame *gServerGame = nullptr;
TNL::Vector<LocalClientGame *> gClientGames;

namespace
{
NeighbourServices gDefaultServices;
NeighbourServices *gServices = &gDefaultServices;

volatile std::sig_atomic_t gShutdownRequested = 0;

// How long an exit waits for the last games' statistics to be written.
constexpr U32 StatsWriteExitWaitMs = 10000;

void onShutdownSignal(int)
{
    gShutdownRequested = 1;
}
} // namespace

U32 LoopClock::getRealMilliseconds()
{
    return TNL::getRealMilliseconds();
}

void LoopClock::sleep(U32 ms)
{
    TNL::platformSleep(ms);
}

void setNeighbourServices(NeighbourServices *services)
{
    gServices = services ? services : &gDefaultServices;
}

NeighbourServices &getNeighbourServices()
{
    return *gServices;
}

// ---- Frame pacing ----

void FramePacer::addElapsed(U32 now)
{
    // The clock wraps: the difference of two readings is taken in U32 and
    // read as signed, so a clock that steps back gives a negative step.
    mAccumulated += S32(now - mLastTime);
    mLastTime = now;
    if (mAccumulated < MinTimeStepMs || mAccumulated > MaxTimeStepMs) mAccumulated = ReplacementTimeStepMs;
}

U32 FramePacer::msUntilDue(U32 threshold, U32 now) const
{
    const TNL::S64 gathered = TNL::S64(mAccumulated) + S32(now - mLastTime);
    if (gathered >= TNL::S64(threshold)) return 0;
    return U32(std::min<TNL::S64>(TNL::S64(threshold) - gathered, threshold));
}

U32 FramePacer::frameThreshold(S32 frameRate)
{
    return MsPerSecond / U32(frameRate > 0 ? frameRate : DefaultFrameRate);
}

// ---- The loop ----

MainLoop::MainLoop(LoopClock &clock, LoopWindow *window) : mClock(clock), mWindow(window) {}

void MainLoop::run()
{
    for (;;)
        runFrame();
}

void MainLoop::runFrame()
{
    // Workers (the statistics writer) log through the main thread.
    TNL::deliverWorkerLogLines();
    advanceHosting();

    mPacer.addElapsed(mClock.getRealMilliseconds());

    const bool dedicated = isDedicatedPass();
    const U32 threshold = FramePacer::frameThreshold(getFrameRate(dedicated));
    bool frameRan = false;
    if (mPacer.isFrameDue(threshold))
    {
        const U32 timeDelta = U32(mPacer.getAccumulated());
        checkServerShutdown(timeDelta);
        idleGames(timeDelta);
        if (!dedicated && mWindow) renderClients(*mWindow);
        mPacer.reset();
        frameRan = true;
    }

    // The idle step reads the socket too; between frames it is read here, so
    // that a burst of datagrams never waits a whole frame in the system.
    if (!frameRan) readServerSocket();

    if (mWindow && !mWindow->dispatchEvents()) shutdownAndExit(gServerGame);
    if (isShutdownRequested()) shutdownAndExit(gServerGame);

    // Polling a millisecond at a time would wake the process a thousand
    // times a second for nothing; an event cuts the wait short, so keys are
    // handled as soon as they come.
    const U32 wait = waitsForFrame() ? mPacer.msUntilDue(threshold, mClock.getRealMilliseconds()) : 0;
    if (wait > 0)
        mWindow->waitForEvents(wait);
    else
        mClock.sleep(getSleepTime(frameRan && !dedicated));
}

bool MainLoop::waitsForFrame() const
{
    return mWindow && !gServerGame;
}

void MainLoop::readServerSocket()
{
    if (gServerGame && gServerGame->getHostingPhase() == Hosting)
        gServerGame->getGame().getNetInterface()->checkIncomingPackets();
}

void MainLoop::advanceHosting()
{
    if (!gServerGame) return;

    const S32 phase = gServerGame->getHostingPhase();
    if (phase == LoadingLevels)
    {
        const std::string levelName = gServerGame->loadNextLevelInfo();
        if (!levelName.empty())
            for (LocalClientGame *client : gClientGames)
                client->serverLoadedLevel(levelName);
    }
    else if (phase == DoneLoadingLevels)
        onLevelsLoaded(*gServerGame);
}

bool MainLoop::isDedicatedPass() const
{
    return gServerGame && gServerGame->getGame().isDedicated();
}

S32 MainLoop::getFrameRate(bool dedicated) const
{
    const GameSettings *settings = nullptr;
    if (gServerGame)
        settings = gServerGame->getGame().getSettings();
    else if (!gClientGames.empty())
        settings = gClientGames[0]->getGame().getSettings();
    if (!settings) return DefaultFrameRate;

    const IniSettings &ini = settings->getIniSettings();
    return dedicated ? ini.maxDedicatedFps : ini.maxFps;
}

U32 MainLoop::getSleepTime(bool clientFrameRan) const
{
    // One header per pass, but no pause between them: a long level list
    // would otherwise keep a fresh server deaf for minutes.
    if (gServerGame && gServerGame->getHostingPhase() == LoadingLevels) return LevelLoadingSleepMs;
    if (isDedicatedPass() && gServerGame->getGame().isSuspended()) return SuspendedServerSleepMs;
    return clientFrameRan ? ClientFrameSleepMs : PassSleepMs;
}

// ---- Steps of a frame ----

void onLevelsLoaded(HostingGame &serverGame)
{
    if (!serverGame.startHosting())
    {
        serverGame.abortHosting();
        return;
    }
    for (LocalClientGame *client : gClientGames)
    {
        client->disableLevelLoadDisplay(true);
        client->joinLocalGame(serverGame.getGame().getNetInterface());
    }
}

void idleGames(U32 timeDelta)
{
    if (gServerGame && gServerGame->getHostingPhase() == LoadingLevels) return;

    for (LocalClientGame *client : gClientGames)
        client->getGame().idle(timeDelta);
    if (gServerGame) gServerGame->getGame().idle(timeDelta);
}

void renderClients(LoopWindow &window)
{
    // On a software renderer clearing and swapping a whole window costs a
    // good share of a core a second, for a picture that is already there.
    if (!gClientGames.empty() &&
        std::all_of(gClientGames.begin(), gClientGames.end(),
                    [](LocalClientGame *client) { return client->isFrameUnchanged(); }))
        return;
    window.beginFrame();
    for (LocalClientGame *client : gClientGames)
        client->renderCurrentScreen();
    window.endFrame();
}

void checkServerShutdown(U32 timeDelta)
{
    if (!gServerGame || !gServerGame->isReadyToShutdown(timeDelta)) return;

    gServerGame->beginClosing();
    for (LocalClientGame *client : gClientGames)
        client->closeConnectionToGameServer();

    if (gClientGames.empty()) shutdownAndExit(gServerGame);

    // A locally hosted server goes; its clients return to their menus.
    HostingGame *serverGame = gServerGame;
    gServerGame = nullptr;
    delete serverGame;
}

void deleteClientGames()
{
    // Emptied first, so a game's destructor never finds itself in the list.
    TNL::Vector<LocalClientGame *> clients = gClientGames;
    gClientGames.clear();
    for (LocalClientGame *client : clients)
        delete client;
}

void shutdownAndExit(HostingGame *serverGame)
{
    if (!gClientGames.empty() || serverGame)
    {
        std::shared_ptr<GameSettings> settings;
        if (!gClientGames.empty()) settings = gClientGames[0]->getGame().getSettingsPtr();
        deleteClientGames();

        if (serverGame)
        {
            settings = serverGame->getGame().getSettingsPtr();
            if (gServerGame == serverGame) gServerGame = nullptr;
            delete serverGame;
        }

        NeighbourServices &services = getNeighbourServices();
        services.deleteEventManager();
        services.shutdownLua();
        services.shutdownSound();
        if (!settings->isDedicatedServer()) services.shutdownClientMedia(*settings);

        // Nothing more reaches the console while it is torn down.
        gConsoleLog.setTypeMask(0);
        settings->save();
        settings.reset();

        TNL::NetClassRep::logBitUsage();
        if (!InsertStatsToDatabaseThread::waitForRunningWorkers(StatsWriteExitWaitMs))
            TNL::logTyped(TNL::LogError, "Statistics still being written at exit were not waited for.");
        TNL::deliverWorkerLogLines();
        TNL::logAnyType("Bye!");
    }
    exitProcess(0);
}

void installShutdownSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onShutdownSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool isShutdownRequested()
{
    return gShutdownRequested != 0;
}

void requestShutdown()
{
    gShutdownRequested = 1;
}

void exitProcess(S32 code)
{
    exitCmdLine(code);
}

} // namespace Vyn
